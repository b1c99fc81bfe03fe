// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace varnel {

// Base of every error Varnel reports to the user. The message is shown as it
// is, in a message box by the editor and on standard error by varnel-batch.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // `reason`: the system's word on why (strerror), shown beneath the
    // message by the editor and after it by varnel-batch.
    Error(const std::string& message, std::string reason)
        : std::runtime_error(message), reason_(std::move(reason)) {}

    // The system's reason, or "" when there is none.
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

// A text that is no integer: "'%s' is not a valid integer value".
class EConvertError : public Error {
public:
    using Error::Error;
};

// An arithmetic overflow: "Integer overflow".
class EIntOverflow : public Error {
public:
    EIntOverflow() : Error("Integer overflow") {}
};

// A file that could not be opened or read: "Cannot open file "%s". %s".
class EFOpenError : public Error {
public:
    using Error::Error;
};

// A file that could not be written: "Unable to write to %s".
class EWriteError : public Error {
public:
    using Error::Error;
};

// A value outside the range its field can hold: "Range check error".
class ERangeError : public Error {
public:
    ERangeError() : Error("Range check error") {}
};

// The editor cannot hold the text: "Text exceeds memo capacity".
class EOutOfCapacity : public Error {
public:
    EOutOfCapacity() : Error("Text exceeds memo capacity") {}
};

// The error's message, followed by ": " and the system's reason when it is
// an Error that carries one: the one-line form varnel-batch prints and the
// savers report.
std::string MessageWithReason(const std::exception& e);

// Replaces the first "%s" of a message pattern by each argument in turn.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace varnel
