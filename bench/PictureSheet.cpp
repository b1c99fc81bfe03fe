// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Writes a contact sheet of the command pictures, for looking at the drawings
// while working on them:
//   picture_sheet sheet.png
// Draws all pictures in a row at 16 and at 24 pixels, as on a tool bar, then
// every picture at 16, 24 and 32 pixels beside its caption, with the 16 and
// 24 pixel pictures enlarged, on a light tool bar colour.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/pictures/Pictures.h"
#include "core/CommandTable.h"

namespace {

struct Pictured {
    int index;
    QString caption;
};

QImage Render(const QIcon& icon, int side) {
    return icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage ContactSheet(const std::vector<Pictured>& commands) {
    const int rowHeight = 70;
    const int stripHeight = 70;
    const int count = static_cast<int>(commands.size());
    QImage sheet(std::max(620, count * 30 + 20), stripHeight + rowHeight * (count + 1) + 10,
                 QImage::Format_ARGB32);
    sheet.fill(QColor(0xef, 0xf0, 0xf1));
    QPainter p(&sheet);
    for (int i = 0; i < count; ++i) {
        const QIcon icon = varnel::CommandPicture(commands[i].index);
        p.drawPixmap(10 + i * 22, 8, icon.pixmap(QSize(16, 16), 1.0));
        p.drawPixmap(10 + i * 30, 34, icon.pixmap(QSize(24, 24), 1.0));
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    p.setFont(font);
    auto row = [&](int y, const QString& label, const QIcon& icon) {
        p.setPen(Qt::black);
        p.drawText(QRect(8, y, 230, rowHeight), Qt::AlignVCenter, label);
        int x = 240;
        for (int side : {16, 24, 32}) {
            p.drawPixmap(x, y + (rowHeight - side) / 2, icon.pixmap(QSize(side, side), 1.0));
            x += side + 16;
        }
        const QImage small = Render(icon, 16);
        p.drawImage(QRect(x, y + 3, 64, 64), small);
        x += 80;
        p.drawImage(QRect(x, y + 11, 48, 48), Render(icon, 24));
        x += 64;
        p.drawPixmap(x, y + 3, icon.pixmap(QSize(64, 64), 1.0));
    };
    int y = stripHeight + 5;
    for (const auto& command : commands) {
        row(y, QStringLiteral("%1  %2").arg(command.index).arg(command.caption),
            varnel::CommandPicture(command.index));
        y += rowHeight;
    }
    row(y, QStringLiteral("program icon"), varnel::ProgramIcon());
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture_sheet sheet.png\n");
        return 2;
    }
    std::vector<Pictured> commands;
    for (const auto& command : varnel::CommandTable())
        if (command.picture >= 0)
            commands.push_back({command.picture, QString::fromStdString(varnel::PlainCaption(command.caption))});
    if (!ContactSheet(commands).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "picture_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
