#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Whole-process timing of varnel-batch on many books and of a dry run:
#  - 200 generated books of 25 KB run through a recipe with --jobs 1 and
#    --jobs 2 (on two idle cores the second should take at most 0.6 times
#    the first);
#  - the dry run of the same recipe on a 10 MB book, diff included.
# Needs a Release build (build/ or $VARNEL_BUILD) with palmdoc_tool, and
# hyperfine and python3. Run it under the build lock on an idle machine:
#   flock /tmp/varnel-build.lock bash bench/many-books.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${VARNEL_BUILD:-$ROOT/build}/bin"
BATCH="$BIN/varnel-batch"
RUNS="${RUNS:-5}"
BOOKS="${BOOKS:-200}"

for tool in hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[ -x "$BATCH" ] && [ -x "$BIN/palmdoc_tool" ] || { echo "build varnel-batch and palmdoc_tool first" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

printf 'Trim Spaces\nReplace All "-^p" ""\nRemove Extra Blank Lines\nJoin Lines\n' > tidy.recipe
mkdir -p books/a books/b out1 out2
"$BIN/palmdoc_tool" book 25600 one.txt
for i in $(seq 1 "$BOOKS"); do
  # Each book a little different, so no two are the same bytes.
  { echo "Book $i"; cat one.txt; } > "books/$([ $((i % 2)) = 0 ] && echo a || echo b)/book$i.txt"
done
"$BIN/palmdoc_tool" book 10485760 big.txt
echo "books: $BOOKS of $(stat -c %s one.txt) bytes; big book: $(stat -c %s big.txt) bytes"

hyperfine --warmup 1 --runs "$RUNS" --export-json times.json \
  -n "--jobs 1" "$BATCH -q -r --recipe tidy.recipe --to txt --out-dir out1 --jobs 1 books" \
  -n "--jobs 2" "$BATCH -q -r --recipe tidy.recipe --to txt --out-dir out2 --jobs 2 books" \
  -n "dry run 10 MB" "$BATCH -q --recipe tidy.recipe --dry-run big.txt tidy-big.txt > big.diff 2> counts.txt"

diff -r out1 out2 >/dev/null && echo "out1 and out2 hold the same bytes"
echo "diff of the 10 MB book: $(stat -c %s big.diff) bytes"

python3 - times.json <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
print(f"median --jobs 1: {r['--jobs 1']:.3f} s, --jobs 2: {r['--jobs 2']:.3f} s, "
      f"ratio {r['--jobs 2'] / r['--jobs 1']:.2f} (target at most 0.6)")
print(f"median dry run of a 10 MB book: {r['dry run 10 MB']:.3f} s (target under 2 s)")
PY
