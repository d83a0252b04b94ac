// The UTILITY library's exit screens as the set-up utility shows them, their
// absence in the door, and the one-shot file UTILITY.GO.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/probe.h"

using harness::Process;
using harness::Screen;

namespace {

const std::string kBlankRow(harness::kColumns, ' ');


// Twenty lines on the screen before the program ends, so that the scroll of
// the exit screen shows.
std::vector<std::string> TwentyLinesThen(std::vector<std::string> steps) {
  std::vector<std::string> all;
  for (int i = 1; i <= 20; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "writeln:L%02d", i);
    all.push_back(line);
  }
  all.insert(all.end(), steps.begin(), steps.end());
  return all;
}

void ExpectBoxColours(const Screen& s, int top, int bottom) {
  for (int y = top; y <= bottom; ++y)
    for (int x = 1; x <= 77; ++x) {
      const harness::Cell& c = s.At(x, y);
      if (c.fg == 15) {
        EXPECT_EQ(c.bg, 4) << x << "," << y;  // a value, white on red
      } else {
        EXPECT_EQ(c.fg, 14) << x << "," << y;
        EXPECT_EQ(c.bg, 4) << x << "," << y;
      }
    }
}

TEST(ExitScreens, RunTimeErrorShowsItsBoxAndWaitsForAKey) {
  const std::string path = std::filesystem::canonical(DOORKIT_PROBE_PATH).string();
  Process door(e2e::OnConsole(TwentyLinesThen({"--utility", "runerror:5"})));
  const std::vector<std::string> rows = {
      e2e::BoxBorder('\xC9', '\xBB'),
      e2e::BoxRow(std::string(18, ' ') + "Program Terminated by Run-Time Error!"),
      e2e::BoxRow(" Program       -", path),
      e2e::BoxRow(" Error Code    -", "5"),
      e2e::BoxRow(" Error Address -", "0000:0000"),
      e2e::BoxRow(std::string(23, ' ') + "Press <any key> to Continue"),
      e2e::BoxBorder('\xC8', '\xBC'),
  };
  ASSERT_TRUE(door.WaitForScreen([&](const Screen& s) { return s.Row(24) == rows[6]; }))
      << e2e::Shown(door);
  Screen s = door.GetScreen();
  for (int y = 18; y <= 24; ++y)
    EXPECT_EQ(s.Row(y), rows[static_cast<size_t>(y - 18)]) << "row " << y << e2e::Shown(door);
  // The screen scrolled up 8 rows first.
  EXPECT_EQ(s.Row(12), e2e::RowWith({{1, "L20"}})) << e2e::Shown(door);
  EXPECT_EQ(s.Row(25), kBlankRow);
  ExpectBoxColours(s, 18, 24);
  for (int y : {20, 21, 22}) EXPECT_EQ(s.At(19, y).fg, 15) << "value of row " << y;
  EXPECT_EQ(s.At(18 + static_cast<int>(path.size()), 20).fg, 15);
  EXPECT_EQ(s.cursorX, 52);
  EXPECT_EQ(s.cursorY, 23);
  EXPECT_TRUE(door.Running());
  door.TypeKeys("x");
  EXPECT_EQ(door.WaitExit(), 5);
}

TEST(ExitScreens, HaltWith255ShowsTheOperatorBox) {
  Process door(e2e::OnConsole(TwentyLinesThen({"--utility", "halt:255"})));
  const std::vector<std::string> rows = {
      e2e::BoxBorder('\xC9', '\xBB'),
      e2e::BoxRow("    Program Terminated by Operator !"),
      e2e::BoxRow("      Press <any key> to Continue"),
      e2e::BoxBorder('\xC8', '\xBC'),
  };
  ASSERT_TRUE(door.WaitForScreen([&](const Screen& s) { return s.Row(21) == rows[3]; }))
      << e2e::Shown(door);
  Screen s = door.GetScreen();
  for (int y = 18; y <= 21; ++y)
    EXPECT_EQ(s.Row(y), rows[static_cast<size_t>(y - 18)]) << "row " << y << e2e::Shown(door);
  EXPECT_EQ(s.Row(12), e2e::RowWith({{1, "L20"}})) << e2e::Shown(door);
  for (int y = 13; y <= 17; ++y) EXPECT_EQ(s.Row(y), kBlankRow) << "row " << y;
  for (int y = 22; y <= 25; ++y) EXPECT_EQ(s.Row(y), kBlankRow) << "row " << y;
  ExpectBoxColours(s, 18, 21);
  EXPECT_EQ(s.cursorX, 35);
  EXPECT_EQ(s.cursorY, 20);
  EXPECT_TRUE(door.Running());
  // An extended key (F1) is taken whole.
  door.TypeKeys("\x1bOP");
  EXPECT_EQ(door.WaitExit(), 255);
}

TEST(ExitScreens, CtrlCAtAKeyWaitOfTheUtilityIsABreak) {
  // The utility has no door start-up, so no start time: a long time limit
  // keeps the key wait from ending on it.
  Process door(
      e2e::OnConsole({"--utility", "--time=9999", "write:ready", "key", "write:after"}));
  // What was written shows once the program waits for a key.
  ASSERT_TRUE(door.WaitForText(1, 1, "ready")) << e2e::Shown(door);
  door.TypeKeys("\x03");
  ASSERT_TRUE(door.WaitForText(1, 19, "\xBA    Program Terminated by Operator !"))
      << e2e::Shown(door);
  door.TypeKeys(" ");
  EXPECT_EQ(door.WaitExit(), 255);
  EXPECT_FALSE(door.GetScreen().RowContains(1, "after")) << e2e::Shown(door);
}

TEST(ExitScreens, NoBoxForExitCodeZeroNorInTheDoor) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {"utility, halt 0", {"--utility", "writeln:hello", "halt:0"}, 0},
      {"door, run-time error", {"writeln:hello", "runerror:5"}, 5},
      {"door, halt 255", {"writeln:hello", "halt:255"}, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Process door(e2e::OnConsole(c.args));
    // No key is typed: a box would wait for one.
    ASSERT_EQ(door.WaitExit(), c.code) << e2e::Shown(door);
    Screen s = door.GetScreen();
    EXPECT_EQ(s.Row(1), e2e::RowWith({{1, "hello"}})) << e2e::Shown(door);
    for (int y = 2; y <= 25; ++y) EXPECT_EQ(s.Row(y), kBlankRow) << "row " << y;
  }
}

TEST(ExitScreens, HeadlessUtilityLogsTheBoxAndDoesNotWait) {
  harness::Options options = e2e::OnConsole({"--stdio", "--utility", "runerror:5"});
  options.stdio = harness::Stdio::kLinePipes;
  Process door(options);
  EXPECT_EQ(door.WaitExit(), 5);
  const std::string log = door.ErrorOutput();
  EXPECT_NE(log.find("Program Terminated by Run-Time Error!"), std::string::npos) << log;
  EXPECT_NE(log.find(" Error Code    - 5"), std::string::npos) << log;
  EXPECT_NE(log.find(" Error Address - 0000:0000"), std::string::npos) << log;
  EXPECT_EQ(door.LineOutput(), "");
}

TEST(UtilityGoFile, IsGoneAfterStartUp) {
  struct Case {
    const char* name;
    std::string contents;
    std::filesystem::perms mode;
  };
  using std::filesystem::perms;
  const Case cases[] = {
      {"with text", "GO\r\nsecond line\r\n", perms::owner_read | perms::owner_write},
      {"read-only", "GO\r\n", perms::owner_read | perms::group_read | perms::others_read},
      {"empty", "", perms::owner_read | perms::owner_write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir dir;
    dir.Write("UTILITY.GO", c.contents);
    std::filesystem::permissions(dir.File("UTILITY.GO"), c.mode);
    harness::Options options = e2e::OnConsole({"halt:0"});
    options.workdir = dir.Path();
    Process door(options);
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("UTILITY.GO")));
  }
}

TEST(UtilityGoFile, ADirectoryOfThatNameIsLeftAlone) {
  harness::TempDir dir;
  std::filesystem::create_directory(dir.File("UTILITY.GO"));
  harness::Options options = e2e::OnConsole({"halt:0"});
  options.workdir = dir.Path();
  Process door(options);
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("UTILITY.GO")));
}

}  // namespace
