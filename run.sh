#!/usr/bin/env bash
# Builds the programs and starts a local session in a ready demo directory.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target doorkit_probe >/dev/null
mkdir -p demo
cp tests/fixtures/kit_demo.ans demo/
cd demo
exec ../build/tests/doorkit_probe --name="Local Sysop" --program="TALVO Poker" show:kit_demo.ans keys
