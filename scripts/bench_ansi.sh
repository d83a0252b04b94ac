#!/usr/bin/env bash
# Builds the benchmark in Release, writes a 50 MB BBS-style ANSI stream to
# /tmp and measures the local ANSI interpreter against libvterm on it.
#   scripts/bench_ansi.sh [SIZE_MB] [extra bench_ansi options, e.g. --repeat 9]
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-50}
shift $(($# > 0 ? 1 : 0))
build=build-bench
input=/tmp/talvo_ansi_${size}mb.ans
scripts/deps.sh
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTALVO_BENCHMARKS=ON &&
       cmake --build "$build" -j"$(nproc)" --target bench_ansi; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
"$build/tests/bench/bench_ansi" --generate "$input" "$size"
"$build/tests/bench/bench_ansi" "$@" "$input"
