// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/dialogs/AddConv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace varnel {

TConvForm::TConvForm(QWidget* owner) : QDialog(owner) {
    setObjectName("ConvForm");
    setWindowTitle("Add Conversion");
    setFixedSize(213, 110);
    setSizeGripEnabled(false);

    Label1 = new QLabel("Convert Character", this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 26, 94, 13);
    CharFrom = new QLineEdit(this);
    CharFrom->setObjectName("CharFrom");
    CharFrom->setGeometry(104, 24, 33, 21);
    CharFrom->setEnabled(false);
    Label2 = new QLabel("to", this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(144, 26, 12, 13);
    CharTo = new QLineEdit(this);
    CharTo->setObjectName("CharTo");
    CharTo->setToolTip(
        "The character to convert to, its Windows-1252 code (0 to 255) or U+ and its hexadecimal number");
    CharTo->setGeometry(160, 24, 33, 21);
    Button1 = new QPushButton("Ok", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(64, 64, 67, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    // 8 pixels right of 128, so the two buttons do not overlap.
    Button2->setGeometry(136, 64, 67, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    CharTo->setFocus();

    // A small fixed dialog laid out in pixels: the font shrinks until the
    // first caption fits in front of CharFrom.
    QFont small = font();
    for (int px = 12; px >= 8; --px) {
        small.setPixelSize(px);
        setFont(small);
        if (Label1->sizeHint().width() <= Label1->width()) break;
    }
}

void TConvForm::ShowCode(const QString& code) {
    CharFrom->setText(code);
    CharFrom->setCursorPosition(0);
    // The text's width plus the frame and margins of a line edit.
    const int wanted = CharFrom->fontMetrics().horizontalAdvance(code) + 12;
    const int extra = wanted - CharFrom->width();
    if (extra <= 0) return;
    CharFrom->resize(CharFrom->width() + extra, CharFrom->height());
    for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(CharTo),
                       static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2)})
        w->move(w->x() + extra, w->y());
    setFixedSize(width() + extra, height());
}

}  // namespace varnel
