// The PC's 80 x 25 text screen as a value: the cells, the window that
// output goes to, the cursor in it, the text attribute that writing uses and
// the cursor position that ESC[s keeps. It knows nothing of a terminal or a
// speaker: the console holds one and shows it, and a test or a fuzzer can
// make as many as it likes and compare them with ==.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Screen memory: row after row, 2 bytes a cell (character, attribute).
using ScreenCells = std::array<Cell, kScreenColumns * kScreenRows>;
static_assert(sizeof(ScreenCells) == 4000);

// The output window, in whole-screen coordinates (both corners inside).
struct ScreenWindow {
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;
  bool operator==(const ScreenWindow&) const = default;
};

// The rows are kept as a ring: a scroll of a window as wide as the screen
// moves the row order, not the cells, so a line feed at the bottom costs
// the same whatever the window's height. At gives a cell wherever its row
// lies; Cells gives the screen in its order, row after row, for a reader of
// the whole screen at once.
struct Screen {
  ScreenWindow window{};
  int x = 1, y = 1;  // cursor, relative to the window
  uint8_t attr = 0x07;
  int savedX = 1, savedY = 1;  // kept by ESC[s, relative to the window

  Screen();
  // Screens are the same when they show the same cells, whatever the order
  // their rows lie in.
  bool operator==(const Screen& other) const;

  // The cell at a column and row of the whole screen (both from 1).
  Cell& At(int column, int row) {
    return ring_[static_cast<size_t>(rowOf_[static_cast<size_t>(row - 1)] * kScreenColumns +
                                     (column - 1))];
  }
  const Cell& At(int column, int row) const {
    return ring_[static_cast<size_t>(rowOf_[static_cast<size_t>(row - 1)] * kScreenColumns +
                                     (column - 1))];
  }
  // The whole screen, row after row: the rows are put in their order first.
  // The reference holds until the next scroll.
  ScreenCells& Cells();

  int Width() const { return window.right - window.left + 1; }
  int Height() const { return window.bottom - window.top + 1; }

  // A window that does not fit the screen is ignored; a new one homes the
  // cursor.
  void SetWindow(int x1, int y1, int x2, int y2);

  // Moves the cursor, relative to the window; a position outside the window
  // is ignored.
  void GotoXY(int column, int row) {
    if (column < 1 || row < 1 || column > Width() || row > Height()) return;
    x = column;
    y = row;
  }

  // Clears the window with the text attribute and homes the cursor.
  void ClearWindow();
  // Clears from the cursor to the right edge of the window.
  void ClearToEndOfLine();
  // Scrolls the window up one row, filling the new row with the text
  // attribute.
  void ScrollUp();
  // Goes down a row, scrolling at the bottom of the window.
  void LineFeed() {
    if (y < Height())
      ++y;
    else
      ScrollUp();
  }

  // Writes one byte as the run time's console does: BS moves one column left
  // (without erasing), LF goes down a row, CR to the first column, BEL does
  // nothing here (the screen has no speaker); every other byte is a glyph at
  // the cursor, and the cursor wraps at the right edge of the window.
  void WriteChar(uint8_t c) {
    switch (c) {
      case 0x07:
        return;
      case 0x08:
        if (x > 1) --x;
        return;
      case 0x0A:
        LineFeed();
        return;
      case 0x0D:
        x = 1;
        return;
      default:
        break;
    }
    At(window.left + x - 1, window.top + y - 1) = Cell{c, attr};
    if (x < Width()) {
      ++x;
    } else {
      x = 1;
      LineFeed();
    }
  }

  // Writes bytes that are all glyphs (no BEL, BS, LF or CR) in one go.
  void WriteGlyphs(const char* glyphs, size_t count);

 private:
  ScreenCells ring_{};
  // Where each row of the screen lies in ring_ (0 for the first).
  std::array<uint8_t, kScreenRows> rowOf_{};
};

}  // namespace platform
