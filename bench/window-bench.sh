#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
# The window benchmark on the 10 MB book, offscreen and under an X server
# (Xvfb), each a table of medians of RUNS rounds (default 5).
#
#     bash bench/window-bench.sh [RUNS]
#
# Needs a build with the window (build/bin/varnel_window_bench) and, for the
# book, apt-get download of r-cran-janeaustenr; the book is made once into
# build/window-book.txt. Set NICE=19 on a shared machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
book="$root/build/window-book.txt"
[ -f "$book" ] || python3 "$root/bench/make-window-book.py" "$book"
bench=(nice -n "${NICE:-0}" "$root/build/bin/varnel_window_bench" "$book" "$runs")
QT_QPA_PLATFORM=offscreen "${bench[@]}"
QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x1024x24' "${bench[@]}"
