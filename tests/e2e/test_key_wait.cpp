// The limits of a key wait under a faked clock: three idle periods, the
// caller's time, a call that passes midnight, and keys that keep a call
// alive.
#include <gtest/gtest.h>

#include "tests/e2e/probe.h"

using harness::Process;
using harness::Screen;

namespace {

const std::string kIdleMessage = "Keyboard input time has expired!";
const std::string kTimeMessage = "Sorry, your time has expired!";
const std::string kNoon = "2026-12-21 12:00:00";

// The exit message is written on row 23 in yellow; its own line end then
// scrolls the window, so that it stays on row 22.
bool ShowsExitMessage(const Screen& s, const std::string& message) {
  if (!s.HasText(1, 22, message)) return false;
  for (int x = 1; x <= static_cast<int>(message.size()); ++x)
    if (s.At(x, 22).fg != 14 || s.At(x, 22).bg != 0) return false;
  return true;
}

TEST(KeyWait, ThreeIdlePeriodsEndALocalCall) {
  SKIP_WITHOUT_FAKETIME();
  Process door(e2e::WithClock(e2e::OnConsole({"key"}), kNoon, 100));
  // The status line is redrawn after each period: after the second one the
  // door still waits.
  ASSERT_TRUE(door.WaitForText(66, 24, "Time On  :   2")) << e2e::Shown(door);
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_TRUE(ShowsExitMessage(door.GetScreen(), kIdleMessage)) << e2e::Shown(door);
}

TEST(KeyWait, CallerGetsExactlyTheExitMessageWhenALimitEndsTheCall) {
  SKIP_WITHOUT_FAKETIME();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string start;
    double rate;
    std::string message;
    double leastFakeSeconds;  // the call cannot have ended sooner
  };
  const Case cases[] = {
      {"idle", {"key"}, kNoon, 100, kIdleMessage, 180},
      {"no time left", {"--time=0", "key"}, kNoon, 1, kTimeMessage, 0},
      // Two minutes run out before the idle limit does.
      {"two minutes", {"--time=2", "key"}, kNoon, 100, kTimeMessage, 120},
      // Three minutes across midnight end at 00:02:30, before three idle
      // periods could.
      {"midnight", {"--time=3", "key"}, "2026-12-21 23:59:30", 100, kTimeMessage, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Process door(e2e::WithClock(e2e::OnLine(c.args), c.start, c.rate));
    ASSERT_EQ(door.WaitExit(), 0) << harness::Printable(door.LineOutput());
    EXPECT_GE(door.FakeSecondsElapsed(), c.leastFakeSeconds);
    EXPECT_EQ(harness::Printable(door.LineOutput()),
              harness::Printable(e2e::ExitMessageBytes(c.message) + e2e::kGrey));
  }
}

TEST(KeyWait, NoTimeLeftEndsTheCallAtTheFirstKeyWait) {
  Process door(e2e::OnConsole({"--time=0", "key"}));
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_TRUE(ShowsExitMessage(door.GetScreen(), kTimeMessage)) << e2e::Shown(door);
}

TEST(KeyWait, TwoMinutesLeftOutlastTheFirstIdlePeriod) {
  SKIP_WITHOUT_FAKETIME();
  Process door(e2e::WithClock(e2e::OnConsole({"--time=2", "key"}), kNoon, 50));
  ASSERT_TRUE(door.WaitForScreen([](const Screen& s) {
    return s.HasText(66, 24, "Time On  :   1") && s.HasText(66, 25, "Time Left :  1");
  })) << e2e::Shown(door);
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_GE(door.FakeSecondsElapsed(), 120);
}

TEST(KeyWait, MinutesAndIdlePeriodsCountOnAcrossMidnight) {
  SKIP_WITHOUT_FAKETIME();
  Process door(
      e2e::WithClock(e2e::OnConsole({"--time=3", "key"}), "2026-12-21 23:59:30", 50));
  // The first idle period ends at 00:00:31: its redraw shows one minute on.
  ASSERT_TRUE(door.WaitForScreen([](const Screen& s) {
    return s.HasText(66, 24, "Time On  :   1") && s.HasText(66, 25, "Time Left :  2");
  })) << e2e::Shown(door);
  ASSERT_TRUE(door.WaitForScreen([](const Screen& s) {
    return s.HasText(66, 24, "Time On  :   2") && s.HasText(66, 25, "Time Left :  1");
  })) << e2e::Shown(door);
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_GE(door.FakeSecondsElapsed(), 180);
}

TEST(KeyWait, AKeyInEachMinuteKeepsTheCallAlivePastThreeMinutes) {
  SKIP_WITHOUT_FAKETIME();
  // Slow enough that a key every 50 faked seconds stays far from the limit
  // on a busy machine.
  Process door(e2e::WithClock(e2e::OnConsole({"keys"}), kNoon, 30));
  ASSERT_TRUE(e2e::WaitUntilWaiting(door)) << e2e::Shown(door);
  std::string echoed;
  for (char key : std::string("abcde")) {
    door.TypeKeys(std::string(1, key));
    char hex[8];
    std::snprintf(hex, sizeof hex, "[%02X]", key);
    echoed += hex;
    ASSERT_TRUE(door.WaitForText(1, 1, echoed)) << e2e::Shown(door);
    if (key != 'e') door.SleepFakeSeconds(50);
  }
  // The redraw on entering the last wait shows more than three minutes on.
  ASSERT_TRUE(door.WaitForText(66, 24, "Time On  :   3")) << e2e::Shown(door);
  EXPECT_TRUE(door.Running());
  door.TypeKeys("q");
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_TRUE(door.GetScreen().HasText(1, 1, echoed + "[71]")) << e2e::Shown(door);
}

TEST(KeyWait, ExitMessageIsShownBeforeTheOneSecondPause) {
  SKIP_WITHOUT_FAKETIME();
  // At a fifth of real speed the pause lasts five real seconds.
  {
    SCOPED_TRACE("local console");
    Process door(e2e::WithClock(e2e::OnConsole({"--time=0", "key"}), kNoon, 0.2));
    EXPECT_TRUE(door.WaitForScreen(
        [](const Screen& s) { return ShowsExitMessage(s, kTimeMessage); }))
        << e2e::Shown(door);
    EXPECT_TRUE(door.Running());
    EXPECT_EQ(door.WaitExit(), 0);
  }
  {
    SCOPED_TRACE("caller's line");
    Process door(e2e::WithClock(e2e::OnLine({"--time=0", "key"}), kNoon, 0.2));
    EXPECT_TRUE(door.WaitForLineOutput(kTimeMessage)) << harness::Printable(door.LineOutput());
    EXPECT_TRUE(door.Running());
    EXPECT_EQ(door.WaitExit(), 0);
  }
}

}  // namespace
