#!/usr/bin/env bash
# One demo call of the real door for the README's pictures: a caller on
# standard input and output who wagers 250, holds cards 1 and 4 and draws.
# What the door sent the caller goes to OUT.
#   scripts/demo_call.sh OUT [door options...]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "$1")
shift
cmake -S . -B build >/dev/null && cmake --build build -j"$(nproc)" --target pokerdoor >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp install/ptable.dat install/wpoker.dat "$dir"/
printf 'GAP\r\n./\r\nThe Demo BBS\r\nSysop\r\n0\r\n' > "$dir/Poker.cfg"
printf 'COM1:\r\n38400\r\n\r\n1\r\n\r\n\r\n\r\n\r\n\r\nJane Player\r\nTown\r\n\r\n\r\n\r\n20\r\n\r\n\r\n\r\n45\r\nGR\r\n' > "$dir/DOOR.SYS"
printf '3\r\n10\r\n\r\n\r\n9\r\n2\r\n' > "$dir/Sysop.cfg"
door=$PWD/build/pokerdoor
(cd "$dir" && { sleep 1; printf '\r'; sleep 1; printf '\r'; sleep 1.5; printf '250\r'; sleep 1.5; printf '14'; sleep 0.5; printf 'd'; sleep 1.5; } |
  "$door" Poker.cfg --stdio "$@" > "$out" 2>/dev/null) || true
