#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
# Sets up, builds in Release with every warning an error, and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
varnel_install "${VARNEL_PACKAGES[@]}" "${VARNEL_TEST_PACKAGES[@]}"
varnel_build -DVARNEL_BUILD_TESTS=ON -DVARNEL_BUILD_BENCH=ON -DVARNEL_WERROR=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$VARNEL_BUILD" --output-on-failure -j "$(nproc)"
