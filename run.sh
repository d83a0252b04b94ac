#!/usr/bin/env bash
# Builds the programs and starts a local game in a ready demo directory.
set -euo pipefail
cd "$(dirname "$0")"
# The programs need only the compiler and CMake; the tests' dependencies are
# used when they are there (./test.sh installs them).
scripts/deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${JOBS:-$(nproc)}" --target pokerdoor pokerutil >/dev/null
mkdir -p demo
cp install/ptable.dat install/wpoker.dat demo/
# Settings of the demo: 3 plays a day of 10 hands, tens or better pay, two
# makeup days; the bulletins are written into the demo directory.
printf '3\r\n10\r\nbulletin.ans\r\nbulletin.asc\r\n9\r\n2\r\n' > demo/Sysop.cfg
printf 'GAP\r\n./\r\nThe Demo BBS\r\nDemo Sysop\r\n0\r\n' > demo/Poker.cfg
cd demo
exec ../build/pokerdoor Poker.cfg /L
