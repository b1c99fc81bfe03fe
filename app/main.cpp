// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include <QDir>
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
    // A start-up error (funcs.scp missing) in a message box over the window.
    QTimer::singleShot(0, &form, [&form] { form.ReportStartupError(); });
    return app.exec();
}
