#!/usr/bin/env bash
# Makes docs/game-screen.png from what the real door sends a caller: one
# call on standard input and output, a wager and a draw, and the caller's
# screen after the draw rendered by ansilove.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v ansilove >/dev/null || { echo "ansilove is needed: apt-get install ansilove" >&2; exit 1; }
cmake -S . -B build >/dev/null && cmake --build build -j"$(nproc)" --target pokerdoor >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp install/ptable.dat install/wpoker.dat "$dir"/
printf 'GAP\r\n./\r\nThe Demo BBS\r\nSysop\r\n0\r\n' > "$dir/Poker.cfg"
printf 'COM1:\r\n38400\r\n\r\n1\r\n\r\n\r\n\r\n\r\n\r\nJane Player\r\nTown\r\n\r\n\r\n\r\n20\r\n\r\n\r\n\r\n45\r\nGR\r\n' > "$dir/DOOR.SYS"
printf '3\r\n10\r\n\r\n\r\n9\r\n2\r\n' > "$dir/Sysop.cfg"
(cd "$dir" && { sleep 1; printf '\r'; sleep 1; printf '\r'; sleep 1.5; printf '250\r'; sleep 1.5; printf '14'; sleep 0.5; printf 'd'; sleep 1.5; } |
  "$OLDPWD/build/pokerdoor" Poker.cfg --stdio > out.bin 2>/dev/null) || true
python3 - "$dir/out.bin" "$dir/game.ans" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
start = data.rfind(b'\x1b[2J')
end = data.find(b'Press (', data.find(b'You Drew'))
open(sys.argv[2], 'wb').write(data[start:end])
PY
ansilove -c 80 -o docs/game-screen.png "$dir/game.ans" >/dev/null
echo "wrote docs/game-screen.png"
