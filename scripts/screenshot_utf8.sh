#!/usr/bin/env bash
# Makes docs/game-screen-utf8.png: the same call as scripts/screenshot.sh,
# with --charset=utf8, shown as a UTF-8 terminal of the xterm kind shows
# it: the bytes are decoded as UTF-8 and drawn in DejaVu Sans Mono.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's python3-pil is for the system's own python3.
python3 -c 'import PIL' 2>/dev/null || PATH=/usr/bin:$PATH
python3 -c 'import PIL' 2>/dev/null || { echo "Pillow is needed: apt-get install python3-pil" >&2; exit 1; }
font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
[ -r "$font" ] || { echo "DejaVu Sans Mono is needed: apt-get install fonts-dejavu-core" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
scripts/demo_call.sh "$dir/out.bin" --charset=utf8
python3 - "$dir/out.bin" docs/game-screen-utf8.png "$font" <<'PY'
import re, sys
from PIL import Image, ImageDraw, ImageFont
data = open(sys.argv[1], 'rb').read()
end = data.find(b'Press (', data.find(b'You Drew'))
text = data[:end].decode('utf-8')
# The terminal's 16 colours (xterm's), in ANSI order.
palette = ['#000000', '#cd0000', '#00cd00', '#cdcd00', '#0000ee', '#cd00cd', '#00cdcd', '#e5e5e5',
           '#7f7f7f', '#ff0000', '#00ff00', '#ffff00', '#5c5cff', '#ff00ff', '#00ffff', '#ffffff']
rows, cols = 25, 80
blank = (' ', 7, 0)
grid = [[blank] * cols for _ in range(rows)]
x = y = 0
fg, bg, bold = 7, 0, False
for m in re.finditer(r'\x1b\[([0-9;]*)([A-Za-z])|\x1b.|[\s\S]', text):
    if m.group(2):
        params = [int(p) if p else 0 for p in m.group(1).split(';')] if m.group(1) else []
        final = m.group(2)
        if final == 'm':
            for p in params or [0]:
                if p == 0: fg, bg, bold = 7, 0, False
                elif p == 1: bold = True
                elif 30 <= p <= 37: fg = p - 30
                elif 40 <= p <= 47: bg = p - 40
        elif final in 'Hf':
            y = (params[0] if params and params[0] else 1) - 1
            x = (params[1] if len(params) > 1 and params[1] else 1) - 1
        elif final == 'J' and params[:1] == [2]:
            grid = [[blank] * cols for _ in range(rows)]
        elif final == 'K':
            for i in range(x, cols): grid[y][i] = (' ', fg, bg)
        continue
    c = m.group(0)
    if c.startswith('\x1b'): continue
    if c == '\r': x = 0
    elif c == '\n': y = min(y + 1, rows - 1)
    elif c == '\b': x = max(x - 1, 0)
    elif c >= ' ':
        if x >= cols: x, y = 0, min(y + 1, rows - 1)
        grid[y][x] = (c, fg + (8 if bold else 0), bg)
        x += 1
font = ImageFont.truetype(sys.argv[3], 16)
cw, ch = 10, 19
image = Image.new('RGB', (cols * cw, rows * ch), palette[0])
draw = ImageDraw.Draw(image)
for r in range(rows):
    for c in range(cols):
        g, f, b = grid[r][c]
        draw.rectangle([c * cw, r * ch, c * cw + cw - 1, r * ch + ch - 1], fill=palette[b])
        if g != ' ':
            draw.text((c * cw, r * ch), g, font=font, fill=palette[f])
image.save(sys.argv[2])
PY
echo "wrote docs/game-screen-utf8.png"
