// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// varnel-batch: the editor's text commands on files, from the command line.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Version.h"
#include "cleanup/ReplaceAll.h"
#include "core/CommandTable.h"
#include "core/Errors.h"
#include "core/FileIO.h"
#include "core/MemoryEditor.h"
#include "formats/DocFile.h"
#include "formats/OpenSave.h"
#include "formats/PalmDocFile.h"
#include "markup/Renderers.h"

namespace varnel {
namespace {

constexpr const char* kUsage =
    "Usage: varnel-batch [OPTIONS] INPUT OUTPUT\n"
    "       varnel-batch [OPTIONS] --out-dir DIR --to FORMAT INPUT...\n"
    "       varnel-batch --list\n"
    "\n"
    "Runs Varnel's text commands on books, as the editor does.\n"
    "\n"
    "  --from FORMAT          read INPUT as txt, pdb, htm or rtf (default: by extension)\n"
    "  --to FORMAT            write OUTPUT as txt, pdb, htm or rtf (default: by extension)\n"
    "  --run COMMAND          run a text command by its caption (repeatable, in order)\n"
    "  --replace-all FIND REPLACE [--match-case]\n"
    "                         Replace All, with ^p for a line end and ^t for a tab\n"
    "  --select START:LENGTH  the selection the first command works on\n"
    "  --data DIR             folder of varnel.ini, header.htm, header.rtf ... (default: beside\n"
    "                         this program)\n"
    "  --out-dir DIR          write each INPUT into DIR under its own name\n"
    "  --list                 list the runnable commands\n"
    "  -q                     no progress display\n"
    "  --help, --version\n"
    "\n"
    "OUTPUT '-' writes the text to standard output. Exit status: 0 success, 1 a file\n"
    "could not be read or written or a command failed, 2 usage error.\n";

enum class Format { Txt, Pdb, Htm, Rtf };

struct UsageError {
    std::string message;
};

struct Step {
    const CommandDef* command = nullptr;  // a --run step
    std::string find, replace;            // a --replace-all step
    bool matchCase = false;
};

struct Options {
    std::optional<Format> from, to;
    std::vector<Step> steps;
    std::optional<std::pair<std::size_t, std::size_t>> select;
    std::string dataDir;
    std::string outDir;
    bool quiet = false;
    std::vector<std::string> files;
};

std::optional<Format> ParseFormat(std::string_view word) {
    std::string w = LowerCaseAnsi(word);
    if (w == "txt") return Format::Txt;
    if (w == "pdb") return Format::Pdb;
    if (w == "htm" || w == "html") return Format::Htm;
    if (w == "rtf") return Format::Rtf;
    return std::nullopt;
}

Format FormatOfName(const std::string& name) {
    std::string lower = LowerCaseAnsi(FileNameOf(name));
    auto ends = [&lower](std::string_view ext) {
        return lower.size() >= ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0;
    };
    if (ends(".pdb")) return Format::Pdb;
    if (ends(".htm") || ends(".html")) return Format::Htm;
    if (ends(".rtf")) return Format::Rtf;
    return Format::Txt;
}

const char* Extension(Format f) {
    switch (f) {
        case Format::Pdb: return ".pdb";
        case Format::Htm: return ".htm";
        case Format::Rtf: return ".rtf";
        case Format::Txt: break;
    }
    return ".txt";
}

std::vector<std::string> RunnableCaptions() {
    std::vector<std::string> out;
    for (const CommandDef& c : CommandTable())
        if (c.IsTextCommand()) out.push_back(PlainCaption(c.caption));
    return out;
}

// Runnable captions sharing a word with `asked`, or all of them.
std::string NearCaptions(std::string_view asked) {
    std::vector<std::string> words;
    for (std::string_view rest = asked; !rest.empty();) {
        auto space = rest.find(' ');
        std::string_view word = rest.substr(0, space);
        if (word.size() > 1) words.push_back(UpperCaseAnsi(word));
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    std::vector<std::string> all = RunnableCaptions(), near;
    for (const auto& caption : all) {
        std::string upper = UpperCaseAnsi(caption);
        for (const auto& w : words)
            if (upper.find(w) != std::string::npos) {
                near.push_back(caption);
                break;
            }
    }
    if (near.empty()) near = all;
    std::string out;
    for (const auto& c : near) out += "\n  " + c;
    return out;
}

std::size_t ParseCount(const std::string& text, const std::string& whole) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError{"--select takes START:LENGTH, not '" + whole + "'"};
    return std::stoull(text);
}

Options ParseArguments(int argc, char** argv, bool& exitNow) {
    Options o;
    auto need = [&](int& i, const char* what) -> std::string {
        if (i + 1 >= argc) throw UsageError{std::string(argv[i]) + " needs " + what};
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            exitNow = true;
            return o;
        } else if (a == "--version") {
            std::printf("varnel-batch %s\n", VARNEL_VERSION);
            exitNow = true;
            return o;
        } else if (a == "--list") {
            for (const auto& c : RunnableCaptions()) std::printf("%s\n", c.c_str());
            exitNow = true;
            return o;
        } else if (a == "--from" || a == "--to") {
            std::string f = need(i, "a format (txt, pdb, htm, rtf)");
            auto format = ParseFormat(f);
            if (!format) throw UsageError{"unknown format '" + f + "' (txt, pdb, htm or rtf)"};
            (a == "--from" ? o.from : o.to) = format;
        } else if (a == "--run") {
            std::string caption = need(i, "a command's caption");
            const CommandDef* c = FindCommandByCaption(caption);
            if (!c || !c->IsTextCommand())
                throw UsageError{"'" + caption + "' is not a command that runs here; near ones:" +
                                 NearCaptions(caption)};
            o.steps.push_back({c, {}, {}, false});
        } else if (a == "--replace-all") {
            if (i + 2 >= argc) throw UsageError{"--replace-all needs FIND and REPLACE"};
            Step s;
            s.find = argv[++i];
            s.replace = argv[++i];
            if (i + 1 < argc && std::strcmp(argv[i + 1], "--match-case") == 0) {
                s.matchCase = true;
                ++i;
            }
            o.steps.push_back(s);
        } else if (a == "--match-case") {
            throw UsageError{"--match-case goes right after --replace-all FIND REPLACE"};
        } else if (a == "--select") {
            std::string v = need(i, "START:LENGTH");
            auto colon = v.find(':');
            if (colon == std::string::npos) throw UsageError{"--select takes START:LENGTH, not '" + v + "'"};
            o.select = std::make_pair(ParseCount(v.substr(0, colon), v), ParseCount(v.substr(colon + 1), v));
        } else if (a == "--data") {
            o.dataDir = need(i, "a folder");
        } else if (a == "--out-dir") {
            o.outDir = need(i, "a folder");
        } else if (a == "-q") {
            o.quiet = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            throw UsageError{"unknown option '" + a + "'"};
        } else {
            o.files.push_back(a);
        }
    }
    if (o.outDir.empty()) {
        if (o.files.size() != 2) throw UsageError{"give INPUT and OUTPUT (or --out-dir DIR --to FORMAT INPUT...)"};
    } else {
        if (!o.to) throw UsageError{"--out-dir needs --to FORMAT"};
        if (o.files.empty()) throw UsageError{"no INPUT given"};
    }
    return o;
}

// Progress on standard error, when it is a terminal: state word and figure.
class ConsoleStatus final : public StatusView {
public:
    explicit ConsoleStatus(bool show) : show_(show) {}
    ~ConsoleStatus() override { Clear(); }
    void SetPanel(int panel, const std::string& text) override {
        if (panel == 1) state_ = text == "Idle" ? "" : text;
        if (panel == 2) figure_ = text;
        Draw();
    }
    void SetDocTypeMark(DocType) override {}
    void SetCaption(const std::string&) override {}
    void Clear() {
        if (drawn_) std::fputs("\r\033[K", stderr);
        drawn_ = false;
    }

private:
    void Draw() {
        if (!show_) return;
        if (state_.empty()) return Clear();
        std::fprintf(stderr, "\r\033[K%s %s", state_.c_str(), figure_.c_str());
        std::fflush(stderr);
        drawn_ = true;
    }
    bool show_;
    bool drawn_ = false;
    std::string state_, figure_;
};

std::string Load(const std::string& name, Format format, Document& doc) {
    struct Word {
        Document& d;
        ~Word() { d.ShowState("Idle"); }
    } word{doc};
    doc.ShowState("Loading");
    switch (format) {
        case Format::Pdb: return TDocFile::CreateFromFile(name).GetText();
        case Format::Htm: return HtmlToEditorText(Relined(ReadFileBytes(name)));
        case Format::Rtf: return RtfToEditorText(Relined(ReadFileBytes(name)));
        case Format::Txt: break;
    }
    return Relined(ReadFileBytes(name));
}

void Save(const std::string& name, Format format, const std::string& text, Document& doc, const std::string& dataDir) {
    struct Word {
        Document& d;
        ~Word() { d.ShowState("Idle"); }
    } word{doc};
    doc.ShowState("Saving");
    if (name == "-") {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
            throw EWriteError("Unable to write to standard output");
        return;
    }
    switch (format) {
        case Format::Pdb: {
            TDocFile book = TDocFile::CreateNew(name, PalmDocTitle(name), true);
            book.SaveText(text, [&doc](int percent) { doc.ShowProgress(percent); });
            return;
        }
        case Format::Htm: return WriteFileAtomic(name, TextToHtml(text, dataDir));
        case Format::Rtf: return WriteFileAtomic(name, TextToRtf(text, dataDir));
        case Format::Txt: return WriteFileAtomic(name, Relined(text));
    }
}

// One book: read, commands, write. Throws Error on failure, UsageError for a
// selection outside the text.
void Convert(const Options& o, const TConfig& settings, const std::string& input, const std::string& output,
             Format from, Format to) {
    MemoryEditor editor;
    ConsoleStatus status(!o.quiet && isatty(STDERR_FILENO));
    Document doc(editor, status);
    editor.SetText(Load(input, from, doc));
    if (o.select) {
        auto [start, length] = *o.select;
        std::size_t size = editor.Text().size();
        if (start > size || length > size - start)
            throw UsageError{"--select " + std::to_string(start) + ":" + std::to_string(length) +
                             " lies outside the text of " + input + " (" + std::to_string(size) + " characters)"};
        editor.Select(start, length);
    }
    CommandContext ctx{settings, o.dataDir, editor};
    for (const Step& s : o.steps) {
        if (s.command) {
            RunTextCommand(doc, *s.command, ctx);
        } else {
            // Replace All works on the whole text, whatever is selected.
            editor.SetBusy(true);
            doc.ShowState("Replacing");
            std::string result =
                ReplaceAllInText(editor.Text(), s.find, s.replace, s.matchCase ? Match::Exact : Match::IgnoreCase);
            editor.Select(0, 0);
            editor.SetText(result);
            doc.ShowState("Idle");
            editor.SetBusy(false);
        }
        editor.Select(editor.SelStart(), 0);
    }
    Save(output, to, editor.Text(), doc, o.dataDir);
}

std::string ExecutableFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    return FolderOf(std::string_view(buf, static_cast<std::size_t>(n)));
}

std::string StemOf(const std::string& path) {
    std::string name = FileNameOf(path);
    auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

int Main(int argc, char** argv) {
    Options o;
    try {
        bool exitNow = false;
        o = ParseArguments(argc, argv, exitNow);
        if (exitNow) return 0;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "varnel-batch: %s\nTry 'varnel-batch --help'.\n", e.message.c_str());
        return 2;
    }
    if (o.dataDir.empty()) o.dataDir = ExecutableFolder();
    if (o.dataDir.back() != '/') o.dataDir += '/';
    TConfig settings;
    ReadSettings(settings, o.dataDir);

    std::vector<std::pair<std::string, std::string>> jobs;
    if (o.outDir.empty()) {
        jobs.emplace_back(o.files[0], o.files[1]);
    } else {
        for (const auto& in : o.files) jobs.emplace_back(in, JoinPath(o.outDir, StemOf(in) + Extension(*o.to)));
    }
    int status = 0;
    for (const auto& [in, out] : jobs) {
        Format from = o.from.value_or(FormatOfName(in));
        Format to = o.to.value_or(out == "-" ? Format::Txt : FormatOfName(out));
        try {
            Convert(o, settings, in, out, from, to);
        } catch (const UsageError& e) {
            std::fprintf(stderr, "varnel-batch: %s\n", e.message.c_str());
            return 2;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "varnel-batch: %s: %s\n", in.c_str(), e.what());
            status = 1;
        }
    }
    return status;
}

}  // namespace
}  // namespace varnel

int main(int argc, char** argv) { return varnel::Main(argc, argv); }
