#!/usr/bin/env bash
# The cost figures of the door, each as a ratio against what the work
# itself costs, so that a change can be held against them. Each section is
# a function of its own that prints its part; the main at the bottom runs
# the sections asked for (all of them by default).
#   scripts/bench_scale.sh [--build DIR] [--mb N] [--repeat N] [SECTION...]
# Sections: line (output and input on the caller's line).
# The build (Release, in build-release unless --build says) is made first;
# its programs are measured as they are.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-release
mb=20
repeat=5
sections=()
while (($# > 0)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --mb) mb=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) sections+=("$1"); shift ;;
  esac
done

# The median of a bench_line run: "ms-per-MB MIN MEDIAN MAX".
median() { awk '{ print $3 }'; }
# a / b with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

build_targets() {
  local log
  log=$(mktemp)
  if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
           -DTALVO_BENCHMARKS=ON &&
         cmake --build "$build" -j4 --target "$@"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
}

# ---------------------------------------------------------------------------
# Section "line": the door's CPU per megabyte on the caller's line, from
# tests/bench/bench_line (medians of REPEAT pairs of runs, MB megabytes
# each). Output: the welcome screen made MB megabytes of BBS-style ANSI text,
# per megabyte the caller receives, through a pty (--stdio) and a DOOR32
# socket, code page 437 and UTF-8, against cat of the same file through
# the same kind of line. Input: a flood sent through a DOOR32 socket while
# the door waits at a prompt, per megabyte sent, for each kind of byte,
# against cat's output through a socket.
# ---------------------------------------------------------------------------
line_bench() {
  "$build/tests/bench/bench_line" "$build/pokerdoor" install "$@" | median
}

line_section() {
  build_targets pokerdoor bench_line
  local input_mb
  input_mb=$(awk -v m="$mb" 'BEGIN { v = m / 4; if (v < 1) v = 1; print v }')
  echo "== The caller's line: CPU per MB (ms), ${mb} MB output, ${input_mb} MB input, median of ${repeat}"
  local cat_pty cat_socket
  cat_pty=$(line_bench cat pty "$mb" "$repeat")
  cat_socket=$(line_bench cat socket "$mb" "$repeat")
  printf '%-28s %9s %9s\n' "" "ms/MB" "x cat"
  printf '%-28s %9.3f %9s\n' "cat, pty" "$cat_pty" "1.00"
  printf '%-28s %9.3f %9s\n' "cat, socket" "$cat_socket" "1.00"
  local line charset figure
  declare -A out
  for line in pty socket; do
    for charset in cp437 utf8; do
      figure=$(line_bench output "$line" "$charset" "$mb" "$repeat")
      out[$line.$charset]=$figure
      local against=$cat_pty
      [[ $line == socket ]] && against=$cat_socket
      printf '%-28s %9.3f %9s\n' "output, $line, $charset" "$figure" "$(ratio "$figure" "$against")"
    done
  done
  printf '%-28s %9s %9s\n' "" "" "ratio"
  for charset in cp437 utf8; do
    printf '%-28s %9s %9s\n' "socket / pty, $charset" "" \
      "$(ratio "${out[socket.$charset]}" "${out[pty.$charset]}")"
  done
  for line in pty socket; do
    printf '%-28s %9s %9s\n' "utf8 / cp437, $line" "" \
      "$(ratio "${out[$line.utf8]}" "${out[$line.cp437]}")"
  done
  printf '%-28s %9s %9s\n' "" "ms/MB" "x cat"
  local kind
  for kind in text nul ff telnet badutf8 mixed; do
    for charset in cp437 utf8; do
      figure=$(line_bench input "$kind" "$charset" "$input_mb" "$repeat")
      printf '%-28s %9.3f %9s\n' "input, $kind, $charset" "$figure" "$(ratio "$figure" "$cat_socket")"
    done
  done
}

# ---------------------------------------------------------------------------
main() {
  if ((${#sections[@]} == 0)); then sections=(line); fi
  local section
  for section in "${sections[@]}"; do
    case $section in
      line) line_section ;;
      *) echo "bench_scale.sh: no section \"$section\"" >&2; exit 2 ;;
    esac
  done
}

main
