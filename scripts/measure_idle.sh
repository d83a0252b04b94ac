#!/usr/bin/env bash
# Measures a door kit program waiting for a key: its wake-ups (voluntary
# context switches) and CPU time over a number of seconds.
#   scripts/measure_idle.sh [SECONDS]   (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target doorkit_probe >/dev/null
# The caller's line is a pipe that stays open and silent: a remote caller
# who types nothing.
exec 3< <(sleep $((seconds + 5)))
build/tests/doorkit_probe --stdio --remote=19200 --name=Idle key <&3 >/dev/null 2>&1 &
pid=$!
sleep 1
read_counts() {
  local stat status
  stat=$(cut -d' ' -f1 "/proc/$pid/schedstat")
  status=$(awk '/^voluntary_ctxt_switches/ {v=$2} /^nonvoluntary_ctxt_switches/ {n=$2} END {print v+n}' "/proc/$pid/status")
  echo "$stat $status"
}
read -r n0 c0 <<<"$(read_counts)"
t0=$(date +%s.%N)
sleep "$seconds"
read -r n1 c1 <<<"$(read_counts)"
t1=$(date +%s.%N)
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
awk -v ns=$((n1 - n0)) -v c=$((c1 - c0)) -v t0="$t0" -v t1="$t1" 'BEGIN {
  wall = t1 - t0; cpu = ns / 1e9
  printf "waited %.1f s: %d wake-ups (%.3f a second), CPU %.6f s (%.5f%% of a core)\n", wall, c, c / wall, cpu, 100 * cpu / wall
}'
