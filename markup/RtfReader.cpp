// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "markup/RtfReader.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "core/TextRules.h"
#include "core/Cp1252.h"
#include "core/Unicode.h"

namespace varnel {

namespace {

// U+2028, the code point a \line becomes inside a run, so a line break stays inside its paragraph
// while \par ends it.
constexpr char32_t kLineBreak = 0x2028;
constexpr char32_t kReplacement = 0xFFFD;

// What a control word does.
enum class Word {
    Skip,  // a destination whose text is not shown
    Par,
    Line,
    Tab,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    FontSize,
    Plain,
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    Unicode,
    UnicodeSkip,
    Binary,
    Char,  // a character of its own, given in the table
};

// One control word's effect; `ch` is read only for Word::Char and stays 0 for every other word.
struct WordAction {
    Word word;
    char32_t ch = 0;
};

// Built once, on the first call, as a function-local static. It is looked up with the name as it
// appears in the input, and the keys view string literals, which live for the whole program.
const std::unordered_map<std::string_view, WordAction>& WordTable() {
    static const std::unordered_map<std::string_view, WordAction> table = [] {
        std::unordered_map<std::string_view, WordAction> t;
        for (std::string_view d : {"fonttbl",
                                   "colortbl",
                                   "stylesheet",
                                   "info",
                                   "pict",
                                   "object",
                                   "objdata",
                                   "header",
                                   "headerl",
                                   "headerr",
                                   "headerf",
                                   "footer",
                                   "footerl",
                                   "footerr",
                                   "footerf",
                                   "footnote",
                                   "annotation",
                                   "fldinst",
                                   "listtable",
                                   "listoverridetable",
                                   "rsidtbl",
                                   "revtbl",
                                   "filetbl",
                                   "generator",
                                   "xmlnstbl",
                                   "themedata",
                                   "colorschememapping",
                                   "datastore",
                                   "latentstyles",
                                   "pgdsctbl",
                                   "nonshppict",
                                   "shpinst",
                                   "bkmkstart",
                                   "bkmkend",
                                   "xe",
                                   "tc",
                                   "txe",
                                   "rxe",
                                   "template",
                                   "docvar",
                                   "userprops",
                                   "private",
                                   "atnid",
                                   "atnauthor"})
            t[d] = {Word::Skip};
        // \row and \nestrow end a paragraph while \cell and \nestcell give a tab, so a table reads
        // as tab-separated lines.
        t["par"] = {Word::Par};
        t["row"] = {Word::Par};
        t["line"] = {Word::Line};
        t["tab"] = {Word::Tab};
        t["cell"] = {Word::Tab};
        t["nestcell"] = {Word::Tab};
        t["nestrow"] = {Word::Par};
        t["b"] = {Word::Bold};
        t["i"] = {Word::Italic};
        // Every underline style maps to the same single on/off flag.
        for (std::string_view u : {"ul", "uld", "uldb", "uldash", "ulw", "ulwave", "ulth"})
            t[u] = {Word::Underline};
        t["ulnone"] = {Word::UnderlineNone};
        t["fs"] = {Word::FontSize};
        t["plain"] = {Word::Plain};
        t["pard"] = {Word::Pard};
        t["ql"] = {Word::AlignLeft};
        t["qc"] = {Word::AlignCenter};
        t["qr"] = {Word::AlignRight};
        t["qj"] = {Word::AlignJustify};
        t["qd"] = {Word::AlignJustify};
        t["u"] = {Word::Unicode};
        t["uc"] = {Word::UnicodeSkip};
        t["bin"] = {Word::Binary};
        t["emdash"] = {Word::Char, 0x2014};
        t["endash"] = {Word::Char, 0x2013};
        t["lquote"] = {Word::Char, 0x2018};
        t["rquote"] = {Word::Char, 0x2019};
        t["ldblquote"] = {Word::Char, 0x201C};
        t["rdblquote"] = {Word::Char, 0x201D};
        t["bullet"] = {Word::Char, 0x2022};
        t["enspace"] = {Word::Char, 0x2002};
        t["emspace"] = {Word::Char, 0x2003};
        t["qmspace"] = {Word::Char, 0x2005};
        return t;
    }();
    return table;
}

// ASCII only: a control word's name is a run of these, so "\b0" splits into the name "b" and the
// parameter 0.
bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One hex digit of a \'hh escape, in either case; -1 marks a byte that is not hex, so the caller
// can reject the escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The state a group saves and restores.
struct GroupState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0;
    // Read only when a paragraph ends, so the last alignment word before \par applies to the whole
    // paragraph.
    RtfAlign align = RtfAlign::Left;
    int unicodeSkip = 1;  // \ucN: fallback characters after each \uN
    bool hidden = false;  // inside a destination that is not shown
};

// Reads the input in one forward pass: Run dispatches each byte, Control parses a word or symbol,
// ControlWord changes state_ or emits, and Emit and Append add code points to para_. stack_ holds
// the state of each enclosing group and state_ the current one.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    // Reading starts at the first '{', so anything before it is ignored and input with no '{'
    // gives an empty document; the loop's first step opens the outermost group.
    RtfDocument Run() {
        pos_ = in_.find('{');
        if (pos_ == std::string_view::npos) return std::move(doc_);
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '{') {
                OpenGroup();
            } else if (c == '}') {
                if (CloseGroup()) break;  // the document's own group has ended
            } else if (c == '\\') {
                Control();
            } else if (c == '\t') {
                Emit(U'\t');
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                // The text is UTF-8: the character, or a stray byte as its
                // Windows-1252 character.
                int len = 1;
                // For a valid sequence pos_ then moves past its remaining len-1 bytes; otherwise
                // the single byte is read as Windows-1252.
                const char32_t u = DecodeUtf8At(in_, pos_ - 1, len);
                Emit(u == kInvalidUtf8 ? Cp1252ToUnicode(static_cast<unsigned char>(c)) : u);
                pos_ += static_cast<std::size_t>(len - 1);
            } else if (static_cast<unsigned char>(c) >= 0x20) {
                Emit(static_cast<unsigned char>(c));
            }
            // CR, LF and the other control bytes are no text in RTF.
        }
        // A high surrogate still waiting at the end becomes U+FFFD.
        FlushSurrogate();
        // Text after the last \par forms a final paragraph only if it produced a run, so a
        // document ending in \par gets no trailing empty paragraph.
        if (!para_.runs.empty()) EndParagraph();
        return std::move(doc_);
    }

private:
    void OpenGroup() {
        skipChars_ = 0;
        star_ = false;
        if (stack_.size() < kMaxRtfDepth)
            stack_.push_back(state_);
        else
            ++overflow_;
    }

    // True when the group closed was the outermost one.
    bool CloseGroup() {
        skipChars_ = 0;
        star_ = false;
        // An overflowed group closes without restoring anything, so changes made inside it outlive
        // it.
        if (overflow_ > 0) {
            --overflow_;
            return false;
        }
        if (stack_.empty()) return true;
        state_ = stack_.back();
        stack_.pop_back();
        // Closing the group that Run opened at the first '{' empties the stack, and that stops
        // Run.
        return stack_.empty();
    }

    void Control() {
        // A backslash as the input's last byte is dropped.
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            Symbol(c);
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
        const std::string_view name = in_.substr(start, pos_ - start);
        bool hasParam = false;
        std::int64_t param = 0;
        bool negative = false;
        // A '-' counts as a sign only when a digit follows, so in "\fs-x" the word has no
        // parameter and the '-' is read next as text.
        if (pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            hasParam = true;
            // Saturates: no value the reader uses comes near this bound.
            param = std::min<std::int64_t>(param * 10 + (in_[pos_] - '0'), 1'000'000'000);
            ++pos_;
        }
        if (negative) param = -param;
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter space belongs to the word
        ControlWord(name, hasParam, param);
    }

    // Handles the byte after a backslash that is not a letter; pos_ is already past it.
    void Symbol(char c) {
        switch (c) {
            case '\\':
            case '{':
            case '}':
                Emit(static_cast<unsigned char>(c));
                return;
            case '~':
                Emit(0x00A0);
                return;
            case '-':
                Emit(0x00AD);
                return;
            case '_':
                Emit(0x2011);
                return;
            case '\'': {
                // Needs two hex digits: "\'e9" gives the byte 0xE9, mapped through Windows-1252.
                // With fewer, nothing more is consumed and the bytes after the quote are read
                // again as text.
                if (pos_ + 1 < in_.size()) {
                    int hi = HexValue(in_[pos_]), lo = HexValue(in_[pos_ + 1]);
                    if (hi >= 0 && lo >= 0) {
                        pos_ += 2;
                        Emit(Cp1252ToUnicode(static_cast<unsigned char>(hi * 16 + lo)));
                        return;
                    }
                }
                Emit(kReplacement);  // a broken escape still stands for one character
                return;
            }
            // Marks the next control word as the start of a destination to hide; see ControlWord.
            case '*':
                star_ = true;
                return;
            case '\r':
            case '\n':
                if (SkippedAsFallback()) return;
                if (!state_.hidden) EndParagraph();  // a backslash before a line end is \par
                return;
            default:
                SkippedAsFallback();  // \: \| and the like: nothing shown
                return;
        }
    }

    void ControlWord(std::string_view name, bool hasParam, std::int64_t param) {
        const auto& table = WordTable();
        auto it = table.find(name);
        // \binN is handled before the fallback and \* checks, so its data counts as no fallback
        // character. Skipping stops at the input's end, and a missing or non-positive N skips
        // nothing.
        if (it != table.end() && it->second.word == Word::Binary) {
            // Raw data follows; it may hold any byte, braces included.
            std::size_t n = hasParam && param > 0 ? static_cast<std::size_t>(param) : 0;
            pos_ += std::min(n, in_.size() - pos_);
            return;
        }
        if (SkippedAsFallback()) return;
        // Any word after \*, known or not, hides the rest of the group; hidden is restored when
        // the group closes.
        if (star_) {
            // "{\*\word": a destination the reader need not know; skip it.
            star_ = false;
            state_.hidden = true;
            return;
        }
        if (it == table.end()) return;  // unknown control words are ignored
        const bool on = !hasParam || param != 0;
        switch (it->second.word) {
            case Word::Skip:
                state_.hidden = true;
                break;
            case Word::Par:
                if (!state_.hidden) EndParagraph();
                break;
            case Word::Line:
                Emit(kLineBreak);
                break;
            case Word::Tab:
                Emit(U'\t');
                break;
            case Word::Bold:
                state_.bold = on;
                break;
            case Word::Italic:
                state_.italic = on;
                break;
            case Word::Underline:
                state_.underline = on;
                break;
            case Word::UnderlineNone:
                state_.underline = false;
                break;
            case Word::FontSize:
                // "\fs24" stores 24 half points; the value is capped at 3276, and a missing, zero
                // or negative N gives 0, the view's default size.
                state_.halfPoints =
                    hasParam && param > 0 ? static_cast<int>(std::min<std::int64_t>(param, 3276)) : 0;
                break;
            case Word::Plain:
                // \plain resets only the character format and \pard only the alignment.
                state_.bold = state_.italic = state_.underline = false;
                state_.halfPoints = 0;
                break;
            case Word::Pard:
                state_.align = RtfAlign::Left;
                break;
            case Word::AlignLeft:
                state_.align = RtfAlign::Left;
                break;
            case Word::AlignCenter:
                state_.align = RtfAlign::Center;
                break;
            case Word::AlignRight:
                state_.align = RtfAlign::Right;
                break;
            case Word::AlignJustify:
                state_.align = RtfAlign::Justify;
                break;
            case Word::Unicode:
                if (hasParam) Unicode(param);
                break;
            case Word::UnicodeSkip:
                if (hasParam) state_.unicodeSkip = static_cast<int>(std::clamp<std::int64_t>(param, 0, 255));
                break;
            case Word::Char:
                Emit(it->second.ch);
                break;
            case Word::Binary:
                break;
        }
    }

    // \uN: N is a signed 16-bit number (negative for the upper half); a
    // surrogate pair comes as two \u words. The next \ucN characters are the
    // fallback for readers that know no \u, and are skipped.
    void Unicode(std::int64_t n) {
        // A negative N maps into the upper half: -3913 + 65536 = 61623, that is 0xF0B7. Values
        // outside -32768..65535 become U+FFFD.
        char32_t unit = n < 0 ? static_cast<char32_t>(n + 65536) : static_cast<char32_t>(n);
        if (n < -32768 || n > 65535) unit = kReplacement;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            FlushSurrogate();
            highSurrogate_ = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (highSurrogate_ != 0) {
                char32_t cp = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
                highSurrogate_ = 0;
                Emit(cp);
            } else {
                Emit(kReplacement);
            }
        } else {
            Emit(unit);
        }
        // Set after the character is emitted, so the count starts with the next token; any '{' or
        // '}' clears it.
        skipChars_ = state_.unicodeSkip;
    }

    // True, counting it, when the token just read is a fallback character
    // of the last \uN.
    bool SkippedAsFallback() {
        // Each emitted character, control word and control symbol uses up one; \bin data, raw line
        // ends and braces use up none.
        if (skipChars_ == 0) return false;
        --skipChars_;
        return true;
    }

    void FlushSurrogate() {
        if (highSurrogate_ == 0) return;
        highSurrogate_ = 0;
        // Append rather than Emit, so the replacement is not counted as a fallback character.
        Append(kReplacement);
    }

    // Body text passes here: the fallback check comes first, then a pending high half is flushed,
    // so it comes out as U+FFFD before this character.
    void Emit(char32_t ch) {
        if (SkippedAsFallback()) return;
        FlushSurrogate();
        Append(ch);
    }

    void Append(char32_t ch) {
        // Hidden text is dropped only here, so format words inside a hidden group still change
        // state_ until the group closes.
        if (state_.hidden) return;
        RtfRun format;
        format.bold = state_.bold;
        format.italic = state_.italic;
        format.underline = state_.underline;
        format.halfPoints = state_.halfPoints;
        // A new run starts only when the format changes, which keeps consecutive runs distinct.
        if (para_.runs.empty() || !para_.runs.back().SameFormat(format)) para_.runs.push_back(format);
        para_.runs.back().text.push_back(ch);
    }

    void EndParagraph() {
        FlushSurrogate();
        para_.align = state_.align;
        // para_ is reset after the move so that the next paragraph starts empty.
        doc_.paragraphs.push_back(std::move(para_));
        para_ = RtfParagraph{};
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::vector<GroupState> stack_;
    std::size_t overflow_ = 0;  // groups opened beyond kMaxRtfDepth
    GroupState state_;
    int skipChars_ = 0;
    bool star_ = false;
    char32_t highSurrogate_ = 0;
    RtfParagraph para_;
    RtfDocument doc_;
};

}  // namespace

bool IsRtfDocument(std::string_view text) {
    // Text shorter than five characters gives a shorter substring, which simply compares unequal.
    return TrimLeftWhite(text).substr(0, 5) == "{\\rtf";
}

// Each call uses its own Reader, so separate reads share only the word table.
RtfDocument ReadRtf(std::string_view rtf) {
    return Reader(rtf).Run();
}

RtfDocument PlainTextDocument(std::string_view text) {
    RtfDocument doc;
    for (std::string_view line : SplitLines(text)) {
        RtfParagraph para;
        // An empty line becomes a paragraph with no runs, matching the model's rule for empty
        // paragraphs.
        if (!line.empty()) {
            RtfRun run;
            run.text.reserve(line.size());
            for (std::size_t i = 0; i < line.size();) {
                int len = 1;
                // Decoded like RTF body text: valid UTF-8 as it is, otherwise the single byte as
                // Windows-1252; i then advances by len.
                const char32_t u = DecodeUtf8At(line, i, len);
                run.text.push_back(u == kInvalidUtf8 ? Cp1252ToUnicode(static_cast<unsigned char>(line[i])) : u);
                i += static_cast<std::size_t>(len);
            }
            para.runs.push_back(std::move(run));
        }
        doc.paragraphs.push_back(std::move(para));
    }
    return doc;
}

RtfDocument ReadRichText(std::string_view text) {
    return IsRtfDocument(text) ? ReadRtf(text) : PlainTextDocument(text);
}

}  // namespace varnel
