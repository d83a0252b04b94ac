#include "platform/render.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform {

namespace {

// The ANSI colour number of each PC colour 0..7 (the PC puts blue first).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// DECSCUSR shapes for the PC cursor: blinking block, blinking underline.
constexpr int kBlockCursor = 1;
constexpr int kUnderlineCursor = 3;

void AppendInt(std::string& out, int n) {
  char digits[12];
  int length = 0;
  unsigned value = n < 0 ? 0u : static_cast<unsigned>(n);
  do {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (length > 0) out += digits[--length];
}

void AppendCursorMove(std::string& out, int x, int y) {
  out += "\x1b[";
  AppendInt(out, y);
  out += ';';
  AppendInt(out, x);
  out += 'H';
}

// Attribute bit 7 draws differently with blink on and off.
int StyleOf(uint8_t attr, bool blink) {
  return (attr & 0x80) && blink ? attr | 0x100 : attr;
}

bool CursorHidden(uint16_t shape) { return (shape >> 8) & 0x20; }

// A cursor from scan line 5 down is the PC's underline; taller ones are blocks.
int CursorStyleOf(uint16_t shape) {
  return ((shape >> 8) & 0x1F) >= 5 ? kUnderlineCursor : kBlockCursor;
}

}  // namespace

void AppendAttributeSgr(uint8_t attr, bool blink, std::string& out) {
  const int foreground = attr & 0x0F;
  const int background = (attr >> 4) & 0x07;
  out += "\x1b[0;";
  AppendInt(out, (foreground & 8 ? 90 : 30) + kAnsiColour[foreground & 7]);
  out += ';';
  if ((attr & 0x80) && !blink) {
    AppendInt(out, 100 + kAnsiColour[background]);
  } else {
    AppendInt(out, 40 + kAnsiColour[background]);
    if (attr & 0x80) out += ";5";
  }
  out += 'm';
}

void BuildFrame(const FrameSource& source, ShownFrame& shown, std::string& out) {
  const int rows = source.rows > 0 ? std::min(source.rows, kScreenRows) : kScreenRows;
  const int columns =
      source.columns > 0 ? std::min(source.columns, kScreenColumns) : kScreenColumns;
  const int terminalColumns = source.columns > 0 ? source.columns : kScreenColumns;
  const bool full = !shown.valid;
  if (full) {
    // Autowrap off, so that the cell of the bottom right corner never
    // scrolls the terminal.
    out += "\x1b[0m\x1b[?7l\x1b[H\x1b[2J";
    shown.style = -1;
    shown.x = 1;
    shown.y = 1;
    shown.cursorHidden = -1;
    shown.cursorStyle = -1;
  }
  const bool blinkChanged = shown.blink != source.blink;
  const ScreenCells& cells = *source.cells;

  for (int y = 1; y <= rows; ++y) {
    for (int x = 1; x <= columns; ++x) {
      const size_t i = static_cast<size_t>((y - 1) * kScreenColumns + (x - 1));
      const Cell& cell = cells[i];
      Cell& old = shown.cells[i];
      if (!full && cell == old && !(blinkChanged && (cell.attr & 0x80))) continue;
      if (shown.x != x || shown.y != y) AppendCursorMove(out, x, y);
      const int style = StyleOf(cell.attr, source.blink);
      if (style != shown.style) {
        AppendAttributeSgr(cell.attr, source.blink, out);
        shown.style = style;
      }
      out += Cp437ToUtf8(cell.ch);
      old = cell;
      shown.y = y;
      // At the terminal's last column the cursor stays put (autowrap off).
      shown.x = x < terminalColumns ? x + 1 : 0;
    }
  }
  shown.valid = true;
  shown.blink = source.blink;

  const int cursorX = std::clamp(source.cursorX, 1, columns);
  const int cursorY = std::clamp(source.cursorY, 1, rows);
  const bool hidden = CursorHidden(source.cursorShape);
  if (!hidden && source.cursorShapes) {
    const int style = CursorStyleOf(source.cursorShape);
    if (style != shown.cursorStyle) {
      out += "\x1b[";
      AppendInt(out, style);
      out += " q";
      shown.cursorStyle = style;
    }
  }
  if (shown.x != cursorX || shown.y != cursorY) {
    AppendCursorMove(out, cursorX, cursorY);
    shown.x = cursorX;
    shown.y = cursorY;
  }
  if (static_cast<int>(hidden) != shown.cursorHidden) {
    out += hidden ? "\x1b[?25l" : "\x1b[?25h";
    shown.cursorHidden = hidden;
  }
}

void AppendRestoreSequence(int x, int y, bool cursorShapes, std::string& out) {
  out += "\x1b[0m\x1b[?7h\x1b[?25h";
  if (cursorShapes) out += "\x1b[0 q";
  AppendCursorMove(out, x, y);
}

}  // namespace platform
