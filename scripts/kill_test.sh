#!/usr/bin/env bash
# Kills the door at random file operations of a call's closing sequence and
# counts the data files torn and the files left behind (both should be 0).
#   scripts/kill_test.sh [KILLS] [SEED]   (default 300 kills, seed 1)
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-300}
seed=${2:-1}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j6 --target e2e_tests >/dev/null
TALVO_KILL_RUNS=$kills TALVO_KILL_SEED=$seed build/tests/e2e/e2e_tests \
  --gtest_filter='FileFaults.RandomKillsInTheClosingSequenceTearNothingAndLeaveNothing' |
  grep -E '^random kills:|FAILED|torn by|^\[  PASSED'
