#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Whole-process timing of varnel-batch running the Characters menu's
# commands on a generated 10 MB book, Conv Extended Ascii with a 200-entry
# chars.ext, beside a plain copy (read and write only). Needs a Release
# build (build/ or $VARNEL_BUILD) with varnel-batch and palmdoc_tool, and
# hyperfine. Run it under the build lock:
#   flock /tmp/varnel-build.lock bash bench/chars-hyperfine.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${VARNEL_BUILD:-$ROOT/build}/bin"
BATCH="$BIN/varnel-batch"
RUNS="${RUNS:-5}"
BYTES="${BYTES:-10485760}"

command -v hyperfine >/dev/null || { echo "needs hyperfine" >&2; exit 1; }
[ -x "$BATCH" ] && [ -x "$BIN/palmdoc_tool" ] || { echo "build varnel-batch and palmdoc_tool first" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir data
"$BIN/palmdoc_tool" book "$BYTES" book.txt
# 200 entries over the code range, none for NUL, CR or LF.
for i in $(seq 0 199); do
  from=$(( (i * 37 + 11) % 256 )); to=$(( (i * 53 + 7) % 256 ))
  case $from in 0|10|13) from=200 ;; esac
  case $to in 0|10|13) to=201 ;; esac
  printf '%d=%d\r\n' "$from" "$to"
done > data/chars.ext
echo "book: $(stat -c %s book.txt) bytes; chars.ext: $(wc -l < data/chars.ext) entries"

hyperfine --warmup 1 --runs "$RUNS" --export-json times.json \
  -n "copy (read, write)" "$BATCH -q --data data book.txt copy.txt" \
  -n "Conv Extended Ascii, 200 entries" "$BATCH -q --data data --run 'Conv Extended Ascii' book.txt out.txt" \
  -n "Delete Extended Ascii" "$BATCH -q --data data --run 'Delete Extended Ascii' book.txt out.txt" \
  -n "Remove Extra Spaces" "$BATCH -q --data data --run 'Remove Extra Spaces' book.txt out.txt" \
  -n "Single 2 Double Quotes" "$BATCH -q --data data --run 'Single 2 Double Quotes' book.txt out.txt"

python3 - times.json <<'PY'
import json, sys
print()
print(f"{'command':36} {'median s':>9}")
for r in json.load(open(sys.argv[1]))["results"]:
    print(f"{r['command']:36} {r['median']:9.3f}")
PY
