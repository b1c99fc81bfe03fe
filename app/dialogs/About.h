// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The About box: the program's icon, its name, a two-line description and
// the version of the running program. A click on the box, the icon or the
// three upper labels closes it, and so do its Close button (the default)
// and Escape; a click on the version line does nothing.

#include <QDialog>
#include <QFont>

class QLabel;
class QPushButton;

namespace varnel {

class TAboutForm final : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* owner);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* FileVersion = nullptr;
    QPushButton* CloseButton = nullptr;

    void FormCreate();
    void Label1Click();

    // The typeface of Label1: the bundled script font, or a bold italic
    // serif when the program was built without it.
    static QFont ScriptFont();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace varnel
