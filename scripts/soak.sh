#!/usr/bin/env bash
# Keeps one door in play for MINUTES: a driver on the caller's line wagers a
# dollar, draws and goes on, deal after deal, and the door's resident memory
# (VmRSS) and open files (/proc/PID/fd) are printed at the start, every
# minute and at the end.
#   scripts/soak.sh [MINUTES]   (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
cmake -S . -B build >/dev/null
cmake --build build -j"${JOBS:-6}" --target pokerdoor >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp install/ptable.dat install/wpoker.dat "$dir"/
printf 'GAP\r\n./\r\nThe Soak BBS\r\nSysop\r\n0\r\n' > "$dir/Poker.cfg"
# A caller with 999 minutes; one play a day of 30000 hands.
printf 'COM1:\r\n38400\r\n\r\n1\r\n\r\n\r\n\r\n\r\n\r\nSoak Caller\r\nTown\r\n\r\n\r\n\r\n20\r\n\r\n\r\n\r\n999\r\nGR\r\n' > "$dir/DOOR.SYS"
printf '1\r\n30000\r\n\r\n\r\n9\r\n2\r\n' > "$dir/Sysop.cfg"
python3 - "$PWD/build/pokerdoor" "$dir" "$minutes" <<'PY'
import os, subprocess, sys, threading, time

door, workdir, minutes = sys.argv[1], sys.argv[2], float(sys.argv[3])
proc = subprocess.Popen([door, "Poker.cfg", "--stdio"], cwd=workdir, stdin=subprocess.PIPE,
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
deals = 0
tail = b""

def drain():
    # Reads all the door sends, counting the results of the deals.
    global deals, tail
    while True:
        data = proc.stdout.read(65536)
        if not data:
            return
        text = tail + data
        deals += text.count(b"You Drew")
        tail = text[-16:]

threading.Thread(target=drain, daemon=True).start()

def sample():
    rss = "?"
    with open(f"/proc/{proc.pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                rss = line.split()[1]
    return int(rss), len(os.listdir(f"/proc/{proc.pid}/fd"))

def send(keys):
    proc.stdin.write(keys)
    proc.stdin.flush()

# Through the welcome screens to the table.
for _ in range(4):
    send(b"\r")
    time.sleep(0.5)
start = time.monotonic()
rss0, fds0 = sample()
print(f"start: VmRSS {rss0} kB, {fds0} open files", flush=True)
next_report = start + 60
end = start + minutes * 60
try:
    while time.monotonic() < end:
        if proc.poll() is not None:
            sys.exit(f"the door ended early with code {proc.returncode}")
        # A dollar, draw, Enter for the next deal.
        send(b"1\r")
        time.sleep(0.05)
        send(b"d")
        time.sleep(0.05)
        send(b"\r")
        time.sleep(0.05)
        if time.monotonic() >= next_report:
            rss, fds = sample()
            print(f"{(time.monotonic() - start) / 60:4.1f} min: VmRSS {rss} kB, {fds} open files, "
                  f"{deals} deals", flush=True)
            next_report += 60
    rss1, fds1 = sample()
finally:
    if proc.poll() is None:
        proc.kill()
    proc.wait()
print(f"end after {minutes:g} min and {deals} deals: VmRSS {rss1} kB ({rss1 - rss0:+d}), "
      f"{fds1} open files ({fds1 - fds0:+d})")
PY
