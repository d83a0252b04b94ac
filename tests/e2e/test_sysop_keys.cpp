// The sysop's keys typed on the real terminal while the door waits for a
// key, and the keys that reach the program as bytes.
#include <gtest/gtest.h>

#include "tests/e2e/probe.h"

using harness::Process;
using harness::Screen;

namespace {

const char* const kF6 = "\x1b[17~";
const char* const kF7 = "\x1b[18~";
const char* const kF9 = "\x1b[20~";

const std::string kBlankRow(harness::kColumns, ' ');

TEST(SysopKeys, F6AndF7ChangeTimeLeftAtOnce) {
  Process door(e2e::OnConsole({"keys"}));
  ASSERT_TRUE(e2e::WaitUntilWaiting(door)) << e2e::Shown(door);
  door.TypeKeys(kF6);
  EXPECT_TRUE(door.WaitForText(66, 25, "Time Left : 55")) << e2e::Shown(door);
  door.TypeKeys(std::string(kF7) + kF7);
  EXPECT_TRUE(door.WaitForText(66, 25, "Time Left : 65")) << e2e::Shown(door);
  door.TypeKeys("q");
  EXPECT_EQ(door.WaitExit(), 0);
  // The sysop keys never reach the program.
  EXPECT_EQ(door.GetScreen().Row(1), e2e::RowWith({{1, "[71]"}})) << e2e::Shown(door);
}

TEST(SysopKeys, HomeTogglesTheHelpLayoutAndBack) {
  const std::string help24 = e2e::RowWith(
      {{2, "[F6] Take 5 Minutes"}, {30, "[ALT]+[D] Drop To DOS"}, {65, "[F9] Quit Door"}});
  const std::string help25 = e2e::RowWith({{2, "[F7] Give 5 Minutes"}, {30, "[F10] Chat Mode"}});
  Process door(e2e::OnConsole({"--name=Ann Example", "--security=20", "keys"}));
  ASSERT_TRUE(e2e::WaitUntilWaiting(door)) << e2e::Shown(door);
  door.TypeKeys("\x1b[H");
  ASSERT_TRUE(door.WaitForScreen([&](const Screen& s) {
    return s.Row(24) == help24 && s.Row(25) == help25;
  })) << e2e::Shown(door);
  // F6 in help mode changes the time; the help layout stays.
  door.TypeKeys(kF6);
  EXPECT_EQ(door.GetScreen().Row(24), help24);
  door.TypeKeys("\x1b[1~");
  const std::string normal24 = e2e::RowWith({{2, "Ann Example "}, {66, "Time On  :   0"}});
  const std::string normal25 = e2e::RowWith({{2, "Security Level: 20"},
                                             {33, "[HOME] For Help"},
                                             {52, "(LOCAL)"},
                                             {66, "Time Left : 55"}});
  EXPECT_TRUE(door.WaitForScreen([&](const Screen& s) {
    return s.Row(24) == normal24 && s.Row(25) == normal25;
  })) << e2e::Shown(door);
  door.TypeKeys("q");
  EXPECT_EQ(door.WaitExit(), 0);
}

TEST(SysopKeys, F9EndsTheDoorAtOnceWithoutAnyText) {
  Process door(e2e::OnConsole({"write:before", "keys", "write:after"}));
  ASSERT_TRUE(e2e::WaitUntilWaiting(door)) << e2e::Shown(door);
  door.TypeKeys(kF9);
  EXPECT_EQ(door.WaitExit(), 0);
  Screen screen = door.GetScreen();
  EXPECT_EQ(screen.Row(1), e2e::RowWith({{1, "before"}})) << e2e::Shown(door);
  for (int y = 2; y <= 23; ++y) EXPECT_EQ(screen.Row(y), kBlankRow) << "row " << y;
  // The exit procedure has taken the status line away.
  EXPECT_EQ(screen.Row(24), kBlankRow) << e2e::Shown(door);
  EXPECT_EQ(screen.Row(25), kBlankRow) << e2e::Shown(door);
}

TEST(SysopKeys, ExtendedKeysThatAreNoSysopKeysAreSwallowed) {
  Process door(e2e::OnConsole({"keys"}));
  ASSERT_TRUE(e2e::WaitUntilWaiting(door)) << e2e::Shown(door);
  // Up, Down, Right, Left, F1, Page Up, Insert, End, Shift+Tab.
  for (const char* key : {"\x1b[A", "\x1b[B", "\x1bOC", "\x1b[D", "\x1bOP", "\x1b[5~",
                          "\x1b[2~", "\x1b[F", "\x1b[Z"})
    door.TypeKeys(key);
  door.TypeKeys("a");
  ASSERT_TRUE(door.WaitForText(1, 1, "[61]")) << e2e::Shown(door);
  door.TypeKeys("q");
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(door.GetScreen().Row(1), e2e::RowWith({{1, "[61][71]"}})) << e2e::Shown(door);
}

TEST(SysopKeys, OrdinaryKeysArriveAsTheirPcBytes) {
  struct Key {
    std::string typed;
    std::string echo;
  };
  const Key keys[] = {
      {"a", "[61]"},
      {"\r", "[0D]"},
      {"\x7f", "[08]"},      // a terminal's Backspace is the PC's BS
      {"\xc3\xa9", "[82]"},  // é in UTF-8 is code page 437's 82h
      {"\x1b", "[1B]"},      // Escape alone, once no sequence follows
      {"Z", "[5A]"},
  };
  Process door(e2e::OnConsole({"keys"}));
  ASSERT_TRUE(e2e::WaitUntilWaiting(door)) << e2e::Shown(door);
  std::string echoed;
  for (const Key& key : keys) {
    door.TypeKeys(key.typed);
    echoed += key.echo;
    ASSERT_TRUE(door.WaitForText(1, 1, echoed))
        << harness::Printable(key.typed) << e2e::Shown(door);
  }
  door.TypeKeys("q");
  EXPECT_EQ(door.WaitExit(), 0);
}

}  // namespace
