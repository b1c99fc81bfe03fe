#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
# Sets up, builds in Release and starts the editor.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
varnel_install "${VARNEL_PACKAGES[@]}"
varnel_build -DVARNEL_BUILD_TESTS=OFF -DVARNEL_BUILD_BENCH=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Varnel is built ($VARNEL_BUILD/bin/varnel) but there is no display to show it on (DISPLAY is not set)."
  exit 1
fi
exec "$VARNEL_BUILD/bin/varnel" "$@"
