// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/main/Application.h"

#include <QMessageBox>

#include "app/main/MainForm.h"

namespace varnel {

std::function<void(const QString&)> Application::ShowException = [](const QString& text) {
    QMessageBox::critical(QApplication::activeWindow(), "Varnel", text);
};

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Varnel");
    // No display name: the window system would append it to every caption
    // ("Varnel (book.txt) - Varnel"); the caption is the program's own.
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(MessageText(e.what()));
    } catch (...) {
        ShowException("Unknown error");
    }
    return false;
}

}  // namespace varnel
