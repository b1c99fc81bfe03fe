#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Whole-process timing of varnel-batch --replace-regex on a generated 10 MB
# book with a verse reference at the start of every line, so the replacement
# happens on every line, beside a plain copy. Needs a Release build (build/
# or $VARNEL_BUILD) and hyperfine. Run it under the build lock:
#   flock /tmp/varnel-build.lock bash bench/regex-hyperfine.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${VARNEL_BUILD:-$ROOT/build}/bin"
BATCH="$BIN/varnel-batch"
RUNS="${RUNS:-10}"
BYTES="${BYTES:-10485760}"
[ -x "$BATCH" ] && [ -x "$BIN/palmdoc_tool" ] || { echo "build varnel-batch and palmdoc_tool first" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
"$BIN/palmdoc_tool" book "$BYTES" prose-1252.txt
# The generated book is Windows-1252: made UTF-8 like the verse numbers.
iconv -f CP1252 -t UTF-8 prose-1252.txt > prose.txt
# "Genèse C:V " before every line (UTF-8), cut back to about BYTES.
awk -v max="$BYTES" '{ line = sprintf("Gen\xc3\xa8se %d:%d %s", int(NR / 30) + 1, NR % 30 + 1, $0);
  n += length(line) + 1; if (n > max) exit; print line }' prose.txt > book.txt
echo "book: $(stat -c %s book.txt) bytes, $(wc -l < book.txt) lines"

hyperfine --warmup 1 --runs "$RUNS" --prepare sync --export-json times.json \
  -n "copy (no step)" "$BATCH -q book.txt out.txt" \
  -n "replace-regex verse" "$BATCH -q --replace-regex '^(\\w+) (\\d+):(\\d+)' '\$1 \$2.\$3' book.txt out.txt"
python3 - times.json <<'PY'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
print(f"\n{'command':24} {'median s':>9}")
for name, median in results.items():
    print(f"{name:24} {median:9.3f}")
PY
"$BATCH" -q --replace-regex '^(\w+) (\d+):(\d+)' '$1 $2.$3' book.txt out.txt
echo "lines replaced: $(grep -c '^Gen.*se [0-9]*\.[0-9]' out.txt)"
/usr/bin/time -v "$BATCH" -q --replace-regex '^(\w+) (\d+):(\d+)' '$1 $2.$3' book.txt out.txt 2>&1 |
  grep -E "Maximum resident|Elapsed"
