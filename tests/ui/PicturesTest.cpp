// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QtTest>
#include <vector>

#include "app/pictures/Pictures.h"
#include "core/CommandTable.h"

namespace {

// One table row's picture index, with its caption as PlainCaption gives it for failure messages.
struct Pictured {
    int index;
    QString caption;
};

// Every command of the table that has a picture, in table order.
std::vector<Pictured> PicturedCommands() {
    std::vector<Pictured> out;
    // A negative picture index marks a row without a picture; several rows may share one index.
    for (const auto& command : varnel::CommandTable())
        if (command.picture >= 0)
            out.push_back({command.picture, QString::fromStdString(varnel::PlainCaption(command.caption))});
    return out;
}

QImage Render(const QIcon& icon, int side) {
    // A device pixel ratio of 1.0 makes the image exactly side by side pixels on any screen scale.
    // ARGB32 makes pixel() return comparable alpha values.
    return icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A picture is blank when less than a tenth of it is covered or when all
// of it is one colour.
QString BlanknessOf(const QImage& image) {
    // At 16 px there are 256 pixels, so 25 or fewer covered pixels (25*10 < 256) count as blank.
    int covered = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            // A pixel counts as covered from alpha 128 up, but any non-transparent pixel adds a
            // colour. Colours are full ARGB values, so the same RGB at two alphas counts as two.
            if (qAlpha(px) >= 128) ++covered;
            if (qAlpha(px) > 0) colours.insert(px);
        }
    if (covered * 10 < image.width() * image.height())
        return QStringLiteral("only %1 of %2 pixels covered")
            .arg(covered)
            .arg(image.width() * image.height());
    if (colours.size() < 2) return QStringLiteral("a single colour");
    return QString();
}

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    void everyPicturedCommandHasAVisiblePicture() {
        const auto commands = PicturedCommands();
        QVERIFY(!commands.empty());
        for (const auto& command : commands) {
            const QIcon icon = varnel::CommandPicture(command.index);
            QVERIFY2(!icon.isNull(), qPrintable(command.caption));
            for (int side : {16, 24}) {
                const QImage image = Render(icon, side);
                // QIcon::pixmap may return a smaller image than asked for; this size check catches
                // that.
                QCOMPARE(image.size(), QSize(side, side));
                const QString blank = BlanknessOf(image);
                QVERIFY2(
                    blank.isEmpty(),
                    qPrintable(QStringLiteral("%1 at %2 px: %3").arg(command.caption).arg(side).arg(blank)));
            }
        }
    }

    void noTwoPicturesAreTheSame() {
        struct Drawn {
            QString name;
            QImage small;
            QImage large;
        };
        std::vector<Drawn> drawn;
        QSet<int> seen;
        for (const auto& command : PicturedCommands()) {
            // Rows sharing a picture index are drawn once, so a shared picture is not compared
            // with itself.
            if (seen.contains(command.index)) continue;
            seen.insert(command.index);
            const QIcon icon = varnel::CommandPicture(command.index);
            drawn.push_back({command.caption, Render(icon, 16), Render(icon, 24)});
        }
        const QIcon program = varnel::ProgramIcon();
        // The program icon joins the list, so no command picture may equal it either.
        drawn.push_back({QStringLiteral("program icon"), Render(program, 16), Render(program, 24)});
        // Every pair is compared at both sizes; one differing pixel is enough for QImage
        // inequality.
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j) {
                const QString pair = drawn[i].name + QStringLiteral(" / ") + drawn[j].name;
                QVERIFY2(drawn[i].small != drawn[j].small, qPrintable(pair + QStringLiteral(" at 16 px")));
                QVERIFY2(drawn[i].large != drawn[j].large, qPrintable(pair + QStringLiteral(" at 24 px")));
            }
    }

    void indicesWithoutAPictureGiveANullIcon() {
        QSet<int> pictured;
        int highest = 0;
        for (const auto& command : PicturedCommands()) {
            pictured.insert(command.index);
            highest = std::max(highest, command.index);
        }
        // Covers -1, every gap between pictured indices and one past the highest.
        for (int index = -1; index <= highest + 1; ++index)
            if (!pictured.contains(index))
                QVERIFY2(varnel::CommandPicture(index).isNull(), qPrintable(QString::number(index)));
    }

    void programIconIsVisibleAtEverySize() {
        const QIcon icon = varnel::ProgramIcon();
        QVERIFY(!icon.isNull());
        // Also checked at 32 and 64 px, sizes no command picture is tested at.
        for (int side : {16, 32, 64}) {
            const QString blank = BlanknessOf(Render(icon, side));
            QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("%1 px: %2").arg(side).arg(blank)));
        }
    }
};

QTEST_MAIN(PicturesTest)
#include "PicturesTest.moc"
