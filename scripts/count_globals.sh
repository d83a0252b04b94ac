#!/usr/bin/env bash
# Counts the mutable data symbols of both programs (nm's B/b/D/d), without
# the constant tables named k..., the compiler's and the standard library's
# own, and lists them.
#   scripts/count_globals.sh [BUILD_DIR]   (default build; builds it first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j6 --target pokerdoor pokerutil >/dev/null
symbols() {
  nm -C "$build/$1" | grep -E ' [BbDd] ' |
    grep -v -E ' _|__|typeinfo|vtable|std::|guard variable|::k[A-Z]| k[A-Z]' || true
}
for program in pokerdoor pokerutil; do
  list=$(symbols "$program")
  echo "$program: $(printf '%s' "$list" | grep -c . || true)"
  printf '%s\n' "$list" | sed -n 's/^[0-9a-f]* [BbDd] /  /p' | sort
done
