// The screen's rows kept as a ring: whatever order the rows lie in after
// scrolls, each cell reads as a screen moved cell by cell would have it,
// the whole screen reads in its order, and screens compare by what they
// show.
#include <gtest/gtest.h>

#include "platform/screen.h"
#include "platform/screen_frame.h"

namespace {

using platform::Cell;
using platform::kScreenColumns;
using platform::kScreenRows;
using platform::Screen;
using platform::ScreenCells;
using platform::ScreenWindow;

// A cell that says where it was written.
Cell Mark(int column, int row) {
  return Cell{static_cast<uint8_t>(column + row * 3), static_cast<uint8_t>(row)};
}

// The screen as a plain array of cells, moved one by one.
struct Model {
  ScreenCells cells{};
  Cell& At(int column, int row) {
    return cells[static_cast<size_t>((row - 1) * kScreenColumns + column - 1)];
  }
  void ScrollUp(const ScreenWindow& w, uint8_t attr) {
    for (int row = w.top; row < w.bottom; ++row)
      for (int column = w.left; column <= w.right; ++column) At(column, row) = At(column, row + 1);
    for (int column = w.left; column <= w.right; ++column) At(column, w.bottom) = Cell{' ', attr};
  }
};

void ExpectSame(const Screen& screen, Model& model) {
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      ASSERT_TRUE(screen.At(column, row) == model.At(column, row))
          << "column " << column << ", row " << row;
}

TEST(Screen, ScrolledRowsReadAsCellsMovedOneByOne) {
  const ScreenWindow kWindows[] = {{1, 1, 80, 25}, {1, 1, 80, 23}, {1, 5, 80, 20},
                                   {1, 24, 80, 25}, {1, 9, 80, 9},  {10, 3, 70, 22}};
  for (const ScreenWindow& w : kWindows) {
    for (int scrolls : {1, 7, 30}) {
      SCOPED_TRACE(testing::Message() << "window " << w.left << "," << w.top << " to " << w.right
                                      << "," << w.bottom << ", " << scrolls << " scrolls");
      Screen screen;
      Model model;
      for (int row = 1; row <= kScreenRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column)
          screen.At(column, row) = model.At(column, row) = Mark(column, row);
      // A whole-width window scrolls first, so that the rows are out of
      // order before the window under test does.
      screen.SetWindow(1, 2, 80, 24);
      screen.attr = 0x1F;
      screen.ScrollUp();
      model.ScrollUp(screen.window, 0x1F);
      screen.SetWindow(w.left, w.top, w.right, w.bottom);
      for (int i = 0; i < scrolls; ++i) {
        screen.attr = static_cast<uint8_t>(0x20 + i);
        screen.ScrollUp();
        model.ScrollUp(w, screen.attr);
        // Writing between scrolls lands where the model has it.
        screen.GotoXY(screen.Width() - 1, screen.Height());
        screen.WriteGlyphs("ab", 2);
        model.At(w.right - 1, w.bottom) = Cell{'a', screen.attr};
        model.At(w.right, w.bottom) = Cell{'b', screen.attr};
        // The cursor wraps after "b": the window scrolls again.
        model.ScrollUp(w, screen.attr);
      }
      ExpectSame(screen, model);

      // Read whole, the rows are in their order, and nothing moves.
      const Screen before = screen;
      EXPECT_TRUE(screen.Cells() == model.cells);
      EXPECT_TRUE(screen == before);
      ExpectSame(screen, model);

      // A screen with the same cells written in order is the same screen;
      // one cell apart, it is not.
      Screen plain;
      plain.Cells() = model.cells;
      plain.window = screen.window;
      plain.x = screen.x;
      plain.y = screen.y;
      plain.attr = screen.attr;
      EXPECT_TRUE(plain == before);
      plain.At(w.left, w.top).ch ^= 1;
      EXPECT_FALSE(plain == before);
    }
  }
}

TEST(Screen, AFrameOfScrolledRowsIsShownInTheirOrder) {
  platform::ScreenFrame sent;
  Screen& screen = sent.screen;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) screen.At(column, row) = Mark(column, row);
  screen.SetWindow(1, 1, 80, 23);
  for (int i = 0; i < 5; ++i) screen.ScrollUp();
  platform::ScreenFrame shown;
  ASSERT_TRUE(platform::DecodeScreenFrame(platform::EncodeScreenFrame(sent), shown));
  EXPECT_TRUE(shown.screen == screen);
  EXPECT_TRUE(shown.screen.At(7, 1) == Mark(7, 6));
  EXPECT_TRUE(shown.screen.At(7, 24) == Mark(7, 24));
}

}  // namespace
