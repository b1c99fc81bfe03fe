#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets in ./build-fuzz (clang, ASan, UBSan) and runs
# each from a seed corpus made of the test fixtures, two at a time, niced.
#
#   fuzz/run-all.sh                      build, then run every fuzzer
#   fuzz/run-all.sh DocFileFuzzer ...    build, then run only these
#   FUZZ_SECONDS=1800 fuzz/run-all.sh    seconds each fuzzer runs (default 1800)
#   FUZZ_JOBS=2                          fuzzers at a time (default 2)
#   FUZZ_NO_BUILD=1                      run what build-fuzz holds
#
# Each fuzzer keeps its corpus in build-fuzz/fuzz/corpus/NAME, its log in
# build-fuzz/fuzz/logs/NAME.log and any crashing input in
# build-fuzz/fuzz/artifacts/NAME/. At the end one line a fuzzer: runs,
# executions a second, coverage, and the findings. Exits 1 when any fuzzer
# found something.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-fuzz"
work="$out/fuzz"
seconds="${FUZZ_SECONDS:-1800}"
jobs="${FUZZ_JOBS:-2}"
all=(DocFileFuzzer MarkupFuzzer SettingsFuzzer CharTableFuzzer ScriptHostFuzzer)
if [ $# -gt 0 ]; then fuzzers=("$@"); else fuzzers=("${all[@]}"); fi

# Largest input each fuzzer is given: small inputs keep the runs fast.
declare -A max_len=([DocFileFuzzer]=8192 [MarkupFuzzer]=4096 [SettingsFuzzer]=4096
                    [CharTableFuzzer]=2048 [ScriptHostFuzzer]=4096)
declare -A extra=([ScriptHostFuzzer]="-dict=$root/fuzz/script.dict")

if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  if [ ! -f "$out/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVARNEL_BUILD_FUZZERS=ON -DVARNEL_BUILD_GUI=OFF -DVARNEL_BUILD_TESTS=OFF \
      -DVARNEL_BUILD_BENCH=OFF >/dev/null
  fi
  # One build at a time on a shared machine.
  flock /tmp/varnel-build.lock cmake --build "$out" -j 2 --target "${fuzzers[@]}"
fi

fixtures="$root/tests/fixtures/books"
seed() {  # seed NAME: fills build-fuzz/fuzz/seeds/NAME from the fixtures
  local dir="$work/seeds/$1" n="${max_len[$1]}"
  rm -rf "$dir" && mkdir -p "$dir"
  local text; text="$(head -c 1500 "$fixtures/pride-and-prejudice-1-24.txt")"
  case "$1" in
    DocFileFuzzer)
      cp "$fixtures/sample-txt2pdbdoc.pdb" "$dir/"
      if command -v txt2pdbdoc >/dev/null; then
        head -c 6000 "$fixtures/pride-and-prejudice-1-24.txt" >"$dir/book.txt"
        txt2pdbdoc -c Book "$dir/book.txt" "$dir/compressed.pdb" >/dev/null
        txt2pdbdoc Book "$dir/book.txt" "$dir/plain.pdb" >/dev/null
        printf 'a\r\n\xe9\r\n' >"$dir/short.txt"
        txt2pdbdoc -c Short "$dir/short.txt" "$dir/short.pdb" >/dev/null
        rm "$dir"/*.txt
      fi ;;
    MarkupFuzzer)
      for f in sample-pandoc.html sample-libreoffice.htm layout.html sample-pandoc.rtf \
               sample-libreoffice.rtf layout-libreoffice.rtf; do
        head -c "$n" "$fixtures/$f" >"$dir/$f"
      done
      printf 'Bold\x01<b>\x01</b>\x01[b]\x01[/b]\x01Italic\x01<i>\x01</i>\x01[i]\x01[/i]\0a <b>bold</b> and <i>it</i>\r\n' \
        >"$dir/tags" ;;
    SettingsFuzzer)
      cp "$root/data/varnel.ini" "$dir/" ;;
    CharTableFuzzer)
      { cat "$root/data/chars.ext"; printf '\0'; printf '%s' "$text"; } >"$dir/shipped"
      printf '10=13\r\n13=10\r\nU+03C9=U+00E9\r\n233=0\0\xcf\x89 \xce\xa9 \xc3\xa9\r\nline\r\n' >"$dir/line-ends" ;;
    ScriptHostFuzzer)
      { cat "$root/data/funcs.scp"; printf '\nfunction F() ToSentence() ReverseCase() end\0'; printf '%s' "${text:0:500}"; } \
        >"$dir/shipped"
      printf 'function F() local s = TextBox s = ReplaceAll(s, "e", "EE") TextBox = s:gsub("%%a+", UpperCase) end\0one two\r\n' \
        >"$dir/replace"
      printf 'function F() for w in TextBox:gmatch(Letter) do if IsLetter(w) then StartOp(w) end end EndOp() end\0\xc3\xa9t\xc3\xa9\r\n' \
        >"$dir/letters"
      printf 'local t = {} for i = 1, 10 do t[i] = string.rep("x", i) end\nfunction F() TextBox = table.concat(t, "\\r\\n") end\0x' \
        >"$dir/tables" ;;
  esac
}

run() {  # run NAME: one fuzzer for $seconds
  local name="$1"
  mkdir -p "$work/corpus/$name" "$work/artifacts/$name" "$work/logs"
  seed "$name"
  # -timeout: an input that runs this long is a finding (a hang).
  nice -n 19 "$out/bin/$name" "$work/corpus/$name" "$work/seeds/$name" \
    -max_total_time="$seconds" -max_len="${max_len[$name]}" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/$name/" ${extra[$name]:-} \
    >"$work/logs/$name.log" 2>&1 || true
}

summary() {  # summary NAME: runs, exec/s, cov, findings
  local log="$work/logs/$1.log"
  local runs rate cov found
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)"
  # crash-, leak-, timeout- and oom- inputs are findings; a slow-unit (over
  # ten seconds, yet finished) is only listed.
  found="$(find "$work/artifacts/$1" -type f ! -name 'slow-unit-*' | wc -l)"
  slow="$(find "$work/artifacts/$1" -type f -name 'slow-unit-*' | wc -l)"
  printf '%-18s runs %-10s exec/s %-6s cov %-6s findings %s (slow units %s)\n' \
    "$1" "${runs:-?}" "${rate:-?}" "${cov:-?}" "$found" "$slow"
  [ "$found" -eq 0 ]
}

running=0
for name in "${fuzzers[@]}"; do
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
  echo "$(date -u +%H:%M:%S) start $name (${seconds}s)"
  run "$name" &
  running=$((running + 1))
done
wait
status=0
for name in "${fuzzers[@]}"; do summary "$name" || status=1; done
exit "$status"
