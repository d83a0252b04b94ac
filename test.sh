#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the same
# tests built with the address and undefined-behaviour sanitizers. JOBS sets
# how many jobs build and test at once (default: one a processor).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh build test
jobs=${JOBS:-$(nproc)}
# Every test is built here: a missing dependency stops the build instead of
# leaving its tests out.
tests=(-DBUILD_TESTING=ON -DTALVO_REQUIRE_TEST_DEPS=ON)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" -DTALVO_BENCHMARKS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTALVO_SANITIZE=ON "${tests[@]}" \
      -DTALVO_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j"$jobs"
