#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Whole-process timing of varnel-batch on a generated 10 MB book, beside
# txt2pdbdoc for the PalmDoc conversions and cat for a plain copy (cat does
# not sync; varnel-batch's atomic write does), and the peak memory of the
# 10 MB .txt -> .pdb conversion. Needs a Release build (build/ or $VARNEL_BUILD),
# hyperfine, txt2pdbdoc, python3 and /usr/bin/time. Run it under the build lock:
#   flock /tmp/varnel-build.lock bash bench/batch-hyperfine.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${VARNEL_BUILD:-$ROOT/build}/bin"
BATCH="$BIN/varnel-batch"
RUNS="${RUNS:-5}"
BYTES="${BYTES:-10485760}"

for tool in hyperfine txt2pdbdoc python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[ -x "$BATCH" ] && [ -x "$BIN/palmdoc_tool" ] || { echo "build varnel-batch and palmdoc_tool first" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# The book has LF line ends, which both programs read as they should
# (txt2pdbdoc mishandles a CR LF split across its 4096-byte buffer).
"$BIN/palmdoc_tool" book "$BYTES" book.txt
"$BATCH" -q book.txt book.pdb
echo "book: $(stat -c %s book.txt) bytes of text, $(stat -c %s book.pdb) bytes as a Doc file"

# Every run starts from a flushed disk (--prepare sync), as a book saved a
# while ago is. Back to back without it, each run truncates or replaces the
# previous run's output: cat's is still unwritten delayed data, dropped for
# almost nothing, while the atomic save's was synced and its blocks must be
# freed (about 5 ms of a 10 MB rename). The sync itself is not timed.
hyperfine --warmup 1 --runs "$RUNS" --prepare sync --export-json times.json \
  -n "varnel-batch txt -> pdb" "$BATCH -q book.txt out.pdb" \
  -n "txt2pdbdoc txt -> pdb" "txt2pdbdoc -b Book book.txt peer.pdb" \
  -n "varnel-batch pdb -> txt" "$BATCH -q book.pdb out.txt" \
  -n "txt2pdbdoc pdb -> txt" "txt2pdbdoc -d book.pdb peer.txt" \
  -n "varnel-batch txt -> txt" "$BATCH -q book.txt copy.txt" \
  -n "cat txt -> txt" "cat book.txt > cat.txt" \
  -n "varnel-batch Join Lines" "$BATCH -q --run 'Join Lines' book.txt joined.txt"

python3 - times.json <<'EOF'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
print()
print(f"{'command':28} {'median s':>9}")
for name, median in results.items():
    print(f"{name:28} {median:9.3f}")
print()
for step in ("txt -> pdb", "pdb -> txt"):
    ours, peer = results[f"varnel-batch {step}"], results[f"txt2pdbdoc {step}"]
    print(f"{step}: txt2pdbdoc / varnel-batch = {peer / ours:.2f}")
print(f"txt -> txt: varnel-batch / cat = {results['varnel-batch txt -> txt'] / results['cat txt -> txt']:.2f}")
EOF

echo
/usr/bin/time -v "$BATCH" -q book.txt out.pdb 2> time.txt
grep -E "Maximum resident set size|Elapsed" time.txt
