#!/usr/bin/env bash
# Makes docs/game-screen.png from what the real door sends a caller: one
# call on standard input and output, a wager and a draw, and the caller's
# screen after the draw rendered by ansilove.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v ansilove >/dev/null || { echo "ansilove is needed: apt-get install ansilove" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
scripts/demo_call.sh "$dir/out.bin"
python3 - "$dir/out.bin" "$dir/game.ans" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
start = data.rfind(b'\x1b[2J')
end = data.find(b'Press (', data.find(b'You Drew'))
open(sys.argv[2], 'wb').write(data[start:end])
PY
ansilove -c 80 -o docs/game-screen.png "$dir/game.ans" >/dev/null
echo "wrote docs/game-screen.png"
