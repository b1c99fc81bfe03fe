#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Checks the include graph of the layers: core/ includes only core/; a
# feature folder includes only core/ and itself; commands/ may include the
# features but nothing of the Qt layer. Prints each include that breaks the
# rule and exits 1 when there is one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
features=(formats cleanup markup prefs script spell about)
bad=0
check() {  # folder, allowed folders...
  local dir="$1"; shift
  [ -d "$root/$dir" ] || return 0
  local allowed="$*"
  while IFS= read -r line; do
    file="${line%%:*}"
    target="$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")"
    case " $allowed " in *" $target "*) ;; *)
      # Qt dialogs of a feature folder (its ui.cmake files) belong to the
      # Qt layer and may include app/.
      if [ "$target" = app ] && grep -q "$(basename "$file")" "$root/$dir/ui.cmake" 2>/dev/null; then continue; fi
      echo "layering: ${line#$root/}"; bad=1 ;;
    esac
  done < <(grep -rn -E '#include "[^/"]+/' "$root/$dir" --include='*.h' --include='*.cpp' || true)
}
check core core
for f in "${features[@]}"; do check "$f" core "$f"; done
check commands core commands "${features[@]}"
exit $bad
