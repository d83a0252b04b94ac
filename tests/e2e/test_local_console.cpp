// The local console as a real terminal shows it: code page 437 glyphs, PC
// colours with blink, and the status rows.
#include <gtest/gtest.h>

#include "tests/e2e/probe.h"

using harness::Process;
using harness::Screen;

namespace {

TEST(LocalConsole, CardSuitsAndBoxLinesShowAsTheirGlyphs) {
  struct Glyph {
    uint8_t byte;
    char32_t code;
  };
  const Glyph glyphs[] = {
      {0x03, U'\u2665'}, {0x04, U'\u2666'}, {0x05, U'\u2663'}, {0x06, U'\u2660'},
      {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xBB, U'\u2557'}, {0xBA, U'\u2551'},
      {0xC8, U'\u255A'}, {0xBC, U'\u255D'}, {0xC4, U'\u2500'}, {0xB3, U'\u2502'},
  };
  std::string step = "write:";
  std::string bytes;
  for (const Glyph& g : glyphs) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", g.byte);
    step += escaped;
    bytes += static_cast<char>(g.byte);
  }
  Process door(e2e::OnConsole({step, "key"}));
  ASSERT_TRUE(door.WaitForText(1, 1, bytes)) << e2e::Shown(door);
  Screen screen = door.GetScreen();
  for (size_t i = 0; i < std::size(glyphs); ++i) {
    const harness::Cell& cell = screen.At(static_cast<int>(i) + 1, 1);
    EXPECT_EQ(cell.code, glyphs[i].code) << "byte " << int{glyphs[i].byte};
    EXPECT_EQ(cell.fg, 7);
    EXPECT_EQ(cell.bg, 0);
  }
  door.TypeKeys("q");
  EXPECT_EQ(door.WaitExit(), 0);
}

TEST(LocalConsole, AllSixteenForegroundsAndBlinkingBackgroundsShowInTheirColours) {
  // Columns 1..16: foreground 0..15 on black; 17..24: white on background
  // 8..15, which blink over background 0..7.
  std::vector<std::string> steps;
  for (int fg = 0; fg < 16; ++fg) {
    steps.push_back("color:" + std::to_string(fg) + ",0");
    steps.push_back("write:F");
  }
  for (int bg = 8; bg < 16; ++bg) {
    steps.push_back("color:15," + std::to_string(bg));
    steps.push_back("write:B");
  }
  // The caller's own sequences, as a screen file would carry them.
  steps.push_back("write:\\x1b[0;5;1;37;44mX");
  steps.push_back("write:\\x1b[0;1;33;40mY");
  steps.push_back("write:\\x1b[0;5;31;42mZ");
  steps.push_back("write:\\x1b[0;37;40mG");
  steps.push_back("key");
  Process door(e2e::OnConsole(steps));
  ASSERT_TRUE(door.WaitForText(1, 1, std::string(16, 'F') + std::string(8, 'B') + "XYZG"))
      << e2e::Shown(door);
  Screen screen = door.GetScreen();
  for (int fg = 0; fg < 16; ++fg) {
    const harness::Cell& cell = screen.At(fg + 1, 1);
    EXPECT_EQ(cell.fg, fg) << "column " << fg + 1;
    EXPECT_EQ(cell.bg, 0) << "column " << fg + 1;
    EXPECT_FALSE(cell.blink) << "column " << fg + 1;
  }
  for (int bg = 8; bg < 16; ++bg) {
    const harness::Cell& cell = screen.At(bg + 9, 1);
    EXPECT_EQ(cell.fg, 15) << "column " << bg + 9;
    EXPECT_EQ(cell.bg, bg - 8) << "column " << bg + 9;
    EXPECT_TRUE(cell.blink) << "column " << bg + 9;
  }
  struct Expected {
    int column, fg, bg;
    bool blink;
  };
  for (const Expected& e : {Expected{25, 15, 1, true}, Expected{26, 14, 0, false},
                            Expected{27, 4, 2, true}, Expected{28, 7, 0, false}}) {
    const harness::Cell& cell = screen.At(e.column, 1);
    EXPECT_EQ(cell.fg, e.fg) << "column " << e.column;
    EXPECT_EQ(cell.bg, e.bg) << "column " << e.column;
    EXPECT_EQ(cell.blink, e.blink) << "column " << e.column;
  }
  door.TypeKeys("q");
  EXPECT_EQ(door.WaitExit(), 0);
}

TEST(LocalConsole, StatusRowsShowTheCallerBlackOnLightGrey) {
  Process door(e2e::OnConsole(
      {"--name=Sysop Tester", "--security=10", "--program=Talvo Poker", "key"}));
  ASSERT_TRUE(e2e::WaitUntilWaiting(door)) << e2e::Shown(door);
  Screen screen = door.GetScreen();
  EXPECT_EQ(screen.Row(24), e2e::RowWith({{2, "Sysop Tester "},
                                           {35, "Talvo Poker"},
                                           {66, "Time On  :   0"}}))
      << e2e::Shown(door);
  EXPECT_EQ(screen.Row(25), e2e::RowWith({{2, "Security Level: 10"},
                                           {33, "[HOME] For Help"},
                                           {52, "(LOCAL)"},
                                           {66, "Time Left : 60"}}))
      << e2e::Shown(door);
  for (int y = 24; y <= 25; ++y)
    for (int x = 1; x <= harness::kColumns; ++x) {
      ASSERT_EQ(screen.At(x, y).fg, 0) << x << "," << y;
      ASSERT_EQ(screen.At(x, y).bg, 7) << x << "," << y;
    }
  door.TypeKeys("q");
  EXPECT_EQ(door.WaitExit(), 0);
}

TEST(LocalConsole, OutputScrollsInsideRowsOneToTwentyThree) {
  // 30 lines: the last 22 stay above the cursor's row, the status rows
  // are untouched.
  std::vector<std::string> steps;
  for (int i = 1; i <= 30; ++i) steps.push_back("writeln:line " + std::to_string(i));
  steps.push_back("key");
  Process door(e2e::OnConsole(steps));
  ASSERT_TRUE(door.WaitForText(1, 22, "line 30 ")) << e2e::Shown(door);
  Screen screen = door.GetScreen();
  EXPECT_TRUE(screen.HasText(1, 1, "line 9 ")) << e2e::Shown(door);
  EXPECT_EQ(screen.Row(23), std::string(80, ' '));
  EXPECT_TRUE(screen.HasText(66, 25, "Time Left : 60")) << e2e::Shown(door);
  EXPECT_EQ(screen.cursorX, 1);
  EXPECT_EQ(screen.cursorY, 23);
  door.TypeKeys("q");
  EXPECT_EQ(door.WaitExit(), 0);
}

TEST(LocalConsole, BeepRingsTheTerminalBellInLocalMode) {
  Process door(e2e::OnConsole({"beep", "key"}));
  ASSERT_TRUE(e2e::WaitUntilWaiting(door)) << e2e::Shown(door);
  door.TypeKeys("q");
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(door.BellCount(), 1);
}

}  // namespace
