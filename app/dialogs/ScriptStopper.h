// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// The editor's way out of a runaway script: once a script call has run for
// the host's patience, a box "The script is still running" with a Stop
// button shows over the window, and the window keeps repainting while the
// script runs on. Input reaches only the box.

#include <QElapsedTimer>
#include <QPointer>
#include <chrono>

class QDialog;
class QLabel;
class QWidget;

namespace varnel {

class TScriptHost;

class ScriptStopper {
public:
    explicit ScriptStopper(QWidget* window) : window_(window) {}
    ~ScriptStopper();
    // Gives `host` the stopper as its askStop and callEnded.
    void Watch(TScriptHost& host);
    // True once the user has pressed Stop (or closed the box).
    bool Ask(std::chrono::milliseconds elapsed);
    // Closes the box.
    void Ended();

    QDialog* dialog() const { return dialog_; }

private:
    QWidget* window_;
    QPointer<QDialog> dialog_;
    QLabel* label_ = nullptr;
    bool stop_ = false;
    QElapsedTimer sinceEvents_;
};

}  // namespace varnel
