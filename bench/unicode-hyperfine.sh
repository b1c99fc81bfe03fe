#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Whole-process timing of the UTF-8 text model with varnel-batch:
#  1. every text command of --list on a generated 10 MB Windows-1252 book,
#     with this build and, when BEFORE names the bin/ folder of an older
#     build (one from before the document held UTF-8), with that one too:
#     medians, the ratio after/before, and whether both wrote the same bytes;
#  2. open and save of the same book in UTF-8 (with Greek words), and the
#     spelling check of it;
#  3. the ASCII fast path: a few commands on an ASCII-only copy of the book.
# Needs a Release build (build/ or $VARNEL_BUILD) with varnel-batch and
# palmdoc_tool, hyperfine and python3. Run it under the build lock:
#   BEFORE=/path/to/old/build/bin flock /tmp/varnel-build.lock bash bench/unicode-hyperfine.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${VARNEL_BUILD:-$ROOT/build}/bin"
BATCH="$BIN/varnel-batch"
OLD="${BEFORE:+$BEFORE/varnel-batch}"
RUNS="${RUNS:-3}"
BYTES="${BYTES:-10485760}"
ONLY="${ONLY:-}"  # a grep pattern to pick commands, empty for all

for tool in hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[ -x "$BATCH" ] && [ -x "$BIN/palmdoc_tool" ] || { echo "build varnel-batch and palmdoc_tool first" >&2; exit 1; }
[ -z "$OLD" ] || [ -x "$OLD" ] || { echo "no varnel-batch in $BEFORE" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

"$BIN/palmdoc_tool" book "$BYTES" book.txt
python3 - <<'PY'
# CR LF line ends, as a Windows-1252 book has them: then the program from
# before, which always wrote CR LF, and this one write the same form.
raw = open("book.txt", "rb").read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
open("book.txt", "wb").write(raw)
text = raw.decode("cp1252", errors="replace")
# The UTF-8 book: the same text, every 40th "the " Greek.
parts = text.split("the ")
utf8 = "".join(p + ("\u03c4\u03bf\u03c5 " if i % 40 == 39 else "the ") for i, p in enumerate(parts[:-1])) + parts[-1]
open("utf8.txt", "w", encoding="utf-8", newline="").write(utf8)
open("ascii.txt", "wb").write(bytes(b if b < 0x80 else 0x2D for b in raw))
PY
echo "books: Windows-1252 $(stat -c %s book.txt) bytes, UTF-8 $(stat -c %s utf8.txt) bytes, ASCII $(stat -c %s ascii.txt) bytes"

median() {  # hyperfine JSON -> "name median" lines
  python3 -c 'import json,sys
for r in json.load(open(sys.argv[1]))["results"]: print(r["command"] + "\t" + "%.3f" % r["median"])' "$1"
}

echo
echo "== 1. each command on the Windows-1252 book (median seconds, whole process) =="
printf '%-30s %8s %8s %7s %s\n' command before after ratio output
"$BATCH" --list | { if [ -n "$ONLY" ]; then grep -E "$ONLY"; else cat; fi; } > commands.txt
if [ -n "$OLD" ]; then "$OLD" --list > old-commands.txt; else : > old-commands.txt; fi
while IFS= read -r cmd; do
  args=(--warmup 1 --runs "$RUNS" --export-json t.json -n after "$BATCH -q --run '$cmd' book.txt after.txt")
  has_old=0
  if [ -n "$OLD" ] && grep -qxF "$cmd" old-commands.txt; then
    has_old=1
    args+=(-n before "$OLD -q --run '$cmd' book.txt before.txt")
  fi
  if ! hyperfine -N -i --style none "${args[@]}" >/dev/null 2>&1; then
    printf '%-30s %s\n' "$cmd" "(failed to run)"
    continue
  fi
  after=$(median t.json | awk -F'\t' '$1=="after"{print $2}')
  if [ "$has_old" = 1 ]; then
    before=$(median t.json | awk -F'\t' '$1=="before"{print $2}')
    ratio=$(python3 -c "print('%.2f' % ($after / $before))")
    same=$(cmp -s before.txt after.txt && echo same || echo DIFFERENT)
  else
    before=-; ratio=-; same=-
  fi
  printf '%-30s %8s %8s %7s %s\n' "$cmd" "$before" "$after" "$ratio" "$same"
done < commands.txt

echo
echo "== 2. the UTF-8 book, whole process =="
"$BATCH" -q utf8.txt back.txt && cmp utf8.txt back.txt && echo "open and save: same bytes"
hyperfine -N --warmup 1 --runs 10 --style none --export-json t.json \
  -n "open + save UTF-8 10 MB" "$BATCH -q utf8.txt back.txt" \
  -n "open + save Windows-1252 10 MB" "$BATCH -q book.txt back1252.txt" \
  -n "check spelling, UTF-8 10 MB" "$BATCH -q --check-spelling utf8.txt" >/dev/null
median t.json

echo
echo "== 3. ASCII fast path: the same commands on an ASCII-only book =="
hyperfine -N --warmup 1 --runs 5 --style none --export-json t.json \
  -n "To Uppercase, ASCII" "$BATCH -q --run 'To Uppercase' ascii.txt o.txt" \
  -n "To Uppercase, Windows-1252" "$BATCH -q --run 'To Uppercase' book.txt o.txt" \
  -n "Delete Extended Ascii, ASCII" "$BATCH -q --run 'Delete Extended Ascii' ascii.txt o.txt" \
  -n "Delete Extended Ascii, Windows-1252" "$BATCH -q --run 'Delete Extended Ascii' book.txt o.txt" \
  -n "open + save, ASCII" "$BATCH -q ascii.txt o.txt" >/dev/null
median t.json
