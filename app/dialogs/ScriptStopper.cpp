// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "app/dialogs/ScriptStopper.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "script/ScriptHost.h"

namespace varnel {

ScriptStopper::~ScriptStopper() {
    delete dialog_;
}

void ScriptStopper::Watch(TScriptHost& host) {
    host.askStop = [this](std::chrono::milliseconds elapsed) { return Ask(elapsed); };
    host.callEnded = [this] { Ended(); };
}

bool ScriptStopper::Ask(std::chrono::milliseconds elapsed) {
    if (!dialog_) {
        stop_ = false;
        dialog_ = new QDialog(window_);
        dialog_->setObjectName("ScriptStopper");
        dialog_->setWindowTitle("Varnel");
        dialog_->setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(dialog_);
        label_ = new QLabel;
        layout->addWidget(label_);
        auto* buttons = new QDialogButtonBox;
        QPushButton* stop = buttons->addButton("Stop", QDialogButtonBox::RejectRole);
        stop->setObjectName("StopButton");
        layout->addWidget(buttons);
        // Stop, Esc and the close button all stop the script.
        QObject::connect(dialog_, &QDialog::rejected, dialog_, [this] { stop_ = true; });
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog_, &QDialog::reject);
        sinceEvents_.invalidate();
    }
    // The hook comes every few microseconds: let messages through (all of
    // them: the box is modal, so input reaches nothing else) ten times a
    // second.
    if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= 100) {
        label_->setText(QString("The script is still running (%1 s).\nStop it? The text stays as it was.")
                            .arg(elapsed.count() / 1000));
        if (!dialog_->isVisible()) dialog_->show();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        sinceEvents_.start();
    }
    return stop_;
}

void ScriptStopper::Ended() {
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
        dialog_ = nullptr;
    }
    stop_ = false;
}

}  // namespace varnel
