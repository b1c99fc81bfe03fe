// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/pictures/Pictures.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <map>
#include <utility>

#include "app/pictures/PictureCanvas.h"
#include "app/pictures/PictureDrawings.h"

namespace varnel {

namespace {

using pictures::Canvas;
using pictures::Drawing;

// A disabled picture: grey, and faded towards the tool bar.
void Fade(QImage& image) {
    // Expects premultiplied ARGB32, as pixmap() makes. The grey of a premultiplied pixel never
    // exceeds its alpha, so cutting both to 2/5 keeps a valid premultiplied value: opaque white
    // becomes grey 102 at alpha 102, white at 40% opacity.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            const int alpha = qAlpha(px) * 2 / 5;
            // Premultiplied: the grey level follows the original alpha.
            const int grey = qGray(px) * 2 / 5;
            line[x] = qRgba(grey, grey, grey, alpha);
        }
    }
}

// Draws one picture at the pixel size asked for, square and centred, and
// keeps what it drew.
class PictureEngine final : public QIconEngine {
public:
    PictureEngine(Drawing draw, QList<QSize> sizes) : draw_(draw), sizes_(std::move(sizes)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // The pixmap is made in device pixels and marked with the ratio, so a 16 × 16 rect at
        // ratio 2 is drawn from a 32 × 32 image without scaling; with no device the ratio is 1.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // A non-square request is drawn square at the shorter side and centred. The state is
        // ignored, and every mode other than Disabled shares the plain image in the cache.
        const int side = std::min(size.width(), size.height());
        if (side <= 0) return QPixmap();
        const bool faded = mode == QIcon::Disabled;
        const auto key = std::make_pair(std::make_pair(size.width(), size.height()), faded);
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.translate((size.width() - side) / 2, (size.height() - side) / 2);
            Canvas canvas(painter, side);
            draw_(canvas);
        }
        if (faded) Fade(image);
        QPixmap result = QPixmap::fromImage(image);
        cache_.emplace(key, result);
        return result;
    }

    // Any size is honoured as asked, since the drawing is scaled to whatever side it is given.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }
    // The copy starts with an empty cache.
    QIconEngine* clone() const override { return new PictureEngine(draw_, sizes_); }
    QString key() const override { return QStringLiteral("varnel-picture"); }
    bool isNull() override { return false; }

private:
    Drawing draw_;
    QList<QSize> sizes_;
    // One entry per width, height and faded flag; entries are never removed.
    std::map<std::pair<std::pair<int, int>, bool>, QPixmap> cache_;
};

}  // namespace

QIcon CommandPicture(int index) {
    Drawing draw = pictures::DrawingFor(index);
    // An index without a drawing gives a null icon with no engine.
    if (!draw) return QIcon();
    return QIcon(new PictureEngine(draw, {QSize(16, 16), QSize(24, 24), QSize(32, 32)}));
}

QIcon ProgramIcon() {
    QList<QSize> sizes;
    for (int side : {16, 24, 32, 48, 64, 128, 256}) sizes << QSize(side, side);
    return QIcon(new PictureEngine(pictures::DrawProgramIcon, sizes));
}

}  // namespace varnel
