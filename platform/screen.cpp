#include "platform/screen.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {

namespace {

// Fills columns x1..x2 of a whole-screen row with blanks in the attribute.
void BlankRow(Screen& screen, int row, int x1, int x2) {
  // The cells of a row lie together: they are written as 16-bit words in a
  // row of their own, which the compiler fills a vector at a time, and
  // copied in one go.
  uint16_t blanks[kScreenColumns];
  const auto count = static_cast<size_t>(x2 - x1 + 1);
  std::fill_n(blanks, kScreenColumns, std::bit_cast<uint16_t>(Cell{' ', screen.attr}));
  std::memcpy(&screen.At(x1, row), blanks, count * sizeof(Cell));
}

}  // namespace

Screen::Screen() {
  for (size_t row = 0; row < rowOf_.size(); ++row) rowOf_[row] = static_cast<uint8_t>(row);
}

bool Screen::operator==(const Screen& other) const {
  if (window != other.window || x != other.x || y != other.y || attr != other.attr ||
      savedX != other.savedX || savedY != other.savedY)
    return false;
  for (int row = 1; row <= kScreenRows; ++row)
    if (!std::equal(&At(1, row), &At(1, row) + kScreenColumns, &other.At(1, row))) return false;
  return true;
}

ScreenCells& Screen::Cells() {
  bool inOrder = true;
  for (size_t row = 0; row < rowOf_.size(); ++row) inOrder = inOrder && rowOf_[row] == row;
  if (!inOrder) {
    ScreenCells ordered;
    for (int row = 1; row <= kScreenRows; ++row)
      std::copy_n(&At(1, row), kScreenColumns, &ordered[static_cast<size_t>((row - 1) * kScreenColumns)]);
    ring_ = ordered;
    for (size_t row = 0; row < rowOf_.size(); ++row) rowOf_[row] = static_cast<uint8_t>(row);
  }
  return ring_;
}

void Screen::SetWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > kScreenColumns || y2 > kScreenRows || x1 > x2 ||
      y1 > y2)
    return;
  window = ScreenWindow{x1, y1, x2, y2};
  x = 1;
  y = 1;
}

void Screen::ClearWindow() {
  for (int row = window.top; row <= window.bottom; ++row)
    BlankRow(*this, row, window.left, window.right);
  x = 1;
  y = 1;
}

void Screen::ClearToEndOfLine() {
  // With the window's left edge at 10 and x at 3, clearing starts at screen column 12.
  BlankRow(*this, window.top + y - 1, window.left + x - 1, window.right);
}

void Screen::ScrollUp() {
  if (window.left == 1 && window.right == kScreenColumns) {
    // Whole rows: the top row of the window becomes its new bottom row.
    std::rotate(rowOf_.begin() + (window.top - 1), rowOf_.begin() + window.top,
                rowOf_.begin() + window.bottom);
  } else {
    const int width = Width();
    for (int row = window.top; row < window.bottom; ++row)
      std::copy_n(&At(window.left, row + 1), width, &At(window.left, row));
  }
  BlankRow(*this, window.bottom, window.left, window.right);
}

void Screen::WriteGlyphs(const char* glyphs, size_t count) {
  const int width = Width();
  const uint8_t attribute = attr;
  while (count > 0) {
    const int room = width - x + 1;
    const int run = static_cast<int>(std::min<size_t>(count, static_cast<size_t>(room)));
    // Straight into the row's cells: most runs are a word or two, for
    // which a copy through a buffer of their own costs more than the cells.
    Cell* __restrict cells = &At(window.left + x - 1, window.top + y - 1);
    const auto* __restrict bytes = reinterpret_cast<const uint8_t*>(glyphs);
    for (int i = 0; i < run; ++i) cells[i] = Cell{bytes[i], attribute};
    glyphs += run;
    count -= static_cast<size_t>(run);
    if (run < room) {
      x += run;
    } else {
      x = 1;
      LineFeed();
    }
  }
}

}  // namespace platform
