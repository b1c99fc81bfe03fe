// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

// Line ends made the editor's CR LF while a text is read, in the buffer that
// becomes the editor's text: loading a book copies its bytes once.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// Appends pieces of one text to `out` with every lone CR and lone LF made
// CR LF; a CR LF split between two pieces stays one line end. The result is
// the same as converting the joined pieces in one go.
class LineEndWriter {
public:
    enum class Nul { EndsText, Kept };

    LineEndWriter(std::string& out, Nul nul) : out_(out), nul_(nul) {}

    // With Nul::EndsText a NUL byte ends the text: it and everything after
    // it, in this piece and later ones, is dropped.
    void Append(std::string_view piece);
    // A CR still waiting for the next piece's first byte becomes CR LF.
    void Finish();
    // True once a NUL has ended the text.
    bool Ended() const { return ended_; }

    // When set, receives the position, counted over all pieces given, of
    // every LF and lone CR (each gains one byte), in increasing order.
    void TrackGains(std::vector<std::size_t>* gains) { gains_ = gains; }

private:
    void Gain(std::size_t at) {
        if (gains_) gains_->push_back(at);
    }

    std::string& out_;
    Nul nul_;
    bool ended_ = false;
    bool pendingCr_ = false;    // the last piece ended with a CR
    std::size_t consumed_ = 0;  // bytes of all pieces before this one
    std::vector<std::size_t>* gains_ = nullptr;
};

// True when the text is already as the editor keeps it: no NUL, and every CR
// followed by LF and every LF preceded by CR.
bool IsEditorText(std::string_view text);

// Relined(ReadFileBytes(path)) in one pass: the file's lines, each ending in
// CR LF, a NUL byte ending the text. Throws as ReadFileBytes.
std::string ReadFileRelined(const std::string& path);

}  // namespace varnel
