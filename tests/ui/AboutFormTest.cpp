// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The About box, offscreen: its layout, the version line and closing.
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "Version.h"
#include "WindowRig.h"
#include "app/dialogs/About.h"

using namespace varnel;

// Each private slot is run as a test by QTEST_MAIN. Every slot builds its own About box with no
// parent.
class AboutFormTest : public QObject {
    Q_OBJECT
private slots:
    void showsNameDescriptionAndVersion() {
        TAboutForm box(nullptr);
        QCOMPARE(box.windowTitle(), QString("About Varnel"));
        QCOMPARE(box.Label1->text(), QString("Varnel"));
        QCOMPARE(box.Label2->text(), QString("A Program to format Electronic Books"));
        QCOMPARE(box.Label3->text(), QString("in Text or PalmDoc formats."));
        // The expected version joins the three version macros and a fourth part, 0.
        const QString version = QString("%1.%2.%3.0")
                                    .arg(VARNEL_VERSION_MAJOR)
                                    .arg(VARNEL_VERSION_MINOR)
                                    .arg(VARNEL_VERSION_PATCH);
        QCOMPARE(box.FileVersion->text(), "Version: " + version);
        // Positions and sizes are fixed pixel rectangles, so any change to the layout shows up
        // here.
        QCOMPARE(box.FileVersion->geometry(), QRect(0, 112, 257, 13));
        QVERIFY(box.FileVersion->alignment() & Qt::AlignHCenter);
        QCOMPARE(box.Image1->geometry(), QRect(16, 16, 41, 41));
        QVERIFY(!box.Image1->pixmap().isNull());
        QCOMPARE(box.Label1->geometry(), QRect(72, 16, 171, 45));
        QCOMPARE(box.Label1->font().pixelSize(), 40);
        QVERIFY(box.Label1->font().bold());
        // The bundled script face when the build found it, else bold italic serif.
        const QString family = QFontInfo(box.Label1->font()).family();
        // QFontInfo reports the family actually resolved. When "Dancing Script" is not available,
        // the label must fall back to an italic font.
        QVERIFY2(family == "Dancing Script" || box.Label1->font().italic(), qPrintable(family));
        QCOMPARE(box.Label2->font().pixelSize(), 11);
    }

    // Each pass shows the box again, because the previous pass's click hid it. A click on the
    // version line must leave it open, and a click near the top left corner of each part must
    // close it.
    void aClickOnTheBoxOrAnUpperPartClosesIt_theVersionLineDoesNot() {
        TAboutForm box(nullptr);
        for (QWidget* part : {static_cast<QWidget*>(&box), static_cast<QWidget*>(box.Image1),
                              static_cast<QWidget*>(box.Label1), static_cast<QWidget*>(box.Label2),
                              static_cast<QWidget*>(box.Label3)}) {
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QTest::mouseClick(box.FileVersion, Qt::LeftButton);
            QVERIFY2(box.isVisible(), "a click on the version line does nothing");
            QTest::mouseClick(part, Qt::LeftButton, {}, QPoint(2, 2));
            QVERIFY2(!box.isVisible(), qPrintable(part->objectName()));
        }
    }

    void theCloseButtonAndEscapeCloseIt() {
        TAboutForm box(nullptr);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // As the default button, Close is the one Enter would press.
        QVERIFY(box.CloseButton->isDefault());
        QTest::mouseClick(box.CloseButton, Qt::LeftButton);
        QVERIFY(!box.isVisible());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(!box.isVisible());
    }

    // Triggering the action blocks in the modal box's event loop. The zero-delay timer fires
    // inside that loop, reads the version text and clicks Label1, which closes the box so trigger
    // can return.
    void aboutCommandShowsTheBoxModally() {
        test::WindowRig w;
        QString shown;
        QTimer::singleShot(0, [&shown] {
            auto* box = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->FileVersion->text();
            QTest::mouseClick(box->Label1, Qt::LeftButton);
        });
        w.form.Action("Action27")->trigger();
        QVERIFY(w.errors.isEmpty());
        // VARNEL_VERSION must be a prefix of the shown version, which goes on after "Version: ".
        QVERIFY(shown.startsWith(QString("Version: ") + VARNEL_VERSION));
    }
};

// Creates the application, runs every private slot of AboutFormTest, and returns the result from
// main.
QTEST_MAIN(AboutFormTest)
#include "AboutFormTest.moc"
