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
// NUL bytes left out of a text as it was read: how many, and the offset of
// the first in the bytes read (from 0).
struct NulBytes {
    std::size_t count = 0;
    std::size_t first = 0;
};

// "The file holds 2 NUL bytes, the first at offset 3": what the program says
// before it reads a file without them (varnel-batch's refusal, the editor's
// question).
std::string NulBytesMessage(const NulBytes& nuls);

class LineEndWriter {
public:
    // EndsText: a NUL ends the text. Kept: a NUL stays as it is. Dropped:
    // every NUL is left out and counted (Nuls()), the text around it kept.
    enum class Nul { EndsText, Kept, Dropped };

    LineEndWriter(std::string& out, Nul nul) : out_(out), nul_(nul) {}

    // With Nul::EndsText a NUL byte ends the text: it and everything after
    // it, in this piece and later ones, is dropped.
    void Append(std::string_view piece);
    // A CR still waiting for the next piece's first byte becomes CR LF.
    void Finish();
    // True once a NUL has ended the text.
    bool Ended() const { return ended_; }
    // The NULs left out under Nul::Dropped.
    const NulBytes& Nuls() const { return nuls_; }

    // When set, receives the position, counted over all pieces given, of
    // every LF and lone CR (each gains one byte), in increasing order.
    void TrackGains(std::vector<std::size_t>* gains) { gains_ = gains; }

private:
    // Past the NULs at p under Nul::Dropped, counting them; p otherwise.
    const char* SkipDroppedNuls(const char* p, const char* end, const char* begin, std::size_t base);
    void Gain(std::size_t at) {
        if (gains_) gains_->push_back(at);
    }

    std::string& out_;
    Nul nul_;
    bool ended_ = false;
    NulBytes nuls_;
    bool pendingCr_ = false;    // the last piece ended with a CR
    std::size_t consumed_ = 0;  // bytes of all pieces before this one
    std::vector<std::size_t>* gains_ = nullptr;
};

// True when the text is already as the editor keeps it: no NUL, and every CR
// followed by LF and every LF preceded by CR.
bool IsEditorText(std::string_view text);

// Relined(ReadFileBytes(path)) in one pass: the file's lines, each ending in
// CR LF, a NUL byte ending the text. With `dropped` given, every NUL is
// left out instead and counted there, and the text goes on after it. Throws
// as ReadFileBytes.
std::string ReadFileRelined(const std::string& path, NulBytes* dropped = nullptr);

// Relined(text) with every NUL left out and counted in `dropped`, the text
// around it kept.
std::string RelinedWithoutNuls(std::string_view text, NulBytes& dropped);

// The text as the editor keeps it (every line ending in CR LF, the last one
// too, no NUL): the text itself, moved, when it already is (one pass to
// see, no copy); else RelinedWithoutNuls(text, *dropped) when `dropped` is
// given, Relined(text) otherwise. `dropped` is set either way.
std::string AsEditorText(std::string text, NulBytes* dropped);

// The text up to its first NUL byte, or all of it.
std::string_view BeforeNul(std::string_view text);

// True when Relined(text) is the text itself: the editor's form, its last
// line ended.
bool IsRelined(std::string_view text);

// Every lone CR and lone LF of `text` made CR LF in the text's own buffer
// (a new one only when its capacity is too small), and with `endLastLine`
// CR LF added after a last line that has no line end. `text` holds no NUL.
void RelineInPlace(std::string& text, bool endLastLine);

// Removes every NUL of `text` in place, counting them in `dropped`.
void DropNuls(std::string& text, NulBytes& dropped);

// The size of Relined(text), found without building it, so a text that
// would outgrow a limit is refused before the memory is taken.
std::size_t RelinedSize(std::string_view text);

}  // namespace varnel
