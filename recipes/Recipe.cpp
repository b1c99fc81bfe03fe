// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#include "recipes/Recipe.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>

#include "core/Unicode.h"
#include "core/FileIO.h"
#include "core/TextRules.h"

namespace varnel {
namespace {

// The two replace keywords that can start a step line. ToLine writes them and ParseStep reads
// them, so changing one changes what both write and accept.
constexpr std::string_view kReplaceAll = "Replace All";
constexpr std::string_view kRegexReplace = "Regex Replace";
constexpr std::string_view kMatchCase = "match case";
// ParseRecipe keeps messages for only this many bad lines and counts the rest. For example, 25 bad
// lines give 20 messages and then "... and 5 more bad lines".
constexpr std::size_t kShownBadLines = 20;

// `text` cut to 40 bytes followed by "..." when longer, for messages.
std::string ShortForRecipe(std::string_view text) {
    // The cut is in bytes. A 50-byte text comes back as its first 40 bytes plus "...", which is 43
    // bytes.
    constexpr std::size_t kShown = 40;
    if (text.size() <= kShown) return std::string(text);
    return std::string(text.substr(0, kShown)) + "...";
}

// Only space and tab count as blanks. ParseRecipe has already split off CR and LF, so they never
// reach here.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The keyword must end the line or be followed by a blank or a quote. So "Replace All\"a\" \"b\""
// is still a Replace All step, but "Replace Alls" is not and falls through to the command lookup.
bool StartsWithWord(std::string_view s, std::string_view word) {
    return s.size() >= word.size() && SameTextAnsi(s.substr(0, word.size()), word) &&
           (s.size() == word.size() || IsBlank(s[word.size()]) || s[word.size()] == '"');
}

// A quoted text at the start of `rest` (after blanks), with its escapes
// (backslash-quote, backslash-backslash) undone; `rest` moves past the
// closing quote. `what` names the text in messages.
std::string TakeQuoted(std::string_view& rest, const char* what) {
    rest = Trimmed(rest);
    if (rest.empty()) throw ERecipeError(std::string(what) + " is missing (write it in double quotes)");
    if (rest.front() != '"') throw ERecipeError(std::string(what) + " must be in double quotes");
    std::string out;
    // For example, rest = ` "a\"b" "c"` gives a"b and leaves ` "c"` in rest. If the last quote is
    // escaped, no closing quote is found and the loop ends in the throw below.
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
            out += rest[++i];
        } else if (c == '"') {
            rest.remove_prefix(i + 1);
            return out;
        } else {
            out += c;  // any other backslash stands for itself
        }
    }
    throw ERecipeError(std::string(what) + " has no closing quote");
}

// This is the inverse of TakeQuoted: it escapes only the quote and the backslash, so TakeQuoted of
// Quoted(x) gives x back.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// The step of a line that is not blank and no comment.
RecipeStep ParseStep(std::string_view line) {
    RecipeStep step;
    // The replace keywords are tried before the command table. Only a line that starts with
    // neither is looked up as a caption.
    if (StartsWithWord(line, kReplaceAll)) {
        step.kind = RecipeStep::Kind::ReplaceAll;
        std::string_view rest = line.substr(kReplaceAll.size());
        step.find = TakeQuoted(rest, "Replace All's find text");
        step.replace = TakeQuoted(rest, "Replace All's replace text");
        rest = Trimmed(rest);
        // Only "match case" may follow the two texts. Anything else after them is an error.
        if (SameTextAnsi(rest, kMatchCase)) {
            step.matchCase = true;
        } else if (!rest.empty()) {
            throw ERecipeError("after Replace All's two texts only \"match case\" may follow, not '" +
                               std::string(rest) + "'");
        }
        // The empty-find check comes after the trailing-text check, so a line with both faults
        // reports the trailing text.
        if (step.find.empty()) throw ERecipeError("Replace All's find text is empty");
        return step;
    }
    if (StartsWithWord(line, kRegexReplace)) {
        step.kind = RecipeStep::Kind::ReplaceRegex;
        std::string_view rest = line.substr(kRegexReplace.size());
        step.find = TakeQuoted(rest, "Regex Replace's pattern");
        step.replace = TakeQuoted(rest, "Regex Replace's replacement");
        rest = Trimmed(rest);
        if (!rest.empty())
            throw ERecipeError(
                "after Regex Replace's two texts nothing may follow (letter case: (?i) in the "
                "pattern), not '" +
                std::string(rest) + "'");
        // The pattern and replacement are compiled while parsing, so a bad one fails at read time.
        // ERegexSyntax::Where picks which of the two the message names.
        try {
            step.regex = std::make_shared<const RegexReplacer>(step.find, step.replace);
        } catch (const ERegexSyntax& e) {
            throw ERecipeError(std::string("Regex Replace's ") +
                               (e.Where() == ERegexSyntax::In::Pattern ? "pattern: " : "replacement: ") +
                               e.what());
        }
        return step;
    }
    // The whole trimmed line must be a caption, since a command step takes no arguments.
    const CommandDef* c = FindCommandByCaption(line);
    if (!c)
        throw ERecipeError("unknown step '" + ShortForRecipe(line) +
                           "' (varnel-batch --list shows the commands)");
    // A command that is found but is not a text command is refused with its own message, unlike an
    // unknown caption.
    if (!c->IsTextCommand())
        throw ERecipeError("'" + PlainCaption(c->caption) +
                           "' needs the editor's window and is no recipe step");
    step.command = c;
    return step;
}

bool IsUtf8(std::string_view s, std::size_t& badAt) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        // The length comes from the lead byte: below 0x80 it is 1, 110xxxxx is 2, 1110xxxx is 3
        // and 11110xxx is 4. A continuation byte or a byte from 0xF8 up gives 0, which means
        // invalid.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len != 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
        // Lead bytes C0 and C1 could only encode values below 0x80, which a single byte already
        // holds.
        if (ok && len == 2) ok = c >= 0xC2;
        if (ok && len == 3) {
            // The first two bytes are enough to rule out overlong and surrogate forms. E0 9F gives
            // 0x7C0, which is below 0x800 and refused. ED A0 gives 0xD800, a surrogate, and is
            // refused.
            const unsigned cp = ((c & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6);
            ok = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (ok && len == 4) {
            // For example, F4 90 gives 0x110000, which is above 0x10FFFF and refused, and F0 8F
            // gives 0xF000, which is overlong and refused.
            const unsigned cp = ((c & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12);
            ok = cp >= 0x10000 && cp <= 0x10FFFF;
        }
        if (!ok) {
            // badAt is 0-based. ParseRecipe adds 1 for its message.
            badAt = i;
            return false;
        }
        i += len;
    }
    return true;
}

}  // namespace

std::string RecipeStep::Describe() const {
    // A Command step must hold a non-null command, because it is dereferenced here and in ToLine.
    if (kind == Kind::Command) return PlainCaption(command->caption);
    return std::string(kind == Kind::ReplaceRegex ? kRegexReplace : kReplaceAll) + " \"" +
           ShortForRecipe(find) + "\" by \"" + ShortForRecipe(replace) + "\"";
}

std::string RecipeStep::ToLine() const {
    // The "# " prefix is what ParseRecipeLine reads back as a switched-off step.
    std::string out = enabled ? "" : "# ";
    if (kind == Kind::Command) return out + PlainCaption(command->caption);
    if (kind == Kind::ReplaceRegex)
        return out + std::string(kRegexReplace) + ' ' + Quoted(find) + ' ' + Quoted(replace);
    out += std::string(kReplaceAll) + ' ' + Quoted(find) + ' ' + Quoted(replace);
    if (matchCase) out += ' ' + std::string(kMatchCase);
    return out;
}

bool ParseRecipeLine(std::string_view line, RecipeStep& step) {
    line = Trimmed(line);
    if (line.empty()) return false;
    // "# Replace All \"a\" \"b\"" gives that step switched off. "# notes" fails to parse as a
    // step, and the error is swallowed, so it is an ordinary comment.
    if (line.front() == '#') {
        // A comment that holds a step is that step switched off; any other
        // comment is only a comment.
        const std::string_view rest = Trimmed(line.substr(1));
        if (rest.empty()) return false;
        try {
            step = ParseStep(rest);
        } catch (const ERecipeError&) {
            return false;
        }
        step.enabled = false;
        return true;
    }
    step = ParseStep(line);
    return true;
}

std::vector<RecipeStep> ParseRecipe(std::string_view text) {
    // A byte-order mark is skipped only at the very start of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (text.find('\0') != std::string_view::npos)
        throw ERecipeError("not a recipe: the file holds a NUL byte (a binary file?)");
    std::vector<RecipeStep> steps;
    std::string errors;
    std::size_t bad = 0;
    std::size_t number = 0;
    for (std::size_t at = 0; at < text.size();) {
        // "a\r\nb\rc" splits into the lines a, b and c, with CR LF taken as one line end. A final
        // line end adds no extra empty line, since the loop stops when at reaches the end.
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end;
        if (at < text.size()) at += text.substr(at, 2) == "\r\n" ? 2 : 1;
        ++number;
        // Each line's error is caught, so every bad line is reported in one message. Once any line
        // is bad, no steps are returned.
        try {
            std::size_t badAt = 0;
            if (!IsUtf8(line, badAt))
                throw ERecipeError("not UTF-8 text (byte " + std::to_string(badAt + 1) + " of the line)");
            RecipeStep step;
            if (!ParseRecipeLine(line, step)) continue;
            // The line number is set after ParseRecipeLine, because that call assigns the whole
            // step.
            step.line = number;
            steps.push_back(std::move(step));
        } catch (const ERecipeError& e) {
            // Every bad line is counted, but only the first kShownBadLines get a message.
            if (++bad <= kShownBadLines)
                errors += (errors.empty() ? "" : "\n") + std::string("line ") + std::to_string(number) +
                          ": " + e.what();
        }
    }
    if (bad > kShownBadLines)
        errors += "\n... and " + std::to_string(bad - kShownBadLines) + " more bad lines";
    if (bad) throw ERecipeError(errors);
    return steps;
}

std::vector<RecipeStep> ReadRecipeFile(const std::string& path) {
    struct stat info {};
    // The early size check runs only when stat succeeds on a regular file. Any other path is read
    // first, and its size is checked again below.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::size_t>(info.st_size) > kMaxRecipeBytes)
        throw ERecipeError(path + ": too long for a recipe (" + std::to_string(info.st_size) +
                           " bytes; at most " + std::to_string(kMaxRecipeBytes) + ")");
    const std::string bytes = ReadFileBytes(path);
    if (bytes.size() > kMaxRecipeBytes)
        throw ERecipeError(path + ": too long for a recipe (more than " + std::to_string(kMaxRecipeBytes) +
                           " bytes)");
    try {
        // The steps' texts as the document's UTF-8.
        return ParseRecipe(Utf8OrCp1252(bytes));
    } catch (const ERecipeError& e) {
        // The path goes on its own line when the message has several lines, as in "x.recipe:\nline
        // 3: ...". Otherwise the message follows "x.recipe: " on the same line.
        const std::string message = e.what();
        throw ERecipeError(path + (message.find('\n') == std::string::npos ? ": " : ":\n") + message);
    }
}

std::string RecipeText(const std::vector<RecipeStep>& steps) {
    std::string out;
    // Every step, switched-off ones included, becomes one line ending in LF. Parsing this text
    // gives the steps back; their line fields become their 1-based positions in the list.
    for (const RecipeStep& s : steps) out += s.ToLine() + '\n';
    return out;
}

}  // namespace varnel
