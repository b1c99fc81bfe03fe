#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Every text command of varnel-batch on a text of nothing but line ends
# (10 MiB of LF by default: ten million empty lines), the worst case for the
# list of lines the commands work on. Prints, per command, the median wall
# time of RUNS runs and the largest peak memory (/usr/bin/time). Needs a
# Release build (build/ or $VARNEL_BUILD). Run it under the build lock:
#   flock /tmp/varnel-build.lock bash bench/short-lines.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${VARNEL_BUILD:-$ROOT/build}/bin"
BATCH="$BIN/varnel-batch"
RUNS="${RUNS:-3}"
BYTES="${BYTES:-10485760}"
[ -x "$BATCH" ] && [ -x /usr/bin/time ] || { echo "needs varnel-batch and /usr/bin/time" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
head -c "$BYTES" /dev/zero | tr '\0' '\n' > lf.txt

printf '%-28s %10s %10s\n' "command" "median s" "peak MB"
run() {
  local times=() peak=0
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -f "%e %M" -o t.txt "$@" lf.txt out.txt
    read -r s kb < t.txt
    times+=("$s")
    (( kb > peak )) && peak=$kb
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (RUNS + 1) / 2 ))p")
  printf '%-28s %10s %10d\n' "$LABEL" "$median" $(( peak / 1024 ))
}
LABEL="(no command)" run "$BATCH" -q
while read -r caption; do
  LABEL="$caption" run "$BATCH" -q --run "$caption"
done < <("$BATCH" --list)
