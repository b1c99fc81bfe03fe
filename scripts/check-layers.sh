#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Checks the include graph of the layers. One rule, no exceptions:
#
#   Below the Qt layer nothing includes app/ or a Qt header. core/ includes
#   only core/; a feature folder includes core/ and itself; commands/ adds
#   the feature folders; batch/ and fuzz/ add commands/.
#
# A feature folder is every top-level folder that is not one of the named
# ones below, so a new feature folder is checked from its first file on.
# Every dialog, panel and form lives in app/ (the Qt layer), which may
# include everything.
#
# Usage: check-layers.sh [ROOT]  (ROOT defaults to this repository). Prints
# each include that breaks the rule and exits 1 when there is one.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
root="$(cd "$root" && pwd)"

not_features=" app batch bench build commands core data docs fuzz scripts tests "
features=()
for d in "$root"/*/; do
  name="$(basename "$d")"
  case "$not_features" in *" $name "*) continue ;; esac
  case "$name" in build*|.*) continue ;; esac
  features+=("$name")
done

bad=0
check() {  # folder, folders it may include...
  local dir="$1"; shift
  [ -d "$root/$dir" ] || return 0
  local allowed=" $* "
  local line file rest target
  while IFS= read -r line; do
    file="${line%%:*}"
    rest="${line#*:}"
    rest="${rest#*:}"
    if [[ "$rest" =~ \<(Q[A-Za-z0-9_/]*|qt[A-Za-z0-9_/]*)[.a-z]*\> ]]; then
      echo "layering (Qt header below the Qt layer): ${file#$root/}: $rest"
      bad=1
      continue
    fi
    [[ "$rest" =~ \"([^/\"]+)/ ]] || continue
    target="${BASH_REMATCH[1]}"
    case "$allowed" in *" $target "*) continue ;; esac
    echo "layering ($dir/ may not include $target/): ${file#$root/}: $rest"
    bad=1
  done < <(grep -rn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$root/$dir" \
             --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.in' || true)
}

check core core
for f in "${features[@]}"; do check "$f" core "$f"; done
check commands core commands "${features[@]}"
check batch core commands batch "${features[@]}"
check fuzz core commands fuzz "${features[@]}"
exit $bad
