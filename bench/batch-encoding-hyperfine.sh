#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Whole-process timing of varnel-batch txt -> txt on a generated 10 MB book
# stored in UTF-8 and the same book in Windows-1252 (accented letters,
# typographic quotes, a Cyrillic word that Windows-1252 holds as "&#1080;").
# Needs a Release build (build/ or $VARNEL_BUILD), hyperfine and python3.
# Run it under the build lock:
#   flock /tmp/varnel-build.lock bash bench/batch-encoding-hyperfine.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${VARNEL_BUILD:-$ROOT/build}/bin"
BATCH="$BIN/varnel-batch"
RUNS="${RUNS:-10}"
BYTES="${BYTES:-10485760}"

for tool in hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[ -x "$BATCH" ] && [ -x "$BIN/palmdoc_tool" ] || { echo "build varnel-batch and palmdoc_tool first" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

"$BIN/palmdoc_tool" book "$BYTES" plain.txt
python3 - <<'PY'
text = open("plain.txt", encoding="cp1252", newline="").read().replace("\n", "\r\n")
chars = list(text)
for i, c in enumerate(chars):
    if "a" <= c <= "z":
        if i % 53 == 0: chars[i] = "\u00e9"
        elif i % 89 == 0: chars[i] = "\u201c"
        elif i % 131 == 0: chars[i] = "\u201d"
text = "".join(chars).replace(" and ", " \u0438 ")
open("utf8.txt", "w", encoding="utf-8", newline="").write(text)
open("cp1252.txt", "w", encoding="cp1252", newline="").write(text.replace("\u0438", "&#1080;"))
PY
echo "books: $(stat -c %s utf8.txt) bytes UTF-8, $(stat -c %s cp1252.txt) bytes Windows-1252"
"$BATCH" -q utf8.txt check.txt && cmp utf8.txt check.txt && echo "UTF-8 book round-trips byte for byte"

hyperfine --warmup 2 --runs "$RUNS" --export-json times.json \
  -n "txt -> txt Windows-1252" "$BATCH -q cp1252.txt out1.txt" \
  -n "txt -> txt UTF-8" "$BATCH -q utf8.txt out2.txt"

python3 - times.json <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
a, u = r["txt -> txt Windows-1252"], r["txt -> txt UTF-8"]
print(f"\nmedian Windows-1252 {a:.3f} s, UTF-8 {u:.3f} s, ratio {u / a:.2f}")
PY
