// The harness itself, on plain programs: the faked clock and the colours
// read back from the terminal emulator, which every other test relies on.
#include <gtest/gtest.h>

#include "tests/e2e/probe.h"

namespace {

TEST(Harness, FakedClockStartsAtTheChosenDateAndTime) {
  SKIP_WITHOUT_FAKETIME();
  harness::Options options;
  options.program = "/bin/date";
  options.args = {"+%Y-%m-%d %H:%M %Z"};
  options.stdio = harness::Stdio::kLinePipes;
  options.clock = harness::FakeClock{"2026-12-21 23:59:00", 1};
  harness::Process date(options);
  ASSERT_EQ(date.WaitExit(), 0) << date.ErrorOutput();
  EXPECT_EQ(date.LineOutput(), "2026-12-21 23:59 UTC\n");
}

TEST(Harness, TerminalColoursReadAsPcColourNumbers) {
  harness::Options options;
  options.program = "/usr/bin/printf";
  // ANSI red on blue; bright yellow on bright magenta; blinking cyan.
  options.args = {"\\033[0;31;44mR\\033[0;93;105mY\\033[0;5;36mC\\033[?25l"};
  harness::Process printf(options);
  ASSERT_EQ(printf.WaitExit(), 0) << printf.ErrorOutput();
  harness::Screen s = printf.GetScreen();
  ASSERT_TRUE(s.HasText(1, 1, "RYC")) << s.Dump();
  EXPECT_EQ(s.At(1, 1).fg, 4);
  EXPECT_EQ(s.At(1, 1).bg, 1);
  EXPECT_EQ(s.At(2, 1).fg, 14);
  EXPECT_EQ(s.At(2, 1).bg, 13);
  EXPECT_EQ(s.At(3, 1).fg, 3);
  EXPECT_EQ(s.At(3, 1).bg, 0);  // the terminal's default background
  EXPECT_TRUE(s.At(3, 1).blink);
  EXPECT_FALSE(s.At(2, 1).blink);
  EXPECT_FALSE(s.cursorVisible);
}

}  // namespace
