// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <QDir>
#include <QStringList>
#include <QTimer>

#include "app/main/Application.h"
#include "app/main/MainForm.h"
#include "core/Memory.h"

int main(int argc, char** argv) {
    varnel::KeepLargeBuffers();
    varnel::Application app(argc, argv);
    // The data files live beside the executable.
    std::string dataDir = QDir(QCoreApplication::applicationDirPath()).absolutePath().toStdString() + "/";
    varnel::TMainForm form(dataDir);
    form.show();
    // `varnel book.txt`: the names left once Qt has taken its own options.
    QStringList names;
    bool optionsEnd = false;
    for (const QString& arg : QCoreApplication::arguments().mid(1)) {
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (optionsEnd || !arg.startsWith('-') || arg == "-") {
            names << arg;
        }
    }
    // A start-up error (funcs.scp missing) in a message box over the window,
    // then the book named on the command line.
    QTimer::singleShot(0, &form, [&form, names] {
        form.ReportStartupError();
        form.OpenFromCommandLine(names);
    });
    return app.exec();
}
