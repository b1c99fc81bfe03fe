#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Varnel developers
# SPDX-License-Identifier: MIT
#
# Installs the Debian 12 packages Varnel needs (only those missing) and builds
# it in Release into build/. Sourced by run.sh and test.sh.
set -euo pipefail

VARNEL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VARNEL_BUILD="${VARNEL_BUILD:-$VARNEL_ROOT/build}"

# Build and run.
VARNEL_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  liblua5.4-dev libicu-dev libpcre2-dev
  libzip-dev libpugixml-dev
  wamerican libhunspell-dev hunspell-en-us
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dancingscript
)
# Tests only: the PalmDoc peer used as an oracle, fonts for offscreen layout,
# a virtual X server and xprop for the caption test, desktop-file-validate
# for the installed desktop entry.
# epubcheck (with a Java runtime), pandoc and calibre check and read back the
# EPUB books Varnel writes.
VARNEL_TEST_PACKAGES=(txt2pdbdoc fonts-dejavu-core xvfb xauth x11-utils patch parallel desktop-file-utils
  epubcheck default-jre-headless pandoc calibre)

varnel_install() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

varnel_build() {
  cmake -S "$VARNEL_ROOT" -B "$VARNEL_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$VARNEL_BUILD" -j "$(nproc)"
}
