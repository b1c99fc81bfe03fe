#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Whole-process timing of varnel-batch --check-spelling on a generated 10 MB
# book (with and without --suggest on a book with a few misspellings), and its
# peak memory. Needs a Release build (build/ or $VARNEL_BUILD) of varnel-batch
# and palmdoc_tool, hyperfine, python3 and /usr/bin/time. Run it under the build lock:
#   flock /tmp/varnel-build.lock bash bench/spell-hyperfine.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${VARNEL_BUILD:-$ROOT/build}/bin"
BATCH="$BIN/varnel-batch"
RUNS="${RUNS:-10}"
BYTES="${BYTES:-10485760}"

for tool in hyperfine python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[ -x "$BATCH" ] && [ -x "$BIN/palmdoc_tool" ] && [ -f "$BIN/english.dic" ] ||
  { echo "build varnel-batch and palmdoc_tool first" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

"$BIN/palmdoc_tool" book "$BYTES" book.txt
echo "book: $(stat -c %s book.txt) bytes; unlisted words: $("$BATCH" -q --check-spelling book.txt | wc -l)"
printf 'Teh quick brown fox jumpd over the lazy dog.\nThe wrod of the Lord.\n' > short.txt

hyperfine --warmup 1 --runs "$RUNS" -N --export-json times.json \
  -n "check-spelling, 10 MB book" "$BATCH -q --check-spelling book.txt" \
  -n "check-spelling --suggest, 3 misspellings" "$BATCH -q --check-spelling short.txt --suggest"

python3 - times.json <<'PY'
import json, sys
print()
for r in json.load(open(sys.argv[1]))["results"]:
    print(f"{r['command']:44} median {r['median']:.3f} s")
PY

echo
/usr/bin/time -v "$BATCH" -q --check-spelling book.txt 2> time.txt >/dev/null
grep -E "Maximum resident set size|Elapsed" time.txt
