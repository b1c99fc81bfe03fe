// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/dialogs/About.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>

#include "about/CEVersionInfo.h"
#include "app/pictures/Pictures.h"
#include "core/TextRules.h"

#ifdef VARNEL_SCRIPT_FONT_RESOURCE
// The resource lives in a static library: register it before first use.
static void InitScriptFontResource() {
    Q_INIT_RESOURCE(ScriptFont);
}
#endif

namespace varnel {

QFont TAboutForm::ScriptFont() {
    QFont font;
#ifdef VARNEL_SCRIPT_FONT_RESOURCE
    static const QString family = [] {
        InitScriptFontResource();
        int id = QFontDatabase::addApplicationFont(":/about/ScriptFont.otf");
        QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    if (!family.isEmpty()) {
        font.setFamily(family);
        font.setBold(true);
        font.setPixelSize(40);
        return font;
    }
#endif
    font.setFamily("serif");
    font.setStyleHint(QFont::Serif);
    font.setBold(true);
    font.setItalic(true);
    font.setPixelSize(40);
    return font;
}

TAboutForm::TAboutForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle("About Varnel");
    // The client area of a box 267 x 165 pixels outside, and a row below it
    // for the Close button.
    setFixedSize(259, 168);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    auto place = [this](QLabel* label, const char* name, int left, int top, int width, int height) {
        label->setObjectName(name);
        label->setParent(this);
        label->setGeometry(left, top, width, height);
        return label;
    };
    Image1 = place(new QLabel, "Image1", 16, 16, 41, 41);
    Image1->setPixmap(ProgramIcon().pixmap(32, 32));
    Image1->setAlignment(Qt::AlignCenter);
    Label1 = place(new QLabel("Varnel"), "Label1", 72, 16, 171, 45);
    Label1->setFont(ScriptFont());
    Label2 = place(new QLabel("A Program to format Electronic Books"), "Label2", 40, 80, 176, 13);
    Label3 = place(new QLabel("in Text or PalmDoc formats."), "Label3", 64, 96, 130, 13);
    // The labels size to their text as the layout's labels do, about the
    // same centre, so a wider system font does not cut the description.
    for (QLabel* label : {Label2, Label3}) {
        const QRect r = label->geometry();
        const int width = std::max(r.width(), label->sizeHint().width());
        label->setGeometry(r.center().x() + 1 - width / 2, r.top(), width,
                           std::max(r.height(), label->sizeHint().height()));
    }
    FileVersion = place(new QLabel("Version :"), "FileVersion", 0, 112, 257, 13);
    FileVersion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (QLabel* label : {Image1, Label1, Label2, Label3, FileVersion}) label->installEventFilter(this);
    CloseButton = new QPushButton("Close", this);
    CloseButton->setObjectName("CloseButton");
    CloseButton->setGeometry(92, 136, 75, 24);
    CloseButton->setDefault(true);
    CloseButton->setFocus();
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
}

void TAboutForm::FormCreate() {
    TCEVersionInfo info;
    FileVersion->setText(QString::fromStdString("Version: " + std::string(TrimWhite(info.FileVersion))));
}

void TAboutForm::Label1Click() {
    close();
}

void TAboutForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Label1Click();
    else
        QDialog::mousePressEvent(event);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // The version line takes its clicks so they do not reach the box.
        if (watched == FileVersion) return true;
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Label1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace varnel
