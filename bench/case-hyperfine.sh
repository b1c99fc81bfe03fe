#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Whole-process timing of the four letter-case commands in varnel-batch
# (funcs.scp as shipped) on a generated 10 MB book, beside a plain copy.
# Needs a Release build (build/ or $VARNEL_BUILD) and hyperfine. Run it under
# the build lock:
#   flock /tmp/varnel-build.lock bash bench/case-hyperfine.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${VARNEL_BUILD:-$ROOT/build}/bin"
BATCH="$BIN/varnel-batch"
RUNS="${RUNS:-10}"
BYTES="${BYTES:-10485760}"
[ -x "$BATCH" ] && [ -x "$BIN/palmdoc_tool" ] && [ -f "$BIN/funcs.scp" ] ||
  { echo "build varnel-batch, palmdoc_tool and varnel_data first" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
"$BIN/palmdoc_tool" book "$BYTES" book.txt
echo "book: $(stat -c %s book.txt) bytes"

hyperfine --warmup 1 --runs "$RUNS" --export-json times.json \
  -n "copy (no command)" "$BATCH -q book.txt out.txt" \
  -n "To Uppercase" "$BATCH -q --run 'To Uppercase' book.txt out.txt" \
  -n "To Lowercase" "$BATCH -q --run 'To Lowercase' book.txt out.txt" \
  -n "To Sentence Case" "$BATCH -q --run 'To Sentence Case' book.txt out.txt" \
  -n "Invert Case" "$BATCH -q --run 'Invert Case' book.txt out.txt"
python3 - times.json <<'PY'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
print(f"\n{'command':20} {'median s':>9}")
for name, median in results.items():
    print(f"{name:20} {median:9.3f}")
PY
/usr/bin/time -v "$BATCH" -q --run 'To Sentence Case' book.txt out.txt 2>&1 | grep -E "Maximum resident|Elapsed"
