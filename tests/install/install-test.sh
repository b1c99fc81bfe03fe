#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix and checks what a desktop needs:
# the programs reachable from bin/ and finding their data folder, the
# desktop entry (valid, with the formats' types) and its icons.
# Usage: install-test.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "install-test: $*" >&2; exit 1; }
[ -x "$prefix/bin/varnel" ] || fail "bin/varnel missing"
[ -x "$prefix/bin/varnel-batch" ] || fail "bin/varnel-batch missing"
entry="$prefix/share/applications/varnel.desktop"
[ -f "$entry" ] || fail "desktop entry missing"
desktop-file-validate "$entry" || fail "desktop entry invalid"
for type in text/plain text/html application/rtf application/x-aportisdoc; do
  grep -q "^MimeType=.*$type;" "$entry" || fail "desktop entry lacks $type"
done
for side in 48 256; do
  icon="$prefix/share/icons/hicolor/${side}x${side}/apps/varnel.png"
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "icon $side missing or no PNG"
done
# Through the link, varnel-batch reads the installed data folder: the
# letter-case script and the word list.
out="$(printf 'the qwzx word\r\n' | "$prefix/bin/varnel-batch" --run "To Uppercase" - -)"
[ "$out" = "$(printf 'THE QWZX WORD\r')" ] || fail "To Uppercase gave: $out"
printf 'the qwzx word\r\n' >"$prefix/book.txt"
spelled="$("$prefix/bin/varnel-batch" --check-spelling "$prefix/book.txt")"
[ "$spelled" = "1:5: qwzx" ] || fail "--check-spelling gave: $spelled"
[ -n "$(find "$prefix" -path '*/varnel/help/index.html')" ] || fail "help page missing"
echo "install-test: ok"
