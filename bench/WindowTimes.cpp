// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The window benchmark: the real main window with its real editor, shown,
// on a large book, each action started as the user starts it (the menu's
// action, the Replace dialog's button, the Preview tab) and timed to the
// event loop's next idle moment, after the repaint. Prints one table of
// medians.
//
//     varnel_window_bench BOOK [RUNS]
//
// BOOK: a plain-text book (bench/make-window-book.py makes the 10 MB one);
// RUNS: rounds of all the actions (default 5). Run it on the platform to
// measure: QT_QPA_PLATFORM=offscreen, or under an X server (xcb).
//
// With VARNEL_WINDOW_BENCH_CLOCK set, each action's start and end on the
// monotonic clock go to stderr (for `perf record -k CLOCK_MONOTONIC` and
// `perf report --time START,END`).
//
// Besides the time, each row shows the longest stretch in which the window
// could not repaint (no pass of the event loop, not even the one a
// command's progress figure lets through): a frozen window.
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/dialogs/FindDialog.h"
#include "app/main/Application.h"
#include "app/main/MainForm.h"
#include "core/Memory.h"

namespace {

using namespace varnel;
namespace fs = std::filesystem;

// Runs the event loop until nothing is left to do: posted events (the
// repaint among them), window-system events and due timers.
void WaitIdle() {
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    for (int quiet = 0; quiet < 2;) quiet = loop->processEvents(QEventLoop::AllEvents) ? 0 : quiet + 1;
}

std::size_t TextHash(TMainForm& form) {
    return qHash(form.TextBox->document()->toRawText());
}

double Monotonic() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Sample {
    double seconds;
    double frozen;  // the longest stretch without a pass of the event loop
    bool changed;   // the text differs after the action
};

class Bench {
public:
    Bench(TMainForm& form) : form_(form) {
        // A timer that fires at every pass of the event loop once due:
        // the gaps between its shots are the stretches the window was
        // frozen.
        ticker_.setInterval(5);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - lastTick_);
            lastTick_ = now;
        });
        ticker_.start();
        clock_.start();
    }

    // Times `action` to the next idle moment and files it under `row`.
    void Time(const std::string& row, const std::function<void()>& action) {
        if (std::find(order_.begin(), order_.end(), row) == order_.end()) order_.push_back(row);
        // Read from the widget, not through the document's editor, whose
        // caches the action would otherwise find filled.
        const std::size_t before = TextHash(form_);
        WaitIdle();
        const qint64 start = clock_.nsecsElapsed();
        lastTick_ = start;
        longest_ = 0;
        const double monotonicStart = Monotonic();
        action();
        WaitIdle();
        const qint64 end = clock_.nsecsElapsed();
        if (std::getenv("VARNEL_WINDOW_BENCH_CLOCK"))
            std::fprintf(stderr, "  %-38s clock %.6f,%.6f\n", row.c_str(), monotonicStart, Monotonic());
        longest_ = std::max(longest_, end - lastTick_);
        samples_[row].push_back({(end - start) / 1e9, longest_ / 1e9, before != TextHash(form_)});
        std::fprintf(stderr, "  %-38s %7.3f s\n", row.c_str(), (end - start) / 1e9);
    }

    void Print(int runs) const {
        std::printf(
            "\nThe window on %s, %d runs a row (seconds to the next idle moment after the repaint)\n\n",
            qPrintable(QGuiApplication::platformName()), runs);
        std::printf("| %-38s | %7s | %7s | %7s | %13s | %-7s |\n", "Action", "median", "min", "max",
                    "frozen (med.)", "changed");
        std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(40, '-').c_str(), std::string(9, '-').c_str(),
                    std::string(9, '-').c_str(), std::string(9, '-').c_str(), std::string(15, '-').c_str(),
                    std::string(9, '-').c_str());
        for (const std::string& row : order_) {
            std::vector<Sample> s = samples_.at(row);
            auto median = [&](auto field) {
                std::vector<double> v;
                for (const Sample& x : s) v.push_back(field(x));
                std::sort(v.begin(), v.end());
                const std::size_t n = v.size();
                return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
            };
            const double time = median([](const Sample& x) { return x.seconds; });
            const double frozen = median([](const Sample& x) { return x.frozen; });
            auto [lo, hi] = std::minmax_element(
                s.begin(), s.end(), [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
            const bool changed = std::all_of(s.begin(), s.end(), [](const Sample& x) { return x.changed; });
            const bool unchanged =
                std::none_of(s.begin(), s.end(), [](const Sample& x) { return x.changed; });
            std::printf("| %-38s | %7.3f | %7.3f | %7.3f | %13.3f | %-7s |\n", row.c_str(), time, lo->seconds,
                        hi->seconds, frozen,
                        changed     ? "yes"
                        : unchanged ? "no"
                                    : "mixed");
        }
    }

private:
    TMainForm& form_;
    QTimer ticker_;
    QElapsedTimer clock_;
    qint64 lastTick_ = 0;
    qint64 longest_ = 0;
    std::vector<std::string> order_;
    std::map<std::string, std::vector<Sample>> samples_;
};

// The program's data files, copied to a fresh folder the window may write.
struct DataFolder {
    fs::path path;
    DataFolder() {
        path = fs::temp_directory_path() /
               ("varnel-window-bench-" + std::to_string(QCoreApplication::applicationPid()));
        fs::remove_all(path);
        fs::create_directories(path);
        // The build's data folder is also the executables' folder: only the
        // files of data/ and the word list.
        std::vector<fs::path> names{"english.dic"};
        for (const auto& entry : fs::directory_iterator(fs::path(VARNEL_SOURCE_DIR) / "data"))
            if (entry.path().filename() != "CMakeLists.txt") names.push_back(entry.path().filename());
        for (const fs::path& name : names)
            if (fs::exists(fs::path(VARNEL_DATA_DIR) / name))
                fs::copy_file(fs::path(VARNEL_DATA_DIR) / name, path / name);
    }
    ~DataFolder() { fs::remove_all(path); }
};

}  // namespace

int main(int argc, char** argv) {
    KeepLargeBuffers();  // as the program does
    Application app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: varnel_window_bench BOOK [RUNS]\n");
        return 2;
    }
    const std::string book = fs::absolute(args[1].toStdString()).string();
    const int runs = args.size() == 3 ? args[2].toInt() : 5;
    if (!fs::is_regular_file(book) || runs < 1) {
        std::fprintf(stderr, "varnel_window_bench: no book %s, or no runs\n", book.c_str());
        return 2;
    }

    DataFolder data;
    TMainForm form(data.path.string() + "/");
    QStringList failures;
    form.ShowError = [&](const QString& text) { failures << text; };
    form.ShowWarning = [&](const QString& text) { failures << text; };
    form.ShowMessage = [](const QString&, const QString&) {};
    form.AskYesNo = [](const QString&, const QString&) { return true; };
    form.AskUnsaved = [](const QString&, const QString&) { return TMainForm::UnsavedAnswer::DontSave; };
    form.AskOpenFile = [&](const TMainForm::FileDialogSetup&, TMainForm::FileChoice& choice) {
        choice = {book, 1};
        return true;
    };
    if (!form.StartupError().isEmpty()) {
        std::fprintf(stderr, "varnel_window_bench: %s\n", qPrintable(form.StartupError()));
        return 1;
    }
    form.resize(870, 640);
    form.show();
    WaitIdle();

    Bench bench(form);
    auto run = [&](const char* action) { form.Action(action)->trigger(); };
    auto command = [&](const char* caption) {
        for (const CommandDef& c : CommandTable())
            if (c.caption == std::string_view(caption) || c.caption == "&" + std::string(caption))
                return form.Action(c.name)->trigger();
        std::fprintf(stderr, "varnel_window_bench: no command %s\n", caption);
        std::exit(1);
    };
    auto tab = [&](int index) { form.PageControl1->setCurrentIndex(index); };

    for (int round = 1; round <= runs; ++round) {
        std::fprintf(stderr, "round %d of %d\n", round, runs);
        run("Action5");  // File > New, so every Open starts from an empty window
        WaitIdle();
        bench.Time("Open", [&] { run("FileOpen2"); });
        const std::size_t opened = TextHash(form);

        bench.Time("Split Lines (hard-wrapped book)", [&] { command("Split Lines"); });
        bench.Time("  undo", [&] { run("EditUndo"); });
        bench.Time("Join Lines", [&] { command("Join Lines"); });
        bench.Time("Split Lines (after Join Lines)", [&] { command("Split Lines"); });
        bench.Time("  undo Split Lines", [&] { run("EditUndo"); });
        bench.Time("  undo Join Lines", [&] { run("EditUndo"); });
        for (const char* caption : {"To Uppercase", "Trim Spaces", "Conv Extended Ascii"}) {
            bench.Time(caption, [&] { command(caption); });
            bench.Time(std::string("  undo ") + caption, [&] { run("EditUndo"); });
        }

        // Replace All from the Replace dialog, as the user types it.
        run("Action25");
        form.ReplaceDialog1->FindEdit->setText("he");
        form.ReplaceDialog1->ReplaceEdit->setText("HE");
        form.ReplaceDialog1->MatchCaseBox->setChecked(false);
        bench.Time("Replace All (\"he\", ignoring case)",
                   [&] { form.ReplaceDialog1->ReplaceAllButton->click(); });
        form.ReplaceDialog1->CloseButton->click();
        bench.Time("  undo Replace All", [&] { run("EditUndo"); });

        if (TextHash(form) != opened) failures << "the undone text differs from the opened book";

        run("DocTypeHTM");
        bench.Time("Preview, document type HTML", [&] { tab(1); });
        bench.Time("  back to Edit", [&] { tab(0); });
        bench.Time("  Preview again, text unchanged", [&] { tab(1); });
        tab(0);
        run("DocTypeText");
        bench.Time("Preview, document type text", [&] { tab(1); });
        tab(0);
        run("DocTypeHTM");
        bench.Time("  back to type HTML, text unchanged", [&] { tab(1); });
        tab(0);
        run("DocTypeText");
        WaitIdle();
        if (!failures.isEmpty()) {
            std::fprintf(stderr, "varnel_window_bench: %s\n", qPrintable(failures.join("\n")));
            return 1;
        }
    }
    bench.Print(runs);
    // VARNEL_WINDOW_BENCH_MEMORY=N: the process's resident memory after each
    // of N commands that change every line (upper and lower case by turns),
    // each of them undoable.
    if (const char* n = std::getenv("VARNEL_WINDOW_BENCH_MEMORY")) {
        run("Action5");
        WaitIdle();
        run("FileOpen2");
        WaitIdle();
        auto residentMb = [] {
            long pages = 0, resident = 0;
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
                std::fclose(f);
            }
            return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
        };
        std::printf("\nresident MB after opening: %ld\n", residentMb());
        for (int k = 1; k <= std::atoi(n); ++k) {
            command(k % 2 ? "To Uppercase" : "To Lowercase");
            WaitIdle();
            std::printf("resident MB after %d whole-text commands: %ld\n", k, residentMb());
        }
    }
    return 0;
}
