#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Plants one include at a time into a small tree shaped like Varnel's and
# checks that scripts/check-layers.sh passes the clean tree, fails each
# planted include and names the file that holds it.
set -euo pipefail
check="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/scripts/check-layers.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

make_tree() {  # a tree every include of which keeps the rule
  rm -rf "$work/tree"
  mkdir -p "$work/tree"/{core,formats,cleanup,commands,batch,app/dialogs,tests,bench}
  cd "$work/tree"
  printf '#include <string>\n#include "core/Lines.h"\n' > core/Lines.h
  printf '#include "core/Lines.h"\n#include "formats/DocFile.h"\n#include <queue>\n' > formats/DocFile.cpp
  printf '#include "core/Lines.h"\n' > cleanup/Indent.h
  printf '#include "formats/DocFile.h"\n#include "cleanup/Indent.h"\n' > commands/CommandRows.cpp
  printf '#include "commands/CommandRows.h"\n' > batch/main.cpp
  printf '#include <QDialog>\n#include "app/main/MainForm.h"\n#include "cleanup/Indent.h"\n' > app/dialogs/Find.cpp
  printf '#include <QWidget>\n#include "app/dialogs/Find.h"\n' > tests/FindTest.cpp
  printf '#include <QTextDocument>\n' > bench/QtBench.cpp
}

# file to plant into | include line | why it breaks the rule
cases=(
  'core/Lines.cpp|#include "app/main/MainForm.h"|core reaches up to the window'
  'core/Lines.cpp|#include "formats/DocFile.h"|core includes a feature'
  'formats/DocFile.cpp|#include "app/dialogs/Find.h"|a feature includes a dialog'
  'cleanup/Indent.cpp|#include <QWidget>|a feature includes a Qt widget header'
  'cleanup/Indent.h|#include <QtCore/QString>|a feature includes a Qt header by module path'
  'cleanup/Indent.cpp|  #  include "formats/DocFile.h"|a feature includes another feature (spaced directive)'
  'commands/CommandRows.cpp|#include "app/main/MainForm.h"|the command rows reach up to the window'
  'batch/main.cpp|#include <QCoreApplication>|the batch tool includes Qt'
  'checks/Quotes.cpp|#include "app/panels/Results.h"|a new feature folder includes a panel'
  'checks/Quotes.cpp|#include "cleanup/Indent.h"|a new feature folder includes another feature'
)

failures=0
make_tree
if ! out="$(bash "$check" "$work/tree")"; then
  echo "FAIL: the clean tree was refused:"; echo "$out"; failures=1
fi
for row in "${cases[@]}"; do
  IFS='|' read -r file include why <<<"$row"
  make_tree
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$include" >> "$file"
  if out="$(bash "$check" "$work/tree")"; then
    echo "FAIL ($why): $file with '$include' passed"; failures=1
  elif ! grep -qF "$file" <<<"$out"; then
    echo "FAIL ($why): the message does not name $file:"; echo "$out"; failures=1
  elif [ "$(wc -l <<<"$out")" -ne 1 ]; then
    echo "FAIL ($why): more than the planted include was reported:"; echo "$out"; failures=1
  fi
done
[ $failures -eq 0 ] && echo "check-layers: clean tree passes, ${#cases[@]} planted includes fail"
exit $failures
