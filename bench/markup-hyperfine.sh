#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Whole-process timing of varnel-batch's Tags commands on 10 MB inputs: a
# page of HTML, "<" and "&#" repeated, a million numeric references, nested
# and unclosed RTF groups, a million RTF control words, and a 20-tag table
# converted over a book (tag table in the --data folder's varnel.ini). A plain
# copy of the same book shows what reading and writing cost. Needs a Release
# build (build/ or $VARNEL_BUILD), hyperfine and python3. Run it under the
# build lock:
#   flock /tmp/varnel-build.lock bash bench/markup-hyperfine.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${VARNEL_BUILD:-$ROOT/build}/bin"
BATCH="$BIN/varnel-batch"
RUNS="${RUNS:-5}"

for tool in hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[ -x "$BATCH" ] && [ -x "$BIN/palmdoc_tool" ] || { echo "build varnel-batch and palmdoc_tool first" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir data
"$BIN/palmdoc_tool" book 10485760 book.txt

python3 - <<'EOF'
size = 10 << 20
def repeat(unit):
    return (unit * (size // len(unit) + 1))[:size]
book = open("book.txt", "rb").read().split(b"\n")
lines = [l for l in book if l]
page = [b"<html><head><title>Book</title></head><body>"]
total = 0
for l in lines:
    p = b'<p class="body">' + l + b" <i>so</i> &amp; caf&#233;&hellip;</p>"
    page.append(p)
    total += len(p) + 2
    if total > size:
        break
page.append(b"</body></html>")
open("html.txt", "wb").write(b"\r\n".join(page) + b"\r\n")
open("lt.txt", "wb").write(repeat(b"<"))
open("amphash.txt", "wb").write(repeat(b"&#"))
open("refs.txt", "wb").write(repeat(b"&#65;word\r\n"))
open("nested.txt", "wb").write(b"{" * (size // 2) + b"}" * (size // 2))
open("unclosed.txt", "wb").write(repeat(b"{a"))
open("words.txt", "wb").write(repeat(b"\\i1 wordy "))
marked = []
for k, l in enumerate(lines):
    n = str(k % 20).encode()
    marked.append(b"[t" + n + b"]" + l + b"[/t" + n + b"]")
open("marked.txt", "wb").write(b"\r\n".join(marked)[: size] + b"\r\n")
ini = ["[Tag Names]"] + [f"Tag {k + 1}=Tag{k}" for k in range(20)]
ini += ["[HTML Tags]"] + [f'Tag{k}_On=<span class="t{k}">\r\nTag{k}_Off=</span>' for k in range(20)]
ini += ["[RTF Tags]"] + [f'Tag{k}_On="{{\\cs{k} "\r\nTag{k}_Off=}}' for k in range(20)]
ini += ["[TXT Tags]"] + [f"Tag{k}_On=[t{k}]\r\nTag{k}_Off=[/t{k}]" for k in range(20)]
open("data/varnel.ini", "w").write("\r\n".join(ini) + "\r\n")
EOF
ls -l ./*.txt | awk '{print $5, $9}'

run() { echo "$BATCH -q --data data --run '$1' $2 out.txt"; }
hyperfine --warmup 1 --runs "$RUNS" --export-json times.json \
  -n "copy (read + write only)" "$BATCH -q --data data marked.txt out.txt" \
  -n "Strip HTML Tags: html page" "$(run 'Strip HTML Tags' html.txt)" \
  -n "Strip HTML Tags: < repeated" "$(run 'Strip HTML Tags' lt.txt)" \
  -n "Strip HTML Tags: &# repeated" "$(run 'Strip HTML Tags' amphash.txt)" \
  -n "Strip HTML Tags: 1M references" "$(run 'Strip HTML Tags' refs.txt)" \
  -n "Strip RTF Tags: nested groups" "$(run 'Strip RTF Tags' nested.txt)" \
  -n "Strip RTF Tags: unclosed groups" "$(run 'Strip RTF Tags' unclosed.txt)" \
  -n "Strip RTF Tags: 1M control words" "$(run 'Strip RTF Tags' words.txt)" \
  -n "Text 2 Html: 20 tags" "$(run 'Text 2 Html' marked.txt)" \
  -n "Strip Text Tags: 20 tags" "$(run 'Strip Text Tags' marked.txt)"

python3 - times.json <<'EOF'
import json, sys
print()
print(f"{'command':36} {'median s':>9}")
for r in json.load(open(sys.argv[1]))["results"]:
    print(f"{r['command']:36} {r['median']:9.3f}")
EOF
