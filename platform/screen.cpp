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
  while (count > 0) {
    int room = width - x + 1;
    int run = static_cast<int>(std::min<size_t>(count, static_cast<size_t>(room)));
    // As words, made a vector at a time, then copied into the row.
    uint16_t words[kScreenColumns];
    // A cell's word holds its character in the byte the cell has first.
    const auto* bytes = reinterpret_cast<const uint8_t*>(glyphs);
    const uint16_t attrBits = std::bit_cast<uint16_t>(Cell{0, attr});
    const int shift = std::bit_cast<uint16_t>(Cell{1, 0}) == 1 ? 0 : 8;
    // Whole pieces of 16 with a count the compiler knows, then the rest.
    int i = 0;
    for (; i + 16 <= run; i += 16)
      for (int j = 0; j < 16; ++j)
        words[i + j] = static_cast<uint16_t>(attrBits | bytes[i + j] << shift);
    for (; i < run; ++i) words[i] = static_cast<uint16_t>(attrBits | bytes[i] << shift);
    std::memcpy(&At(window.left + x - 1, window.top + y - 1), words,
                static_cast<size_t>(run) * sizeof(Cell));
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
