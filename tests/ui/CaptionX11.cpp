// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The caption as the X server holds it: the program's own Application and
// main window on the xcb platform under a virtual X server, read back with
// xprop. The toolkit may append text to a window's title on its way to the
// window system, which the window's own title() does not show.
#include <QProcess>
#include <QTest>

#include "TestSupport.h"
#include "app/main/Application.h"
#include "app/main/MainForm.h"
#include "core/FileIO.h"

using namespace varnel;

class CaptionX11 : public QObject {
    Q_OBJECT
private:
    // The window's _NET_WM_NAME and WM_NAME as the X server has them.
    static QStringList ServerTitles(const QWidget& window) {
        QProcess xprop;
        xprop.start("xprop", {"-notype", "-id", QString::number(window.winId()), "_NET_WM_NAME", "WM_NAME"});
        if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0) return {"xprop failed"};
        QStringList out;
        for (const QString& line : QString::fromUtf8(xprop.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            out << line.section(" = ", 1).remove('"');
        return out;
    }

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QString("xcb")); }

    void captionReachesTheWindowSystemAsItIs() {
        test::TempDir dir;
        const std::string book = dir.File("book.txt");
        WriteFileAtomic(book, "text\r\n");
        TMainForm form(dir.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(ServerTitles(form), QStringList({"Varnel", "Varnel"}));
        form.FileOpen1Accept(book, 1);
        QTRY_COMPARE(ServerTitles(form), QStringList({"Varnel (book.txt)", "Varnel (book.txt)"}));
        form.FileNew1Execute();
        QTRY_COMPARE(ServerTitles(form), QStringList({"Varnel", "Varnel"}));
    }
};

int main(int argc, char** argv) {
    // The program's own application object, as main() builds it.
    Application app(argc, argv);
    CaptionX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "CaptionX11.moc"
