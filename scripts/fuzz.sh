#!/usr/bin/env bash
# Runs every fuzzer for SECONDS, all at once, from the seeds of its corpus in
# the source tree, and prints the executions and findings of each.
#   scripts/fuzz.sh [SECONDS]   (default 60)
# New inputs, logs and crashing inputs go to build/fuzz-runs/<date>/; the
# seeds in the source tree are only read. A finding is a crash, a leak, a
# timeout or a failed check; its input is kept as NAME-crash-... (or leak-,
# timeout-, oom-) in that directory, to be added to the seeds once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build
cmake -S . -B "$build" >/dev/null
list="$build/tests/fuzz/fuzzers.tsv"
[ -s "$list" ] || { echo "no fuzzers configured (clang++ with libFuzzer is needed)" >&2; exit 1; }
targets=$(cut -f1 "$list" | tr '\n' ' ')
# shellcheck disable=SC2086
cmake --build "$build" -j"${JOBS:-6}" --target $targets >/dev/null

runs="$build/fuzz-runs/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$runs"
pids=()
while IFS=$'\t' read -r name fuzzer corpus maxLen dict; do
  mkdir -p "$runs/$name-corpus"
  args=(-max_total_time="$seconds" -max_len="$maxLen" -timeout=10 -print_final_stats=1
        -artifact_prefix="$runs/$name-")
  [ -n "$dict" ] && args+=(-dict="$dict")
  "$fuzzer" "${args[@]}" "$runs/$name-corpus" "$corpus" >"$runs/$name.log" 2>&1 &
  pids+=($!)
done <"$list"
echo "running ${#pids[@]} fuzzers for $seconds s; logs in $runs"
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done

findings_total=0
printf '%-22s %14s %10s %8s  %s\n' fuzzer executions exec/s corpus findings
while IFS=$'\t' read -r name _; do
  log="$runs/$name.log"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  units=$(find "$runs/$name-corpus" -type f | wc -l)
  findings=$(find "$runs" -maxdepth 1 -name "$name-*" -type f \
               \( -name "$name-crash-*" -o -name "$name-leak-*" -o -name "$name-timeout-*" \
                  -o -name "$name-oom-*" -o -name "$name-slow-unit-*" \) | wc -l)
  findings_total=$((findings_total + findings))
  what=$findings
  ((findings)) && what="$findings: $(grep -m1 -E 'ERROR: |fuzz check failed|runtime error' "$log" || true)"
  printf '%-22s %14s %10s %8s  %s\n' "$name" "${executions:-?}" "${rate:-?}" "$units" "$what"
done <"$list"
echo "findings: $findings_total"
((findings_total == 0 && failed == 0))
