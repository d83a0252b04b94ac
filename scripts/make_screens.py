#!/usr/bin/env python3
"""Builds install/ptable.dat and install/wpoker.dat from a cell model."""
import os
import sys

ANSI_DIGIT = "04261537"
def sgr(attr):
    s = "\x1b[0"
    if attr & 0x80: s += ";5"
    if attr & 0x08: s += ";1"
    s += ";3" + ANSI_DIGIT[attr & 7] + ";4" + ANSI_DIGIT[(attr >> 4) & 7] + "m"
    return s

def A(fg, bg): return fg | (bg << 4)

class Screen:
    def __init__(self, rows, fill_attr):
        self.rows = rows
        # cell: [byte, attr, fixed]; fixed: the attribute of a space matters
        self.c = [[[0x20, fill_attr, False] for _ in range(80)] for _ in range(rows)]
    def put(self, x, y, text, attr, fixed=True):
        if isinstance(text, str): text = text.encode('latin-1')
        for i, b in enumerate(text):
            cell = self.c[y - 1][x - 1 + i]
            cell[0], cell[1], cell[2] = b, attr, fixed
    def fill(self, x1, y1, x2, y2, attr, ch=0x20, fixed=False):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.c[y - 1][x - 1] = [ch, attr, fixed]

    def encode_row(self, y, prefix=b""):
        row = self.c[y - 1]
        out = bytearray(prefix)
        def run(cells, start_attr):
            cur = start_attr
            buf = bytearray()
            for ch, attr, fixed in cells:
                eff = attr
                # A space shows only its background: keep the foreground in effect.
                if ch == 0x20 and not fixed and cur is not None and (cur & 0xF0) == (attr & 0xF0):
                    eff = cur
                if eff != cur:
                    buf += sgr(eff).encode('latin-1')
                    cur = eff
                buf.append(ch)
            return buf, cur
        c80 = row[79]
        if c80[0] != 0x20 or (c80[1] & 0x70) != 0:
            # Column 80 first, then the rest: the line never ends in column 80,
            # so a terminal that wraps at once and one that defers agree.
            out += ("\x1b[%d;80H" % y).encode() + sgr(c80[1]).encode() + bytes([c80[0]])
            out += ("\x1b[%d;1H" % y).encode()
            body, _ = run(row[:79], None)
        else:
            out += ("\x1b[%d;1H" % y).encode()
            body, _ = run(row[:79], None)
        out += body
        return bytes(out)

    def encode(self):
        lines = []
        for y in range(1, self.rows + 1):
            prefix = b"\x1b[0;37;40m\x1b[2J" if y == 1 else b""
            line = self.encode_row(y, prefix)
            assert len(line) < 255, (y, len(line))
            lines.append(line)
        return b"".join(l + b"\r\n" for l in lines)

# Box characters, code page 437.
DH, DV, DTL, DTR, DBL, DBR = 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC
SH, SV = 0xC4, 0xB3
DV_SR, DV_SL = 0xC7, 0xB6          # double vertical with single right / left
HEART, DIAMOND, CLUB, SPADE = 3, 4, 5, 6
UP, LO, FULL = 0xDF, 0xDC, 0xDB    # half blocks and the full block

def blocks(bitmap):
    """Pixel rows ("#" set) to text rows of half blocks, two pixel rows each."""
    rows = list(bitmap)
    if len(rows) % 2: rows.append(" " * len(rows[0]))
    out = []
    for i in range(0, len(rows), 2):
        top, bot = rows[i], rows[i + 1]
        line = bytearray()
        for t, b in zip(top, bot):
            t, b = t == "#", b == "#"
            line.append(FULL if t and b else UP if t else LO if b else 0x20)
        out.append(bytes(line))
    return out

def word_bitmap(font, word, gap=1):
    height = len(next(iter(font.values())))
    rows = [""] * height
    for i, ch in enumerate(word):
        glyph = font[ch]
        for r in range(height):
            rows[r] += (" " * gap if i else "") + glyph[r]
    return rows

SMALL = {  # 4 x 4 pixels
    "T": ["####", " ## ", " ## ", " ## "],
    "A": [" ## ", "#  #", "####", "#  #"],
    "L": ["#   ", "#   ", "#   ", "####"],
    "V": ["#  #", "#  #", "#  #", " ## "],
    "O": [" ## ", "#  #", "#  #", " ## "],
    "P": ["### ", "#  #", "### ", "#   "],
    "K": ["#  #", "# # ", "### ", "#  #"],
    "E": ["####", "#   ", "### ", "####"],
    "R": ["### ", "#  #", "### ", "#  #"],
    " ": ["  ", "  ", "  ", "  "],
}

BIG = {  # 5 x 5 pixels
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  "],
    "A": [" ### ", "#   #", "#####", "#   #", "#   #"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#####"],
    "V": ["#   #", "#   #", "#   #", " # # ", "  #  "],
    "O": [" ### ", "#   #", "#   #", "#   #", " ### "],
    "P": ["#### ", "#   #", "#### ", "#    ", "#    "],
    "K": ["#   #", "#  # ", "###  ", "#  # ", "#   #"],
    "E": ["#####", "#    ", "#### ", "#    ", "#####"],
    "R": ["#### ", "#   #", "#### ", "#  # ", "#   #"],
    " ": ["   "] * 5,
}

def frame(s, x1, y1, x2, y2, attr):
    s.put(x1, y1, bytes([DTL]) + bytes([DH]) * (x2 - x1 - 1) + bytes([DTR]), attr, False)
    s.put(x1, y2, bytes([DBL]) + bytes([DH]) * (x2 - x1 - 1) + bytes([DBR]), attr, False)
    for y in range(y1 + 1, y2):
        s.put(x1, y, bytes([DV]), attr, False)
        s.put(x2, y, bytes([DV]), attr, False)

def centre(s, y, text, attr, fixed=False):
    if isinstance(text, str): text = text.encode('latin-1')
    s.put((80 - len(text)) // 2 + 1, y, text, attr, fixed)

def game_screen():
    BLUE = A(3, 1)
    s = Screen(22, A(7, 0))
    # Title over black: the name in half-block letters between the suits.
    title = word_bitmap(SMALL, "TALVO POKER")
    rows = blocks(title)
    width = len(rows[0])
    x0 = (80 - width) // 2 + 1
    split = len(word_bitmap(SMALL, "TALVO ")[0])  # where POKER starts
    for i, r in enumerate(rows):
        s.put(x0, 1 + i, r[:split], A(14, 0), False)
        s.put(x0 + split, 1 + i, r[split:], A(15, 0), False)
    # The four suits beside the name on either side.
    for x in (x0 - 7, x0 + width + 4):
        s.put(x, 1, bytes([SPADE, 0x20, HEART]), A(15, 0), False)
        s.put(x + 2, 1, bytes([HEART]), A(12, 0), False)
        s.put(x, 2, bytes([DIAMOND, 0x20, CLUB]), A(12, 0), False)
        s.put(x + 2, 2, bytes([CLUB]), A(15, 0), False)
    # The table: blue from row 3 to row 22 inside a double frame.
    s.fill(1, 3, 80, 22, BLUE)
    frame(s, 1, 3, 80, 22, A(11, 1))
    # Hold labels.
    for x in (11, 25, 39, 53, 67):
        s.put(x, 12, "Hold", BLUE)
    # The line between the table and the panel.
    s.put(1, 13, bytes([DV_SR]) + bytes([SH]) * 78 + bytes([DV_SL]), A(11, 1), False)
    # The panel, rows 14 to 20, as the game redraws it.
    s.fill(2, 14, 79, 20, BLUE, fixed=True)
    s.put(7, 14, "Turns Left", BLUE)
    s.put(4, 16, "Wager -> ", A(11, 1))
    s.put(70, 17, "Cash Left", A(10, 1))
    s.put(5, 18, "Options:", A(12, 1)); s.put(13, 18, " 'R'", A(13, 1))
    s.put(17, 18, "  to Repeat Last Wager", A(14, 1))
    s.put(14, 19, "'Q'", A(13, 1)); s.put(17, 19, "  to Quit to BBS", A(11, 1))
    s.put(14, 20, "'P'", A(13, 1)); s.put(17, 20, "  PayOff Odds", A(14, 1))
    s.put(49, 18, b"\xda" + b"\xc4" * 25 + b"\xbf", BLUE)
    s.put(49, 19, b"\xb3" + b" " * 25 + b"\xb3", BLUE)
    s.put(49, 20, b"\xc0" + b"\xc4" * 25 + b"\xd9", BLUE)
    # The foot of the frame carries the suits, centred on the 78 columns inside.
    suits = ((SPADE, 15), (HEART, 12), (DIAMOND, 12), (CLUB, 15))
    foot = b"\xb5 " + b"  ".join(bytes([sym]) for sym, _ in suits) + b" \xc6"
    x = 2 + (78 - len(foot)) // 2
    s.put(x, 22, foot, A(11, 1), False)
    for i, (sym, fg) in enumerate(suits):
        s.put(x + 2 + 3 * i, 22, bytes([sym]), A(fg, 1), False)
    return s

def welcome_screen():
    s = Screen(22, A(7, 0))
    frame(s, 1, 1, 80, 9, A(9, 0))
    rows = blocks(word_bitmap(BIG, "TALVO POKER"))
    width = len(rows[0])
    x0 = (80 - width) // 2 + 1
    # Gold from the top down: white, yellow, brown.
    for i, r in enumerate(rows):
        s.put(x0, 3 + i, r, (A(15, 0), A(14, 0), A(6, 0))[i], False)
    for x in (x0 - 6, x0 + width + 3):
        s.put(x, 3, bytes([SPADE, 0x20, HEART]), A(15, 0), False)
        s.put(x + 2, 3, bytes([HEART]), A(12, 0), False)
        s.put(x, 5, bytes([DIAMOND, 0x20, CLUB]), A(12, 0), False)
        s.put(x + 2, 5, bytes([CLUB]), A(15, 0), False)
    centre(s, 7, "Five Card Draw Video Poker", A(11, 0))
    centre(s, 10, "presented by", A(8, 0))
    # A royal flush of small cards, rows 19 to 21.
    cw, gap = 7, 3
    cx = (80 - (5 * cw + 4 * gap)) // 2 + 1
    for i, label in enumerate(["10", "J", "Q", "K", "A"]):
        x = cx + i * (cw + gap)
        face = A(0, 7)
        s.fill(x, 19, x + cw - 1, 21, face, fixed=True)
        mark = (label + chr(SPADE)).encode('latin-1')
        s.put(x + 1, 19, mark, face)
        s.put(x + 3, 20, bytes([SPADE]), face)
        s.put(x + cw - 1 - len(mark), 21, mark, face)
    return s

USAGE = """usage: make_screens.py DIRECTORY
Writes ptable.dat (the game screen) and wpoker.dat (the welcome screen)
into DIRECTORY, e.g. scripts/make_screens.py install
"""

def main(argv):
    if len(argv) != 2:
        sys.stderr.write(USAGE)
        return 2
    dest = argv[1]
    for name, screen in (("ptable.dat", game_screen()), ("wpoker.dat", welcome_screen())):
        path = os.path.join(dest, name)
        try:
            with open(path, "wb") as f:
                f.write(screen.encode())
        except OSError as e:
            sys.stderr.write("make_screens.py: cannot write %s: %s\n" % (path, e.strerror))
            return 1
    return 0

if __name__ == "__main__":
    sys.exit(main(sys.argv))
