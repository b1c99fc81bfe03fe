#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Whole-process timing and peak memory of varnel-batch --check KIND for every
# check on a 10 MB novel (the checks' fixture repeated) and on the bad
# inputs: 10 MB of quotes only, of apostrophes only, one 10 MB line, no
# letters, invalid UTF-8; and scannos with a malformed and a 5 MB
# scannos.txt. Needs a Release build (build/ or $VARNEL_BUILD), hyperfine and
# /usr/bin/time. Run it under the build lock:
#   flock /tmp/varnel-build.lock bash bench/check-hyperfine.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${VARNEL_BUILD:-$ROOT/build}/bin"
BATCH="$BIN/varnel-batch"
RUNS="${RUNS:-5}"
SIZE=$((10 * 1024 * 1024))
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

novel="$ROOT/tests/fixtures/books/pride-and-prejudice-1-24.txt"
while [ "$(stat -c %s novel.txt 2>/dev/null || echo 0)" -lt "$SIZE" ]; do cat "$novel" >>novel.txt; done
head -c "$SIZE" /dev/zero | tr '\0' '"' >quotes.txt
head -c "$SIZE" /dev/zero | tr '\0' "'" >apostrophes.txt
tr -d '\r\n' <novel.txt >oneline.txt
head -c "$SIZE" /dev/zero | tr '\0' '7' | sed 's/7777777777/12.5, (3) /g' >noletters.txt
head -c "$SIZE" /dev/urandom >invalid.txt
mkdir data bad huge
cp "$BIN"/english.dic "$BIN"/scannos.txt data/
cp "$BIN"/english.dic bad/ && printf 'one\nthree words here\n\xff\xfe x\n' >bad/scannos.txt
cp "$BIN"/english.dic huge/ && head -c $((5 * 1024 * 1024)) /dev/zero | tr '\0' 'a' >huge/scannos.txt

for kind in quotes scannos hyphens encoding spelling; do
  printf '%s on the novel: %s findings\n' "$kind" "$("$BATCH" -q --data data --check "$kind" novel.txt | wc -l)"
done
hyperfine -N -w 1 -r "$RUNS" --export-markdown checks.md \
  -n quotes "$BATCH -q --data data --check quotes novel.txt" \
  -n scannos "$BATCH -q --data data --check scannos novel.txt" \
  -n hyphens "$BATCH -q --data data --check hyphens novel.txt" \
  -n encoding "$BATCH -q --data data --check encoding novel.txt" \
  -n spelling "$BATCH -q --data data --check spelling novel.txt" >/dev/null
cat checks.md
echo
printf '| input | check | wall s | peak MB | findings | exit |\n|---|---|---|---|---|---|\n'
for input in novel quotes apostrophes oneline noletters invalid; do
  for kind in quotes scannos hyphens encoding; do
    /usr/bin/time -f '%e %M' -o t "$BATCH" -q --data data --check "$kind" "$input.txt" >out 2>err && rc=0 || rc=$?
    read -r wall kb <t
    printf '| %s | %s | %s | %d | %d | %d |\n' "$input" "$kind" "$wall" $((kb / 1024)) "$(wc -l <out)" "$rc"
  done
done
for d in bad huge; do
  /usr/bin/time -f '%e %M' -o t "$BATCH" -q --data "$d" --check scannos novel.txt >out 2>err && rc=0 || rc=$?
  read -r wall kb <t
  printf '| novel, %s scannos.txt | scannos | %s | %d | %d | %d: %s |\n' "$d" "$wall" $((kb / 1024)) "$(wc -l <out)" "$rc" "$(head -c 120 err | tr '\n' ' ')"
done
