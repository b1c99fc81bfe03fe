// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <functional>

namespace varnel {

// The application with one error handler for everything the event loop
// runs: an error that escapes a handler is shown in a message box and the
// program goes on.
class Application final : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the message; replaceable for tests.
    static std::function<void(const QString&)> ShowException;
};

}  // namespace varnel
