/*
 * Checks the bytes that turn an 80 by 25 screen of characters and colour attributes into terminal
 * output. BuildFrame compares the source with what the ShownFrame records as already on the
 * terminal and emits the difference, so the tests can compare exact strings. The fixture draws one
 * blank frame first, and each later Frame call both returns the changes and makes them the new
 * starting point. The attribute and restore sequences are also tested on their own.
 */
#include "platform/render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using platform::Cell;

// A terminal that has been shown one blank light-grey-on-black screen with
// the cursor at the top left.
class RenderTest : public testing::Test {
 protected:
  void SetUp() override {
    cells.fill(Cell{' ', 0x07});
    source.cells = &cells;
    // Uses up the clearing and full drawing of the first frame, so that a test sees just its own
    // changes.
    Frame();
  }
  std::string Frame() {
    std::string out;
    platform::BuildFrame(source, shown, out);
    return out;
  }
  // Columns and rows count from 1, as on the terminal: (10, 5) is cell 4 * 80 + 9 = 329. Nothing
  // checks the range, so x must stay within 1 to 80 and y within 1 to 25.
  Cell& At(int x, int y) { return cells[static_cast<size_t>((y - 1) * 80 + (x - 1))]; }
  void CursorAt(int x, int y) {
    source.cursorX = x;
    source.cursorY = y;
  }

  platform::ScreenCells cells;
  platform::FrameSource source;
  platform::ShownFrame shown;
};

std::string Sgr(uint8_t attr, bool blink) {
  std::string out;
  platform::AppendAttributeSgr(attr, blink, out);
  return out;
}

// The PC numbers blue as 1 and red as 4, ANSI the other way round, so the codes cannot be had by
// adding 30: colour 1 becomes 34 and colour 4 becomes 31.
TEST(AttributeSgr, PcColoursInAnsiOrder) {
  const int foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int background[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      SCOPED_TRACE(std::to_string(fg) + " on " + std::to_string(bg));
      EXPECT_EQ(Sgr(static_cast<uint8_t>(bg << 4 | fg), true),
                "\x1b[0;" + std::to_string(foreground[fg]) + ";" + std::to_string(background[bg]) + "m");
    }
  }
}

TEST(AttributeSgr, BitSevenBlinksOrBrightensTheBackground) {
  struct Case {
    uint8_t attr;
    bool blink;
    const char* sgr;
  };
  const Case cases[] = {
      {0x1E, true, "\x1b[0;93;44m"},      // yellow on blue
      {0x9F, true, "\x1b[0;97;44;5m"},    // white on blinking blue
      {0x9F, false, "\x1b[0;97;104m"},    // white on bright blue
      {0xCE, true, "\x1b[0;93;41;5m"},    // yellow on blinking red
      {0x70, false, "\x1b[0;30;47m"},     // bit 7 clear: blink does not matter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    EXPECT_EQ(Sgr(c.attr, c.blink), c.sgr);
  }
}

TEST_F(RenderTest, FirstFrameClearsAndDrawsEveryCellWithoutControlBytes) {
  // Every byte value on screen, control codes included: none may reach the
  // terminal as a control (a BEL, a line end, an ESC).
  for (int i = 0; i < 2000; ++i) cells[static_cast<size_t>(i)] = Cell{static_cast<uint8_t>(i), 0x07};
  platform::ShownFrame fresh;
  std::string out;
  platform::BuildFrame(source, fresh, out);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[?7l\x1b[H\x1b[2J", 0), 0u);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<uint8_t>(out[i]);
    if (b == 0x1B) {
      ASSERT_LT(i + 1, out.size());
      EXPECT_EQ(out[i + 1], '[') << "at " << i;
    } else {
      // Bytes from 0x80 up are allowed, being parts of UTF-8 glyphs.
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << int(b) << " at " << i;
    }
  }
  EXPECT_NE(out.find("\xE2\x99\xA5"), std::string::npos);  // 03h, the heart
  EXPECT_NE(out.find("\xE2\x8C\x82"), std::string::npos);  // 7Fh, the house
  EXPECT_NE(out.find("\x1b[25;1H"), std::string::npos);
  // 2000 glyphs of at most 3 bytes make 6000; a 10-byte colour sequence repeated for each cell
  // would add 20000 and break the bound.
  EXPECT_LT(out.size(), 16000u);
}

TEST_F(RenderTest, UnchangedFrameEmitsNothing) {
  EXPECT_EQ(Frame(), "");
  At(3, 3) = Cell{'x', 0x1E};
  Frame();
  EXPECT_EQ(Frame(), "");
}

TEST_F(RenderTest, ChangedCellEmitsMoveColourAndGlyph) {
  At(10, 5) = Cell{'A', 0x1E};
  // With the cursor elsewhere, a closing move would follow the glyph.
  CursorAt(11, 5);  // where writing the cell leaves the terminal's cursor
  EXPECT_EQ(Frame(), "\x1b[5;10H\x1b[0;93;44mA");
}

TEST_F(RenderTest, RunOfCellsNeedsOneMoveAndKeepsTheColourInForce) {
  At(1, 3) = Cell{'A', 0x07};
  At(2, 3) = Cell{'B', 0x07};
  At(3, 3) = Cell{'C', 0x07};
  At(70, 3) = Cell{'D', 0x07};
  CursorAt(71, 3);
  EXPECT_EQ(Frame(), "\x1b[3;1HABC\x1b[3;70HD");
}

TEST_F(RenderTest, GlyphsOfCardSuitsAndBoxes) {
  const uint8_t row[] = {0x03, 0x04, 0x05, 0x06, 0xC9, 0xCD, 0xBB, 0xBA, 0xDB};
  // No move or colour is expected, since the cursor already stands at the top left and 0x07 is in
  // force.
  for (int i = 0; i < 9; ++i) At(1 + i, 1) = Cell{row[i], 0x07};
  CursorAt(10, 1);
  EXPECT_EQ(Frame(), "♥♦♣♠╔═╗║█");
}

TEST_F(RenderTest, SwitchingBlinkRedrawsOnlyBitSevenCells) {
  At(1, 2) = Cell{'X', 0x9F};
  At(2, 2) = Cell{'Y', 0x1F};
  CursorAt(3, 2);
  EXPECT_EQ(Frame(), "\x1b[2;1H\x1b[0;97;44;5mX\x1b[0;97;44mY");
  source.blink = false;
  // Only X is redrawn, which leaves the terminal's cursor in column 2.
  CursorAt(2, 2);
  EXPECT_EQ(Frame(), "\x1b[2;1H\x1b[0;97;104mX");
}

// Each step emits just what changed since the frame before. Showing the cursor again sends no
// shape, because the underline was never replaced while hidden.
TEST_F(RenderTest, CursorPositionVisibilityAndShape) {
  CursorAt(20, 10);
  EXPECT_EQ(Frame(), "\x1b[10;20H");
  source.cursorShape = 0x2000;  // hidden
  EXPECT_EQ(Frame(), "\x1b[?25l");
  source.cursorShape = 0x0607;  // the normal underline, already in force
  EXPECT_EQ(Frame(), "\x1b[?25h");
  source.cursorShape = 0x0007;  // block
  EXPECT_EQ(Frame(), "\x1b[1 q");
  source.cursorShape = 0x0407;  // half: still a block
  EXPECT_EQ(Frame(), "");
}

TEST_F(RenderTest, FirstFrameSetsTheCursorState) {
  platform::ShownFrame fresh;
  std::string out;
  platform::BuildFrame(source, fresh, out);
  EXPECT_NE(out.find("\x1b[3 q"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);

  // With shapes switched off the sequence ending in " q" must be left out entirely.
  source.cursorShapes = false;
  platform::ShownFrame plain;
  out.clear();
  platform::BuildFrame(source, plain, out);
  EXPECT_EQ(out.find(" q"), std::string::npos);
}

TEST_F(RenderTest, BottomRightCellThenCursorMovesBack) {
  At(80, 25) = Cell{'Z', 0x07};
  CursorAt(80, 25);
  // The terminal's cursor is not trusted after the last column.
  EXPECT_EQ(Frame(), "\x1b[25;80HZ\x1b[25;80H");
}

TEST_F(RenderTest, SmallerTerminalGetsWhatFits) {
  source.rows = 24;
  source.columns = 60;
  At(1, 25) = Cell{'S', 0x70};
  At(61, 1) = Cell{'R', 0x70};
  // Both changed cells lie outside 60 by 24 and are dropped, while the cursor is held at the last
  // row and column that exist.
  CursorAt(70, 25);
  EXPECT_EQ(Frame(), "\x1b[24;60H");
}

TEST(RestoreSequence, NormalColoursWrapCursorAndPosition) {
  std::string out;
  // The position is passed as column, then row, but the sequence wants the row first: 5, 7 becomes
  // 7;5.
  platform::AppendRestoreSequence(5, 7, true, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[?7h\x1b[?25h\x1b[0 q\x1b[7;5H");
  out.clear();
  platform::AppendRestoreSequence(1, 25, false, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H");
}

}  // namespace
