// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/Document.h"

namespace varnel::test {

// A byte string with \r \n \t and \xHH escapes, for readable failures.
std::string Escaped(std::string_view bytes);

// The document's UTF-8 of a Windows-1252 text: how a test written in that
// code page's bytes feeds the editor and reads its results.
std::string Ansi(std::string_view cp1252);

// A fresh empty folder under the system's temporary folder, removed when
// the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder, ending with '/'.
    std::string path() const { return path_.string() + "/"; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A status bar that shows nothing.
struct NullStatus : StatusView {
    void SetPanel(int, const std::string&) override {}
    void SetDocTypeMark(DocType) override {}
    void SetCaption(const std::string&) override {}
};

// A generated book: prose lines of 60 to 80 characters with CR LF, blank
// lines between paragraphs, about `bytes` long. The same seed gives the
// same book.
std::string MakeBook(std::size_t bytes, unsigned seed = 1);

// True under CI (the environment's CI is "true"): there a tool or
// dictionary a test needs (txt2pdbdoc, hunspell-en-us, GNU parallel) is
// installed by scripts/setup.sh, so one that is missing is an install bug
// and the test fails instead of skipping.
bool UnderCi();

// A whole PNG picture (1x1, grey), for a cover that epubcheck opens.
inline std::string TinyPng() {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3A, 0x7E, 0x9B, 0x55, 0x00,
        0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x68, 0x00, 0x00, 0x00, 0x82, 0x00, 0x81,
        0x77, 0xCD, 0x72, 0xB6, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

}  // namespace varnel::test

#ifdef GTEST_SKIP
// A missing tool: skipped on a developer's machine, failed under CI.
#define VARNEL_SKIP_UNLESS_CI(why)                                              \
    do {                                                                        \
        if (::varnel::test::UnderCi()) GTEST_FAIL() << why << " (CI=true)";     \
        GTEST_SKIP() << why;                                                    \
    } while (0)
#endif
