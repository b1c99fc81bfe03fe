// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// Writes the program's icon, drawn in code, as a PNG for the desktop entry:
// `varnel_icon SIDE FILE`. Run by the build (offscreen).
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>

#include "app/pictures/Pictures.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: varnel_icon SIDE FILE\n");
        return 2;
    }
    const int side = QString(argv[1]).toInt();
    if (side <= 0 || !varnel::ProgramIcon().pixmap(side, side).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "varnel_icon: could not write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
