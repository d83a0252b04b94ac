#!/usr/bin/env bash
# Several nodes ending their calls together, for longer than the test suite
# runs it: NODES door processes in one door directory, ROUNDS rounds of
# calls that all end at the same moment. Prints the figures (calls, the end
# of a call alone and together, the longest wait for the files' lock); the
# run fails when any update was lost or applied twice.
#   scripts/stress_nodes.sh [NODES] [ROUNDS]   (default 16 nodes, 13 rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
nodes=${1:-16}
rounds=${2:-13}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target e2e_tests pokerdoor lock_probe >/dev/null
status=0
output=$(TALVO_STRESS_NODES=$nodes TALVO_STRESS_ROUNDS=$rounds \
  build/tests/e2e/e2e_tests --gtest_filter=Nodes.CallsEndingTogetherLoseNoUpdate 2>&1) || status=$?
if [ "$status" -eq 0 ]; then
  grep -E '^\[ figures' <<<"$output"
  echo "no update lost, none applied twice"
else
  echo "$output"
fi
exit "$status"
