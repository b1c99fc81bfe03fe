#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Reflow Book through varnel-batch as a whole process (read, reflow, write,
# with --report) on 10 MiB of paged text (the emma-layout fixture repeated)
# and on the bad inputs: one 10 MiB line, 10 MiB of form feeds, one page of
# short lines, every line a number. Prints the median wall time of RUNS runs
# and the largest peak memory (/usr/bin/time). Needs a Release build (build/
# or $VARNEL_BUILD). Run it under the build lock:
#   flock /tmp/varnel-build.lock bash bench/reflow-time.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BATCH="${VARNEL_BUILD:-$ROOT/build}/bin/varnel-batch"
RUNS="${RUNS:-5}"
BYTES="${BYTES:-10485760}"
[ -x "$BATCH" ] && [ -x /usr/bin/time ] || { echo "needs varnel-batch and /usr/bin/time" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
while [ "$(stat -c %s paged.txt 2>/dev/null || echo 0)" -lt "$BYTES" ]; do
  cat "$ROOT/tests/fixtures/reflow/emma-layout.txt" >> paged.txt
done
head -c "$BYTES" paged.txt > p && mv p paged.txt
head -c "$BYTES" /dev/zero | tr '\0' 'x' > one-line.txt
head -c "$BYTES" /dev/zero | tr '\0' '\f' > form-feeds.txt
{ yes 'a short line of a very long page' || true; } | head -c "$BYTES" > long-page.txt
{ seq 1 100000000 || true; } | head -c "$BYTES" > numbers.txt

printf '%-14s %10s %10s\n' "input" "median s" "peak MB"
for f in paged one-line form-feeds long-page numbers; do
  times=() peak=0
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -f "%e %M" -o t.txt "$BATCH" -q --run "Reflow Book" --report r.tsv "$f.txt" out.txt
    read -r s kb < t.txt
    times+=("$s")
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (RUNS + 1) / 2 ))p")
  printf '%-14s %10s %10d\n' "$f" "$median" $(( peak / 1024 ))
done
