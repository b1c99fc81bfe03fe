// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// varnel-batch: the editor's text commands on files, from the command line.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Version.h"
#include "batch/BatchJob.h"
#include "batch/ManyBooks.h"
#include "checks/CheckRegistry.h"
#include "core/CommandTable.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/LineDiff.h"
#include "core/Memory.h"
#include "core/MemoryEditor.h"
#include "core/Unicode.h"
#include "script/ScriptHost.h"
#include "spell/SpellSuggester.h"
#include "spell/kivSpeller.h"

namespace varnel {
namespace {

// {WORDS}, {EXTENSIONS} and {NAMED} are filled in from the format registry
// (UsageText).
constexpr std::string_view kUsage =
    "Usage: varnel-batch [OPTIONS] INPUT OUTPUT\n"
    "       varnel-batch [OPTIONS] --out-dir DIR --to FORMAT [-r] [--jobs N] [--summary FILE] INPUT...\n"
    "       varnel-batch [--from FORMAT] [--data DIR] --check-spelling INPUT [--suggest]\n"
    "       varnel-batch [--from FORMAT] [--data DIR] --check KIND INPUT\n"
    "       varnel-batch --list\n"
    "\n"
    "Runs Varnel's text commands on books, as the editor does.\n"
    "\n"
    "  --from FORMAT          read INPUT as {WORDS} (default: by extension)\n"
    "  --to FORMAT            write OUTPUT as {WORDS} (default: by extension)\n"
    "  --title T, --author A, --language L, --cover FILE\n"
    "                         an EPUB OUTPUT's details (default: an EPUB INPUT's, else the\n"
    "                         file name as title and en) and cover picture (JPEG or PNG)\n"
    "  --from-encoding auto|utf-8|cp1252\n"
    "                         read plain text and HTML INPUT as detected (default: UTF-8\n"
    "                         when it has a byte-order mark or is valid UTF-8, else\n"
    "                         Windows-1252), or as UTF-8 or Windows-1252\n"
    "  --to-encoding same|utf-8|utf-16le|utf-16be|cp1252\n"
    "                         write plain text OUTPUT (and '-') in INPUT's encoding\n"
    "                         (default) or in the one named; HTML, RTF and PalmDoc\n"
    "                         are always Windows-1252, other characters as references\n"
    "  --line-ends same|crlf|lf|cr\n"
    "                         end plain text OUTPUT's lines as INPUT's (default) or so\n"
    "  --drop-nul             read a book that holds NUL bytes without them (without\n"
    "                         this, such a book fails: it may not be a text file)\n"
    "  --run COMMAND          run a text command by its caption (repeatable, in order)\n"
    "  --replace-all FIND REPLACE [--match-case]\n"
    "                         Replace All, with ^p for a line end and ^t for a tab;\n"
    "                         FIND and REPLACE are taken as they are, even after a '-'\n"
    "  --recipe FILE          run the steps of a recipe file, in its order, here among\n"
    "                         --run and --replace-all\n"
    "  --dry-run              write nothing: print a unified diff from INPUT to OUTPUT as it\n"
    "                         would be written on standard output (patch applies it) and\n"
    "                         what each step changed on standard error; OUTPUT may be left\n"
    "                         out (INPUT itself)\n"
    "  --report FILE          write what Reflow Book, Remove Page Furniture and Join\n"
    "                         Split Words did to FILE, one \"LINE<TAB>ACTION<TAB>TEXT\" a\n"
    "                         line (one INPUT only)\n"
    "  --replace-regex PATTERN REPLACEMENT\n"
    "                         Replace All with a regular expression (PCRE2 syntax; ^ and $\n"
    "                         at every line, \\n one line end, $1 ${name} \\1 $$ \\U \\L \\E\n"
    "                         \\u \\l in REPLACEMENT; case-sensitive unless PATTERN has (?i))\n"
    "  --select START:LENGTH  the selection the first command works on (characters from 0,\n"
    "                         CR and LF one each)\n"
    "  --data DIR             folder of varnel.ini, header.htm, header.rtf ... (default: beside\n"
    "                         this program)\n"
    "  --out-dir DIR          write each INPUT into DIR under its own name with the\n"
    "                         extension of --to (a folder's books under their paths\n"
    "                         within it; folders are made as needed)\n"
    "  -r                     with --out-dir: walk folders among the INPUTs for books\n"
    "                         ({EXTENSIONS}); links to folders are not\n"
    "                         followed\n"
    "  --jobs N               with --out-dir: run N books at once (default: the number of\n"
    "                         cores); the outputs are the same for any N\n"
    "  --summary FILE         with --out-dir: write a TSV line per book: input, output, ok or\n"
    "                         failed, reason, bytes in, bytes out, seconds\n"
    "  --check-spelling       list INPUT's words that are in neither english.dic nor\n"
    "                         user.dic of the data folder, one \"LINE:COLUMN: WORD\" each\n"
    "  --suggest              with --check-spelling: add \" -> \" and the suggested corrections\n"
    "  --check KIND           run a check on INPUT (quotes, scannos, hyphens, encoding or\n"
    "                         spelling) and list its findings, one\n"
    "                         \"LINE<TAB>COLUMN<TAB>KIND<TAB>MESSAGE<TAB>CONTEXT\" each\n"
    "  --list                 list the runnable commands\n"
    "  -q                     no progress display\n"
    "  --help, --version\n"
    "\n"
    "Extensions: {NAMED}, anything else\n"
    "plain text.\n"
    "INPUT '-' reads standard input (plain text unless --from says otherwise); OUTPUT\n"
    "'-' writes to standard output (plain text unless --to says otherwise). Exit\n"
    "status: 0 success, 1 a file could not be read or written or a command failed,\n"
    "2 usage error, 130 Ctrl+C stopped a script.\n";

// kUsage with the registry's formats: the --from/--to words, every
// extension, and what each extension other than plain text's names.
std::string UsageText() {
    // The {EXTENSIONS} text is every extension of every registered format, separated by spaces.
    // The {NAMED} text gives one entry per format that is not plain text, joined by ", ". Inside
    // an entry, extensions are joined by ", " except the last pair, which gets " and ", and the
    // format's name follows. For example, extensions x, y, z give ", " before y and " and " before
    // z, so the entry reads "x, y and z NAME".
    std::string extensions, named;
    for (const FormatDef* f : Formats()) {
        for (std::string_view ext : f->extensions) {
            if (!extensions.empty()) extensions += ' ';
            extensions += ext;
        }
        // Plain text and formats without extensions still add to {EXTENSIONS} but get no {NAMED}
        // entry, because the usage text ends that list with "anything else plain text".
        if (f->id == FileFormat::Text || f->extensions.empty()) continue;
        if (!named.empty()) named += ", ";
        for (std::size_t i = 0; i < f->extensions.size(); ++i) {
            if (i > 0) named += i + 1 == f->extensions.size() ? " and " : ", ";
            named += f->extensions[i];
        }
        named += ' ';
        named += f->name;
    }
    std::string usage(kUsage);
    const std::pair<std::string_view, std::string> fields[] = {
        {"{WORDS}", FormatWords()}, {"{EXTENSIONS}", extensions}, {"{NAMED}", named}};
    // Each placeholder is replaced at every place it occurs. The search starts again from the
    // beginning of the text after each replacement.
    for (const auto& [field, value] : fields)
        for (std::size_t at; (at = usage.find(field)) != std::string::npos;)
            usage.replace(at, field.size(), value);
    return usage;
}

constexpr int kFailed = 1;
constexpr int kUsageError = 2;
constexpr int kInterrupted = 130;  // as a shell reports a program ended by Ctrl+C

// Everything ParseArguments gathers from the command line. `plan` carries the steps, the selection
// and the data folder, and Main later fills in its settings and script. `files` holds the
// positional arguments: INPUT then OUTPUT, or every INPUT with --out-dir.
struct Options {
    std::optional<FileFormat> from, to;
    ReadEncoding fromEncoding = ReadEncoding::Detect;
    std::optional<Encoding> toEncoding;  // none: the input's
    std::optional<LineEnd> lineEnd;      // none: the input's
    BatchPlan plan;
    std::string outDir;
    std::string reportFile;  // --report
    bool quiet = false;
    bool dryRun = false, recursive = false;
    unsigned jobs = 0;  // 0: the number of cores
    std::string summary;
    bool dropNul = false;
    std::optional<std::string> title, author, language;  // an EPUB output's details
    std::string coverFile;
    bool checkSpelling = false, suggest = false;
    const CheckDef* check = nullptr;  // --check KIND
    std::vector<std::string> files;
};

// The captions of the text commands, in table order and in plain form. Both --list and the hints
// of NearCaptions use this list.
std::vector<std::string> RunnableCaptions() {
    std::vector<std::string> out;
    for (const CommandDef& c : CommandTable())
        if (c.IsTextCommand()) out.push_back(PlainCaption(c.caption));
    return out;
}

// Upper case, letters and digits only: "join-lines" and "JoinLines" meet.
std::string Squashed(std::string_view s) {
    std::string out;
    // Each byte goes to isalnum as an unsigned char, because isalnum needs a non-negative value
    // for bytes above 127.
    for (unsigned char c : UpperCaseAnsi(s))
        if (std::isalnum(c)) out += static_cast<char>(c);
    return out;
}

// Levenshtein distance kept in a single row of b.size()+1 cells. Before row[j] is overwritten,
// `diagonal` holds the previous row's value at j-1. For example, "JOINLINE" against "JOINLINES"
// gives 1, and "CAT" against "CUT" gives 1.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            // A cell takes the smallest of three costs: the cell above plus one (a deletion), the
            // cell to the left plus one (an insertion), or the diagonal plus 0 on a match and 1 on
            // a substitution.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The runnable captions near `asked`: sharing a word of three letters or
// more with it, or spelt within a third of its letters; all of them when
// none is near.
std::string NearCaptions(std::string_view asked) {
    // The asked text is split at each space and every piece is squashed. Pieces shorter than three
    // characters are dropped, and so are the empty pieces that two spaces in a row produce.
    std::vector<std::string> words;
    for (std::string_view rest = asked; !rest.empty();) {
        auto space = rest.find(' ');
        std::string word = Squashed(rest.substr(0, space));
        if (word.size() >= 3) words.push_back(word);
        // When no space is left, the rest is emptied and the loop ends.
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    const std::string squashedAsked = Squashed(asked);
    const std::vector<std::string> all = RunnableCaptions();
    std::vector<std::string> near;
    for (const auto& caption : all) {
        const std::string squashed = Squashed(caption);
        // The allowed distance is a third of the caption's squashed length, rounded down and never
        // below 1. For example, the 9-letter "JOINLINES" accepts up to 3 edits, so a request for
        // "join lnes" (squashed "JOINLNES", 1 edit) is near.
        bool close = EditDistance(squashed, squashedAsked) <= std::max<std::size_t>(1, squashed.size() / 3);
        // Alternatively, a caption is near when one of the asked words of three letters or more
        // appears inside it. For example, "join" becomes "JOIN", which is found in "JOINLINES".
        for (const auto& w : words) close = close || squashed.find(w) != std::string::npos;
        if (close) near.push_back(caption);
    }
    if (near.empty()) near = all;
    std::string out;
    // Each caption goes on its own line, indented by two spaces, so the list follows the colon
    // that ends the error message.
    for (const auto& c : near) out += "\n  " + c;
    return out;
}

// Resolves a --run caption to a text command. Anything else throws a usage error with a hint. The
// two commands named below are pointed at their batch equivalents. Other known commands are said
// to need the window and get the near runnable captions. An unknown caption gets the near
// captions.
const CommandDef& RunnableCommand(const std::string& caption) {
    const CommandDef* c = FindCommandByCaption(caption);
    if (c && c->IsTextCommand()) return *c;
    if (c && std::string_view(c->name) == "Action8")
        throw EBatchUsage("'" + caption +
                          "' needs its dialog; --check-spelling INPUT lists the unlisted words");
    if (c && std::string_view(c->name) == "Action25")
        throw EBatchUsage("'" + caption +
                          "' needs its dialog; its Replace All runs as --replace-all FIND REPLACE");
    if (c)
        throw EBatchUsage("'" + caption +
                          "' needs the editor's window (a dialog, the clipboard or the view) and does not "
                          "run here; runnable commands:" +
                          NearCaptions(caption));
    throw EBatchUsage("no command has the caption '" + caption + "'; near ones:" + NearCaptions(caption));
}

// A decimal position or length; nullopt for anything else.
std::optional<std::size_t> ParsePosition(std::string_view text) {
    // from_chars into an unsigned value rejects a sign, leading spaces and values that overflow
    // std::size_t. The end check rejects trailing characters. For example, "007" gives 7, while
    // "12x", "-1" and "" give nullopt.
    std::size_t value = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || err != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The text is split at its first colon. "10:5" gives {10, 5}. "10", "10:", ":5" and "1:2:3" all
// throw, the last because "2:3" is not a number.
std::pair<std::size_t, std::size_t> ParseSelection(const std::string& value) {
    auto colon = value.find(':');
    std::optional<std::size_t> start, length;
    if (colon != std::string::npos) {
        start = ParsePosition(std::string_view(value).substr(0, colon));
        length = ParsePosition(std::string_view(value).substr(colon + 1));
    }
    if (!start || !length)
        throw EBatchUsage("--select takes START:LENGTH, two whole numbers, not '" + value + "'");
    return {*start, *length};
}

bool IsFolder(const std::string& path) {
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// A command-line text as the document's UTF-8.
std::string ArgumentText(const char* arg) {
    return Utf8OrCp1252(arg);
}

// Returns nullopt after --help, --version or --list, which print and end.
std::optional<Options> ParseArguments(int argc, char** argv) {
    Options o;
    // Takes the next argument as the option's value, even when it begins with '-', and moves i
    // past it. When no argument is left, it throws a usage error naming the option.
    auto need = [&](int& i, const char* what) -> std::string {
        if (i + 1 >= argc) throw EBatchUsage(std::string(argv[i]) + " needs " + what);
        return argv[++i];
    };
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // "-", an empty argument and anything not starting with '-' are files, and after "--"
        // every argument is a file. Files keep their order, so files[0] is INPUT.
        if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
            o.files.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            // The informational options print and return nullopt at once, so options after them
            // are never checked. Main then ends with 0.
            std::fputs(UsageText().c_str(), stdout);
            return std::nullopt;
        } else if (a == "--version") {
            std::printf("varnel-batch %s\n", VARNEL_VERSION);
            return std::nullopt;
        } else if (a == "--list") {
            for (const auto& c : RunnableCaptions()) std::printf("%s\n", c.c_str());
            return std::nullopt;
        } else if (a == "--from" || a == "--to") {
            const std::string f = need(i, ("a format: " + FormatWords()).c_str());
            auto format = ParseBookFormat(f);
            if (!format) throw EBatchUsage(a + " takes " + FormatWords() + ", not '" + f + "'");
            (a == "--from" ? o.from : o.to) = format;
        } else if (a == "--title") {
            o.title = need(i, "the book's title");
        } else if (a == "--author") {
            o.author = need(i, "the book's author");
        } else if (a == "--language") {
            o.language = need(i, "a language tag such as en or fr");
        } else if (a == "--cover") {
            o.coverFile = need(i, "a JPEG or PNG picture");
        } else if (a == "--from-encoding") {
            const std::string e = need(i, "an encoding: auto, utf-8 or cp1252");
            if (SameTextAnsi(e, "auto"))
                o.fromEncoding = ReadEncoding::Detect;
            else if (SameTextAnsi(e, "utf-8"))
                o.fromEncoding = ReadEncoding::Utf8;
            else if (SameTextAnsi(e, "cp1252"))
                o.fromEncoding = ReadEncoding::Windows1252;
            else
                throw EBatchUsage("--from-encoding takes auto, utf-8 or cp1252, not '" + e + "'");
        } else if (a == "--to-encoding") {
            const std::string e = need(i, "an encoding: same, utf-8, utf-16le, utf-16be or cp1252");
            // "same" resets to the input's encoding. Like the other value options, a later
            // occurrence replaces an earlier one.
            if (SameTextAnsi(e, "same"))
                o.toEncoding.reset();
            else if (SameTextAnsi(e, "utf-8"))
                o.toEncoding = Encoding::Utf8;
            else if (SameTextAnsi(e, "utf-16le"))
                o.toEncoding = Encoding::Utf16LE;
            else if (SameTextAnsi(e, "utf-16be"))
                o.toEncoding = Encoding::Utf16BE;
            else if (SameTextAnsi(e, "cp1252"))
                o.toEncoding = Encoding::Windows1252;
            else
                throw EBatchUsage("--to-encoding takes same, utf-8, utf-16le, utf-16be or cp1252, not '" + e +
                                  "'");
        } else if (a == "--line-ends") {
            const std::string e = need(i, "a line-end style: same, crlf, lf or cr");
            if (SameTextAnsi(e, "same"))
                o.lineEnd.reset();
            else if (SameTextAnsi(e, "crlf"))
                o.lineEnd = LineEnd::CrLf;
            else if (SameTextAnsi(e, "lf"))
                o.lineEnd = LineEnd::Lf;
            else if (SameTextAnsi(e, "cr"))
                o.lineEnd = LineEnd::Cr;
            else
                throw EBatchUsage("--line-ends takes same, crlf, lf or cr, not '" + e + "'");
        } else if (a == "--run") {
            BatchStep s;
            // The caption is resolved right away, so an unknown or non-runnable command fails as a
            // usage error before any book is read.
            s.command = &RunnableCommand(need(i, "a command's caption"));
            o.plan.steps.push_back(std::move(s));
        } else if (a == "--recipe") {
            const std::string file = need(i, "a recipe file");
            try {
                // Only the recipe's enabled steps are appended, in the recipe's order, after the
                // steps given so far. A recipe that adds none is a usage error.
                std::size_t before = o.plan.steps.size();
                for (BatchStep& s : ReadRecipeFile(file))
                    if (s.enabled) o.plan.steps.push_back(std::move(s));
                if (o.plan.steps.size() == before) throw EBatchUsage(file + ": the recipe has no steps");
            } catch (const EBatchUsage&) {
                // A usage error, including the one for an empty recipe thrown just above, passes
                // out unchanged. Any other Error, such as an unreadable recipe, becomes a usage
                // error carrying its reason, so the program ends with status 2.
                throw;
            } catch (const Error& e) {
                throw EBatchUsage(MessageWithReason(e));
            }
        } else if (a == "--dry-run") {
            o.dryRun = true;
        } else if (a == "-r") {
            o.recursive = true;
        } else if (a == "--jobs") {
            const std::string n = need(i, "a number of books");
            auto jobs = ParsePosition(n);
            // Zero is rejected, so o.jobs == 0 can only mean that --jobs was not given. Main later
            // replaces it with the number of cores.
            if (!jobs || *jobs < 1 || *jobs > 1024)
                throw EBatchUsage("--jobs takes a number from 1 to 1024, not '" + n + "'");
            o.jobs = static_cast<unsigned>(*jobs);
        } else if (a == "--summary") {
            o.summary = need(i, "a file");
        } else if (a == "--replace-all") {
            // FIND and REPLACE are taken as they are, options or not ("-^p").
            if (i + 2 >= argc) throw EBatchUsage("--replace-all needs FIND and REPLACE");
            BatchStep s;
            s.kind = BatchStep::Kind::ReplaceAll;
            // UTF-8, as the terminal gives them; bytes that are no UTF-8 are
            // taken as Windows-1252.
            s.find = ArgumentText(argv[++i]);
            s.replace = ArgumentText(argv[++i]);
            // --match-case counts only as the very next argument. Anywhere else it reaches the
            // branch that rejects it.
            if (i + 1 < argc && std::strcmp(argv[i + 1], "--match-case") == 0) {
                s.matchCase = true;
                ++i;
            }
            o.plan.steps.push_back(std::move(s));
        } else if (a == "--replace-regex") {
            if (i + 2 >= argc) throw EBatchUsage("--replace-regex needs PATTERN and REPLACEMENT");
            BatchStep s;
            s.kind = BatchStep::Kind::ReplaceRegex;
            s.find = argv[++i];
            s.replace = argv[++i];
            try {
                // The pattern is compiled while the arguments are parsed, so a syntax error ends
                // the run with status 2 before any book. The message says whether PATTERN or
                // REPLACEMENT was at fault.
                s.regex = std::make_shared<const RegexReplacer>(s.find, s.replace);
            } catch (const ERegexSyntax& e) {
                const bool inPattern = e.Where() == ERegexSyntax::In::Pattern;
                throw EBatchUsage("--replace-regex " +
                                  std::string(inPattern ? "PATTERN \"" + s.find + "\""
                                                        : "REPLACEMENT \"" + s.replace + "\"") +
                                  ": " + e.what());
            }
            o.plan.steps.push_back(std::move(s));
        } else if (a == "--match-case") {
            throw EBatchUsage("--match-case goes right after --replace-all FIND REPLACE");
        } else if (a == "--report") {
            o.reportFile = need(i, "a file");
        } else if (a == "--select") {
            // A later --select replaces an earlier one.
            o.plan.select = ParseSelection(need(i, "START:LENGTH"));
        } else if (a == "--data") {
            o.plan.dataDir = need(i, "a folder");
            // The folder must already exist when the arguments are parsed. A trailing '/' is added
            // later in Main.
            if (!IsFolder(o.plan.dataDir)) throw EBatchUsage("--data " + o.plan.dataDir + ": no such folder");
        } else if (a == "--out-dir") {
            o.outDir = need(i, "a folder");
            if (!IsFolder(o.outDir)) throw EBatchUsage("--out-dir " + o.outDir + ": no such folder");
        } else if (a == "--check-spelling") {
            o.checkSpelling = true;
        } else if (a == "--check") {
            const std::string kind = need(i, ("a check: " + CheckKinds()).c_str());
            o.check = FindCheck(kind);
            if (!o.check) throw EBatchUsage("--check takes " + CheckKinds() + ", not '" + kind + "'");
        } else if (a == "--suggest") {
            o.suggest = true;
        } else if (a == "-q") {
            o.quiet = true;
        } else if (a == "--drop-nul") {
            o.dropNul = true;
        } else {
            throw EBatchUsage("unknown option '" + a + "'");
        }
    }
    // Each combination check below runs only after the whole command line has been read, so the
    // order of the options does not matter.
    if (o.suggest && !o.checkSpelling) throw EBatchUsage("--suggest goes with --check-spelling");
    if (o.check) {
        if (o.checkSpelling || o.suggest || !o.plan.steps.empty() || o.plan.select || o.to ||
            !o.outDir.empty() || o.dryRun || o.recursive || o.jobs || !o.summary.empty() ||
            !o.reportFile.empty())
            throw EBatchUsage("--check takes only --from, --from-encoding, --data and -q");
        // --check needs exactly one file, which becomes files[0] for RunCheck.
        if (o.files.size() != 1) throw EBatchUsage("--check takes one INPUT");
        return o;
    }
    if (o.checkSpelling) {
        if (!o.plan.steps.empty() || o.plan.select || o.to || !o.outDir.empty())
            throw EBatchUsage("--check-spelling takes only --from, --data, -q, --drop-nul and --suggest");
        if (o.files.size() != 1) throw EBatchUsage("--check-spelling takes one INPUT");
        return o;
    }
    if (!o.reportFile.empty() && !o.outDir.empty())
        throw EBatchUsage("--report takes one INPUT, not --out-dir");
    if (o.outDir.empty()) {
        if (o.recursive || o.jobs || !o.summary.empty())
            throw EBatchUsage("-r, --jobs and --summary go with --out-dir");
        // A dry run with a single file uses that file as OUTPUT too. For example, "--dry-run
        // book.txt" shows how book.txt itself would be rewritten.
        if (o.dryRun && o.files.size() == 1) o.files.push_back(o.files[0]);
        if (o.files.size() != 2)
            throw EBatchUsage("give INPUT and OUTPUT, or --out-dir DIR --to FORMAT INPUT...");
    } else {
        // In many-books mode --to is required. Each output's format therefore comes from it, not
        // from a name.
        if (!o.to) throw EBatchUsage("--out-dir needs --to FORMAT");
        if (o.files.empty()) throw EBatchUsage("--out-dir needs at least one INPUT");
        for (const auto& f : o.files)
            if (f == "-") throw EBatchUsage("--out-dir takes files, not standard input");
    }
    // files[0] is the first INPUT in both modes. The output name is checked for PalmDoc only
    // without --out-dir, because with --out-dir o.to is already set and covers the output.
    if (o.dryRun) {
        if (o.files[0] == "-") throw EBatchUsage("--dry-run reads INPUT from a file, not standard input");
        const bool palmDoc =
            o.from == FileFormat::PalmDoc || o.to == FileFormat::PalmDoc ||
            (!o.from && BookFormatOfName(o.files[0]) == FileFormat::PalmDoc) ||
            (!o.to && o.outDir.empty() && BookFormatOfName(o.files[1]) == FileFormat::PalmDoc);
        if (palmDoc) throw EBatchUsage("--dry-run shows a text diff and does not take PalmDoc books");
    }
    return o;
}

// The progress display on standard error: the file, the state word and a
// bar with the figure the editor would show. Drawn only when wanted (a
// terminal, no -q), redrawn only when it changes, and wiped when the work
// goes back to "Idle".
class ConsoleStatus final : public StatusView {
public:
    // `show` is decided by the caller: a terminal on standard error and no -q. When it is false,
    // nothing is ever written.
    ConsoleStatus(bool show, std::string file) : show_(show), file_(std::move(file)) {}
    ~ConsoleStatus() override { Wipe(); }
    // Panel 1 carries the state word and panel 2 the percentage. Other panels change nothing, and
    // their Draw sees an unchanged line and writes nothing.
    void SetPanel(int panel, const std::string& text) override {
        if (panel == 1) {
            state_ = text == "Idle" ? "" : text;
            percent_ = -1;  // a new operation starts without a figure
        } else if (panel == 2) {
            // atoi gives 0 for text that is not a number.
            percent_ = std::atoi(text.c_str());
        }
        Draw();
    }
    void SetDocTypeMark(DocType) override {}
    void SetCaption(const std::string&) override {}

private:
    void Draw() {
        if (!show_) return;
        if (state_.empty()) return Wipe();
        std::string line = file_ + ": " + state_;
        if (percent_ >= 0) {
            constexpr int kWidth = 30;
            // The bar is 30 cells wide. For example, 45% gives 45*30/100 = 13 '#' and 17 spaces,
            // followed by "45%". The figure is shown as given, but the bar is limited to the range
            // 0–100.
            const int filled = std::clamp(percent_, 0, 100) * kWidth / 100;
            line += " [" + std::string(static_cast<std::size_t>(filled), '#') +
                    std::string(static_cast<std::size_t>(kWidth - filled), ' ') + "] " +
                    std::to_string(percent_) + "%";
        }
        if (line == drawn_) return;
        // "\r" returns to the start of the line and "\033[K" clears to its end, so each new line
        // overwrites the previous one in place.
        std::fprintf(stderr, "\r\033[K%s", line.c_str());
        std::fflush(stderr);
        drawn_ = line;
    }
    void Wipe() {
        // Only a line that was drawn is wiped. Because the destructor wipes too, an error message
        // printed after an exception starts on a clean line.
        if (drawn_.empty()) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn_.clear();
    }

    bool show_;
    std::string file_, state_, drawn_;
    int percent_ = -1;
};

std::uint64_t FileSize(const std::string& path) {
    struct stat info {};
    // Gives 0 for standard input and for any path stat cannot read. A book read from "-" or
    // written to "-" therefore reports 0 bytes.
    return path != "-" && ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// One book: read, steps, write. Nothing is written unless every step before
// the write succeeded. A dry run writes nothing: the result's `out` holds
// the diff from the input's bytes to the bytes the output would get, `err`
// what each step changed. One of many books (`many`) shows no progress of
// its own and makes the output's folders as needed.
BookResult ConvertBook(const Options& o, const std::string& input, const std::string& output, FileFormat from,
                       FileFormat to, bool many) {
    // Called once per book, in the main process for a single book, or through `convert` for each
    // book of many. Any exception goes to the caller, which turns it into a failed result. Nothing
    // is written in that case.
    BookResult result;
    MemoryEditor editor;
    // A book among many never draws its own progress, because RunManyBooks draws one progress line
    // for the whole run.
    ConsoleStatus status(!many && !o.quiet && isatty(STDERR_FILENO), input);
    Document doc(editor, status);
    FileEncoding encoding;
    EpubInfo epub;
    {
        StateScope state(doc, "Loading", false);
        // The braces end the "Loading" state before the metadata is set and the steps run.
        bool editorText = false;
        std::string text = LoadBook(input, from, o.fromEncoding, &encoding, o.dropNul, &epub, &editorText);
        if (editorText)
            editor.AdoptEditorText(std::move(text));  // one look at a book's line ends, the loader's
        else
            editor.AdoptText(std::move(text));
    }
    // Each option given replaces the detail LoadBook found, and the others keep the loaded values.
    // A cover file that cannot be read throws, and the book fails.
    if (o.title) epub.details.title = *o.title;
    if (o.author) epub.details.author = *o.author;
    if (o.language) epub.details.language = *o.language;
    if (!o.coverFile.empty()) epub.cover = CoverFromBytes(ReadFileBytes(o.coverFile));
    // The HTML flag stays set if the loader set it, and is also set for HTML input. The RTF flag
    // follows the input format alone.
    epub.html = epub.html || from == FileFormat::Html;
    epub.rtf = from == FileFormat::Rtf;
    SetEpubMarkup(epub, o.plan.settings);
    result.bytesIn = FileSize(input);
    // --to-encoding other than "same": a UTF-8 input's byte-order mark stays
    // only in UTF-8; UTF-16 always has one.
    if (o.toEncoding) {
        // For example, a UTF-8 input with a byte-order mark written as cp1252 loses the mark,
        // while the same input written as UTF-16LE always gets one.
        encoding.byteOrderMark = (encoding.byteOrderMark && *o.toEncoding == Encoding::Utf8) ||
                                 *o.toEncoding == Encoding::Utf16LE || *o.toEncoding == Encoding::Utf16BE;
        encoding.encoding = *o.toEncoding;
    }
    if (o.lineEnd) encoding.lineEnd = *o.lineEnd;
    ActionReport report;
    // The plan is copied so that the dry-run counting and the report pointer belong to this book
    // only, and `o` can stay const.
    BatchPlan plan = o.plan;
    plan.countSteps = o.dryRun;
    plan.report = o.reportFile.empty() ? nullptr : &report;
    // Step counts come back only in a dry run. Each becomes one "INPUT: ..." line of the result's
    // `err`.
    for (const StepCount& count : RunSteps(doc, plan)) result.err += input + ": " + count.Text() + "\n";
    // The report is written before the book, so a run that fails to save
    // still tells what the commands did.
    if (!o.reportFile.empty() && !o.dryRun) WriteFileAtomic(o.reportFile, ReportTsv(report));
    // The bytes the output would get are built in memory and compared with the input's bytes as
    // read from disk. The function returns before "Saving", so not even the output's folders are
    // made.
    if (o.dryRun) {
        StateScope state(doc, "Comparing", false);
        const std::string after =
            SavedBookBytes(output, to, editor.TextView(), o.plan.dataDir, encoding, &epub);
        result.bytesOut = after.size();
        result.out = UnifiedDiff(ReadFileBytes(input), after, input, output);
        return result;
    }
    StateScope state(doc, "Saving", false);
    if (many) {
        std::error_code ignored;  // a folder that cannot be made fails the write, with its reason
        std::filesystem::create_directories(std::filesystem::path(output).parent_path(), ignored);
    }
    // Characters the output's form cannot hold are written as references:
    // standard error says how many and which.
    Unrepresented lost;
    // SaveBook reports its progress as percentages to the document, which passes them to the
    // status line while "Saving" is shown.
    SaveBook(
        output, to, editor.TextView(), o.plan.dataDir, [&doc](int percent) { doc.ShowProgress(percent); },
        encoding, input, &lost, &epub, editor.HoldsEditorText());
    // With -q the count of unrepresented characters is dropped. The reference form comes from the
    // output format, and HTML style is used when the format names none.
    if (lost.count > 0 && !o.quiet)
        result.err +=
            output + ": " +
            lost.Message(ReferenceForm(FormatOf(to).holds.references.value_or(ReferenceStyle::Html))) + "\n";
    // The size is measured on disk after the save.
    result.bytesOut = FileSize(output);
    return result;
}

// Ctrl+C while a letter-case command runs its script: the script stops at
// its next instruction (a pcall cannot catch the stop), the book is not
// written and the run ends. A second Ctrl+C ends the program at once.
volatile sig_atomic_t interrupted = 0;

// The first Ctrl+C only sets the flag, which the script host polls and RunManyBooks reads. The
// second restores the default action and raises SIGINT again, which ends the process before the
// flag is set once more.
void OnInterrupt(int) {
    if (interrupted) {
        signal(SIGINT, SIG_DFL);
        raise(SIGINT);
    }
    interrupted = 1;
}

// funcs.scp from the data folder, when a step needs it: its lines joined,
// compiled and begun. A missing file or a script that does not compile is
// reported by the step that calls it.
std::unique_ptr<TScriptHost> LoadScript(const std::string& dataDir) {
    // Returned even when funcs.scp cannot be read or started, so Main can still ask Available()
    // and Problem() about it.
    auto host = std::make_unique<TScriptHost>();
    // Set before the program begins, so Ctrl+C stops its main chunk too.
    host->patience = std::chrono::milliseconds(0);
    // The stop request polls only the flag and ignores the time it is given.
    host->askStop = [](std::chrono::milliseconds) { return interrupted != 0; };
    try {
        // dataDir already ends with '/' (Main adds it), so plain concatenation names the file
        // inside the folder.
        host->Start(Relined(ReadFileBytes(dataDir + "funcs.scp")));
    } catch (const Error& e) {
        host->SetUnavailable(e.what());
    }
    return host;
}

// --check-spelling: one "LINE:COLUMN: WORD" line per unlisted word of the
// book, in text order, with " -> " and the corrections after --suggest.
// Throws Error(kNoDictionary) when english.dic is missing or empty.
void CheckSpelling(const Options& o, const std::string& input, FileFormat from) {
    // The main dictionary is loaded first and checked for emptiness before the user dictionary is
    // added. Only the main dictionary's emptiness gives kNoDictionary.
    TkivSpeller speller;
    speller.LoadMainDictionary(o.plan.dataDir + "english.dic");
    if (speller.MainDictionary.empty()) throw Error(kNoDictionary);
    speller.LoadUserDictionary(o.plan.dataDir + "user.dic");
    SpellSuggester suggester;

    MemoryEditor editor;
    ConsoleStatus status(!o.quiet && isatty(STDERR_FILENO), input);
    Document doc(editor, status);
    {
        StateScope state(doc, "Loading", false);
        // This read always detects the encoding itself and reports none back.
        editor.AdoptText(LoadBook(input, from, ReadEncoding::Detect, nullptr, o.dropNul));
    }
    StateScope state(doc, "Checking", false);
    std::string out;
    for (const TkivSpeller::Unlisted& u : speller.UnlistedWords(editor.Text())) {
        out += std::to_string(u.line) + ':' + std::to_string(u.column) + ": " + u.word;
        if (o.suggest) {
            std::string list;
            // Suggestions are joined by ", ". A word with no suggestions still gets " -> " with
            // nothing after it.
            for (const std::string& s : suggester.Suggest(u.word)) list += (list.empty() ? "" : ", ") + s;
            out += " -> " + list;
        }
        out += '\n';
    }
    // All lines are written at once. A short write or a failed flush throws EWriteError, which
    // Main reports against the input.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        throw EWriteError("Unable to write to standard output");
}

// --check KIND: one "LINE<TAB>COLUMN<TAB>KIND<TAB>MESSAGE<TAB>CONTEXT" line
// per finding, in text order; the check's notes go to standard error.
void RunCheck(const Options& o, const std::string& input, FileFormat from) {
    MemoryEditor editor;
    ConsoleStatus status(!o.quiet && isatty(STDERR_FILENO), input);
    Document doc(editor, status);
    {
        StateScope state(doc, "Loading", false);
        editor.AdoptText(LoadBook(input, from, o.fromEncoding));
    }
    StateScope state(doc, "Checking", false);
    const std::string_view text = editor.TextView();
    // The check sees the loaded text and the data folder, and returns findings and notes.
    CheckResult result = o.check->run({text, o.plan.dataDir});
    for (const std::string& note : result.notes)
        std::fprintf(stderr, "varnel-batch: %s: %s\n", input.c_str(), note.c_str());
    std::string out;
    // LocateFindings gives each finding its line and column in the text.
    for (const LocatedFinding& f : LocateFindings(text, std::move(result.findings))) {
        out += FormatFinding(f, o.check->kind);
        out += '\n';
        // Lines are written to standard output in pieces of about 1 MiB (1 << 20 = 1,048,576
        // bytes), so a check with a great many findings does not hold them all in memory.
        if (out.size() >= (1u << 20)) {
            if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
                throw EWriteError("Unable to write to standard output");
            out.clear();
        }
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        throw EWriteError("Unable to write to standard output");
}

std::string ExecutableFolder() {
    char buf[4096];
    // readlink does not end the path with a NUL, so the returned length n marks its end. A failure
    // gives "./", the current folder.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    return FolderOf(std::string_view(buf, static_cast<std::size_t>(n)));
}

// With an empty file name only the reason is printed, as for messages about the data folder or
// standard output.
void Report(const std::string& file, const std::string& reason) {
    if (file.empty())
        std::fprintf(stderr, "varnel-batch: %s\n", reason.c_str());
    else
        std::fprintf(stderr, "varnel-batch: %s: %s\n", file.c_str(), reason.c_str());
}

int Main(int argc, char** argv) {
    Options o;
    try {
        std::optional<Options> parsed = ParseArguments(argc, argv);
        // After --help, --version or --list the status is 0, unless flushing standard output fails
        // (a closed pipe, a full disk), which gives 1.
        if (!parsed) return std::fflush(stdout) == 0 ? 0 : kFailed;
        o = std::move(*parsed);
    } catch (const EBatchUsage& e) {
        std::fprintf(stderr, "varnel-batch: %s\nTry 'varnel-batch --help'.\n", e.what());
        return kUsageError;
    }
    if (o.plan.dataDir.empty()) o.plan.dataDir = ExecutableFolder();
    // Every later data path is this folder plus a file name, so the folder must end with '/'.
    if (o.plan.dataDir.back() != '/') o.plan.dataDir += '/';
    ReadSettings(o.plan.settings, o.plan.dataDir);
    std::unique_ptr<TScriptHost> script;
    // The Ctrl+C handler and the script are set up only when some step's command runs a script
    // function. Without one, Ctrl+C keeps its default action and ends the program at once.
    if (std::any_of(o.plan.steps.begin(), o.plan.steps.end(),
                    [](const BatchStep& s) { return s.command && s.command->scriptFunction; })) {
        // The value-initialized sigaction has no flags and an empty mask, so only the handler
        // changes.
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigaction(SIGINT, &action, nullptr);
        script = LoadScript(o.plan.dataDir);
        o.plan.script = script.get();
        // Ctrl+C while the program's main chunk ran: the run ends before any
        // book, and says why.
        if (interrupted) {
            // When funcs.scp could not be started, its path and problem are reported. Otherwise
            // the run says it was stopped by the user, without a file name.
            Report(script->Available() ? std::string() : o.plan.dataDir + "funcs.scp",
                   script->Available() ? "Stopped by the user" : script->Problem());
            return kInterrupted;
        }
    }

    if (o.check) {
        const std::string& input = o.files[0];
        try {
            // The format comes from --from if given, otherwise standard input is plain text and
            // any other input is judged by its name.
            RunCheck(o, input, o.from.value_or(input == "-" ? FileFormat::Text : BookFormatOfName(input)));
            return 0;
        } catch (const std::bad_alloc&) {
            Report(input, "Out of memory");
        } catch (const std::exception& e) {
            // A missing dictionary concerns the data folder, not the book, so it is reported
            // without the input's name. The error is recognised by comparing its message text with
            // kNoDictionary.
            Report(e.what() == std::string(kNoDictionary) ? std::string() : input, MessageWithReason(e));
        }
        return kFailed;
    }
    if (o.checkSpelling) {
        const std::string& input = o.files[0];
        try {
            CheckSpelling(o, input, o.from.value_or(BookFormatOfName(input)));
            return 0;
        } catch (const std::bad_alloc&) {
            Report(input, "Out of memory");
        } catch (const std::exception& e) {
            Report(e.what() == std::string(kNoDictionary) ? std::string() : input, e.what());
        }
        return kFailed;
    }

    // INPUT and OUTPUT follow the same rule: the explicit option, otherwise plain text for "-",
    // otherwise the name's extension.
    auto formats = [&](const std::string& input, const std::string& output) {
        return std::pair{o.from.value_or(input == "-" ? FileFormat::Text : BookFormatOfName(input)),
                         o.to.value_or(output == "-" ? FileFormat::Text : BookFormatOfName(output))};
    };
    // Every exception becomes a status and a reason: 2 for a usage error, 1 for anything else. A
    // book's failure therefore never escapes into RunManyBooks, and the many-books run goes on
    // with the next book.
    auto convert = [&](const std::string& input, const std::string& output, bool many) {
        const auto [from, to] = formats(input, output);
        BookResult r;
        try {
            r = ConvertBook(o, input, output, from, to, many);
        } catch (const EBatchUsage& e) {
            r.status = kUsageError;
            r.reason = e.what();
        } catch (const std::bad_alloc&) {
            r.status = kFailed;
            r.reason = "Out of memory";
        } catch (const std::exception& e) {
            r.status = kFailed;
            r.reason = MessageWithReason(e);
        }
        return r;
    };
    if (o.outDir.empty()) {
        // The steps' messages go to standard error before the diff goes to standard output. A
        // failure to write standard output outranks the book's own status.
        const BookResult r = convert(o.files[0], o.files[1], false);
        std::fwrite(r.err.data(), 1, r.err.size(), stderr);
        if (std::fwrite(r.out.data(), 1, r.out.size(), stdout) != r.out.size() || std::fflush(stdout) != 0) {
            Report("", "Unable to write to standard output");
            return kFailed;
        }
        // The book's failure is reported after its messages and diff. A Ctrl+C during the run ends
        // with 130 whatever the book's status was.
        if (r.status != 0) Report(o.files[0], r.reason);
        if (interrupted) return kInterrupted;
        return r.status;
    }

    std::vector<std::string> notes;
    // The fields follow BookListRequest's order. Refused books stay in the list, and RunManyBooks
    // reports them. The notes are printed before any book runs.
    const std::vector<BookJob> books = ListBooks({o.files, o.recursive, o.outDir, o.to}, notes);
    for (const std::string& note : notes) Report("", note);
    ManyBooksOptions many;
    // hardware_concurrency may return 0 when the number of cores is unknown, so at least one job
    // runs.
    many.jobs = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    // One progress line for the whole run, shown only on a terminal and without -q.
    many.progress = !o.quiet && isatty(STDERR_FILENO);
    many.summary = o.summary;
    many.interrupted = &interrupted;
    // The script engine keeps its globals from call to call: with a script
    // each book starts from the engine as the program began it.
    many.processPerBook = script != nullptr;
    // A dry run writes no outputs, so there is nothing to sync at the end.
    many.writesOutputs = !o.dryRun;
    // Both streams are flushed before RunManyBooks forks its workers, so text still in a buffer is
    // not printed once more by each child.
    std::fflush(stdout);
    std::fflush(stderr);
    int status = RunManyBooks(books, many,
                              [&](const BookJob& book) { return convert(book.input, book.output, true); });
    return status;
}

}  // namespace
}  // namespace varnel

// KeepLargeBuffers runs before any argument is read. Main returns the process's exit status.
int main(int argc, char** argv) {
    varnel::KeepLargeBuffers();
    try {
        return varnel::Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "varnel-batch: %s\n", e.what());
        return varnel::kFailed;
    }
}
