#!/usr/bin/env bash
# Builds the programs and makes the Debian package talvo-poker_VERSION_ARCH.deb
# in build/ (install it with: sudo apt install ./build/talvo-poker_*.deb).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target pokerdoor pokerutil >/dev/null
cd build
cpack -G DEB
