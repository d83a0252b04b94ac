#!/usr/bin/env bash
# The cost figures of the door, each as a ratio against what the work
# itself costs (and, for the player file, against 1,000 records), min,
# median and max over the repetitions of one run, so that a change can be
# held against them. Each section is a function of its own that prints its
# part; the main at the bottom runs the sections asked for (all of them by
# default).
#   scripts/bench_scale.sh [--build DIR] [--mb N] [--repeat N] [SECTION...]
# Sections: player (the player file: sign-on against cat, the end of a
# call, nodes ending together, the weekly reset), line (output and input
# on the caller's line).
# The build (Release, in build-bench unless --build or BENCH_BUILD=DIR
# says) is made first; its programs are measured as they are. BENCH_REPS=N
# repetitions of each player-file timing (default 15).
set -euo pipefail
cd "$(dirname "$0")/.."

bench_reps=${BENCH_REPS:-15}
bench_build=${BENCH_BUILD:-}
build=${BENCH_BUILD:-build-bench}
mb=20
repeat=5
sections=()
while (($# > 0)); do
  case $1 in
    --build) build=$2; bench_build=$2; shift 2 ;;
    --mb) mb=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) sections+=("$1"); shift ;;
  esac
done

# The median of a bench_line run: "ms-per-MB MIN MEDIAN MAX".
median() { awk '{ print $3 }'; }
# a / b with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# Makes the build with the targets given (bench_build_dir below) and points
# $build at it.
build_targets() { build=$(bench_build_dir "$@"); }

bench_work=$(mktemp -d)
trap 'rm -rf "$bench_work"' EXIT

# Makes (unless BENCH_BUILD names one) the Release build with the targets
# given; prints its directory.
bench_build_dir() {
  if [ -n "$bench_build" ]; then
    realpath "$bench_build"
    return
  fi
  local build=build-bench log=$bench_work/build.log
  if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
           -DTALVO_BENCHMARKS=ON &&
         cmake --build "$build" -j4 --target "$@"; } >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
  realpath "$build"
}

# ---------------------------------------------------------------------------
# The player file (poker.dat) at 1,000, 100,000 and 1,000,000 records:
# - sign-on, a whole door process (a returning caller with no plays left
#   today: the files are read, the welcome shown, and the door ends), against
#   `cat poker.dat > /dev/null`, with its peak resident memory;
# - the end of a call (the record, the top ten, the high score), against the
#   same at 1,000 records (bench_player_file BM_CallEnd);
# - 16 nodes ending their calls together at 100,000 and 1,000,000 records
#   (the node test with its lock probe): the longest end, how far apart the
#   ends are, the longest wait for the lock, the most wake-ups of one wait;
# - sign-on with the weekly reset at 1,000,000 records, a whole process: its
#   time against the sign-on without it, and its peak resident memory.
# ---------------------------------------------------------------------------

# Writes a door directory for the caller "Jane Player": poker.dat of RECORDS
# records with the caller's near its end (played today, no plays left),
# reset.dat of this week's Monday, or of the Monday before it with
# RESET=due.
player_file_door() {
  local dir=$1 records=$2 reset=${3:-done}
  mkdir -p "$dir"
  local today monday
  today=$(date +%m/%d/%y)
  if [ "$(date +%u)" = 1 ]; then monday=$(date +%m/%d/%y); else monday=$(date -d 'last monday' +%m/%d/%y); fi
  [ "$reset" = due ] && monday=$(date -d "$(date -d "$monday" +%F) - 7 days" +%m/%d/%y)
  printf '%s' "$monday" >"$dir/reset.dat"
  printf 'GAP\r\n./\r\nThe Bench BBS\r\nSysop\r\n0\r\n' >"$dir/Poker.cfg"
  printf 'COM1:\r\n38400\r\n\r\n1\r\n\r\n\r\n\r\n\r\n\r\nJane Player\r\nTown\r\n\r\n\r\n\r\n20\r\n\r\n\r\n\r\n45\r\nGR\r\n' \
    >"$dir/DOOR.SYS"
  printf '3\r\n10\r\n\r\n\r\n9\r\n2\r\n' >"$dir/Sysop.cfg"
  cp install/ptable.dat install/wpoker.dat "$dir/"
  printf '\r' >"$dir/keys"
  python3 - "$records" "$today" "$dir/poker.dat" <<'EOF'
import os, struct, sys
count, today, path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def record(name, date, cash, plays):
    n, d = name.encode()[:20], date.encode()[:8]
    return (bytes([len(n)]) + n.ljust(20, b'\0') + bytes([len(d)]) + d.ljust(8, b'\0') +
            struct.pack('<qhBH', cash, plays, 0, 0))
caller = max(1, count - 10)
parts = [record('KOV', '', 0, 0)]
for i in range(1, count):
    parts.append(record('Jane Player', today, 4321, 0) if i == caller
                 else record('Player %d' % i, today, 1000 + i % 5000, 3))
with open(path, 'wb') as out:
    out.write(b''.join(parts))
    out.flush()
    os.fsync(out.fileno())  # on the disk before anything is timed
EOF
}

# Times two commands run in turn in DIR, REPS times each (after one warm-up
# run each), standard input from DIR/keys: prints "min median max" of the
# ratio second/first, of the second's milliseconds, and its peak resident
# KiB. With RESTORE=1 each run of the second first gets DIR/poker.dat and
# DIR/reset.dat back from their .orig copies (outside the time).
player_file_time_pair() {
  python3 - "$@" <<'EOF'
import os, shutil, statistics, subprocess, sys, time
dir, reps, restore, first, second = sys.argv[1], int(sys.argv[2]), sys.argv[3] == '1', sys.argv[4], sys.argv[5]
def run(command):
    if restore and command is second:
        for name in ('poker.dat', 'reset.dat'):
            shutil.copyfile(os.path.join(dir, name + '.orig'), os.path.join(dir, name))
    keys = os.open(os.path.join(dir, 'keys'), os.O_RDONLY)
    null = os.open('/dev/null', os.O_WRONLY)
    start = time.perf_counter()
    pid = os.posix_spawn('/bin/sh', ['sh', '-c', 'cd "$0" && exec ' + command, dir], os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, keys, 0), (os.POSIX_SPAWN_DUP2, null, 1),
                                       (os.POSIX_SPAWN_DUP2, null, 2)])
    _, _, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    os.close(keys)
    os.close(null)
    return elapsed, usage.ru_maxrss
def peak_rss(command):
    # Through GNU time, which forks where a spawn from here would share this
    # interpreter's memory (and the kernel would count it as the child's).
    if restore:
        for name in ('poker.dat', 'reset.dat'):
            shutil.copyfile(os.path.join(dir, name + '.orig'), os.path.join(dir, name))
    report = os.path.join(dir, 'rss')
    with open(os.path.join(dir, 'keys'), 'rb') as keys, open(os.devnull, 'wb') as null:
        subprocess.run(['/usr/bin/time', '-f', '%M', '-o', report, 'sh', '-c', 'cd "$0" && exec ' + command, dir],
                       stdin=keys, stdout=null, stderr=null)
    with open(report) as text:
        return int(text.read().split()[-1])
run(first)
run(second)
ratios, times = [], []
for _ in range(reps):
    a, _ = run(first)
    b, _ = run(second)
    ratios.append(b / a)
    times.append(b * 1000)
rss = peak_rss(second)
def three(values, form):
    return ' / '.join(form % v for v in (min(values), statistics.median(values), max(values)))
print(three(ratios, '%.2f'), '|', three(times, '%.1f'), '|', rss)
EOF
}

player_file_signon() {
  local build=$1 records
  echo "sign-on against cat of the same poker.dat (ratio min / median / max | door ms | peak RSS KiB):"
  for records in 1000 100000 1000000; do
    local dir=$bench_work/signon-$records
    player_file_door "$dir" "$records"
    printf '  %8d records: %s\n' "$records" \
      "$(player_file_time_pair "$dir" "$bench_reps" 0 "cat poker.dat" \
           "$build/pokerdoor Poker.cfg --stdio")"
  done
}

# Medians of a benchmark's repetitions, as "min median max" in milliseconds.
player_file_bench_ms() {
  local bench=$1 filter=$2 records=$3
  "$bench" --records="$records" --benchmark_filter="^$filter\$" \
    --benchmark_repetitions="$bench_reps" --benchmark_format=json 2>/dev/null |
    python3 -c '
import json, statistics, sys
runs = [b["real_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"]
print(min(runs), statistics.median(runs), max(runs))'
}

player_file_call_end() {
  local build=$1 records base=""
  local bench=$build/tests/bench/bench_player_file
  echo "the end of a call (record, top ten, high score) against 1,000 records (ratio of medians | ms min / median / max):"
  for records in 1000 100000 1000000; do
    local figures median
    figures=$(player_file_bench_ms "$bench" BM_CallEnd "$records")
    median=$(awk '{print $2}' <<<"$figures")
    [ -z "$base" ] && base=$median
    printf '  %8d records: %.2f | %s\n' "$records" "$(awk -v m="$median" -v b="$base" 'BEGIN{print m/b}')" \
      "$(awk '{printf "%.2f / %.2f / %.2f", $1, $2, $3}' <<<"$figures")"
  done
}

player_file_nodes() {
  local build=$1 records
  echo "16 nodes ending their calls together (3 rounds; the node test's figures):"
  for records in 100000 1000000; do
    local output line="" attempt
    # A run that fails is tried again (twice at most), and shown when none
    # gives figures.
    for attempt in 1 2 3; do
      output=$(TALVO_STRESS_NODES=16 TALVO_STRESS_ROUNDS=3 TALVO_STRESS_RECORDS=$records \
                 "$build/tests/e2e/e2e_tests" --gtest_filter=Nodes.CallsEndingTogetherLoseNoUpdate 2>&1 ||
                 true)
      line=$(grep -E '^\[ figures' <<<"$output" || true)
      [ -z "$line" ] || break
    done
    if [ -z "$line" ]; then
      printf '  %8d records: the node test gave no figures:\n' "$records"
      tail -n 20 <<<"$output" | sed 's/^/    /'
      continue
    fi
    python3 - "$records" "$line" <<'EOF'
import re, sys
records, line = sys.argv[1], sys.argv[2]
def number(pattern):
    found = re.search(pattern, line)
    return float(found.group(1)) if found else float('nan')
shortest, longest = number(r'shortest ([0-9.]+) ms'), number(r'longest ([0-9.]+) ms;')
wait, alone = number(r'wait for the lock ([0-9.]+) ms'), number(r'alone ([0-9.]+) ms')
wakeups = number(r'wake-ups while waiting (-?[0-9]+)')
print('  %8s records: longest end %.1f ms (%.2fx the end alone, %.1f ms), ends %.1f ms apart, '
      'longest lock wait %.1f ms, most wake-ups in one wait %s' %
      (int(records), longest, longest / alone, alone, longest - shortest if shortest == shortest else float('nan'),
       wait, 'n/a' if wakeups != wakeups else '%d' % wakeups))
EOF
  done
}

player_file_reset() {
  local build=$1 dir=$bench_work/reset
  player_file_door "$dir" 1000000 due
  cp "$dir/poker.dat" "$dir/poker.dat.orig"
  cp "$dir/reset.dat" "$dir/reset.dat.orig"
  local signon
  signon=$(player_file_time_pair "$dir" 5 1 "cat poker.dat" "$build/pokerdoor Poker.cfg --stdio")
  echo "sign-on with the weekly reset at 1,000,000 records (against cat | ms | peak RSS KiB):"
  echo "  $signon"
}

player_file_section() {
  local build
  build=$(bench_build_dir pokerdoor bench_player_file e2e_tests lock_probe)
  echo "== the player file =="
  player_file_signon "$build"
  player_file_call_end "$build"
  player_file_nodes "$build"
  player_file_reset "$build"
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
  if ((${#sections[@]} == 0)); then sections=(player line); fi
  local section
  for section in "${sections[@]}"; do
    case $section in
      player) player_file_section ;;
      line) line_section ;;
      *) echo "bench_scale.sh: no section \"$section\"" >&2; exit 2 ;;
    esac
  done
}

main
