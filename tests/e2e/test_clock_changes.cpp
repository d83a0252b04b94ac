// The call's limits when the time of day jumps: a clock set back or
// forward while the door runs, and the changes of summer time. The time
// left and the records go by the call, not by the clock.
#include <stdio.h>
#include <time.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/probe.h"
#include "tests/e2e/whole_call.h"

using harness::Process;
using harness::Screen;
using harness::TempDir;
using namespace std::literals;

namespace {

// The status line's two time fields as the probe shows them.
bool ShowsTimes(const Screen& s, int on, int left) {
  char onText[32], leftText[32];
  std::snprintf(onText, sizeof onText, "Time On  : %3d", on);
  std::snprintf(leftText, sizeof leftText, "Time Left :%3d", left);
  return s.HasText(66, 24, onText) && s.HasText(66, 25, leftText);
}

// Writes the faked clock's file in one step, so that the program never
// reads it half written.
void SetClock(const TempDir& dir, const std::string& when) {
  dir.Write("clock.new", "@" + when + "\n");
  ASSERT_EQ(std::rename(dir.File("clock.new").c_str(), dir.File("clock").c_str()), 0);
}

// The faked clock's start as an offset from the real clock: the moment
// (seconds since 1970, UTC) the test names.
std::string OffsetTo(time_t moment) {
  const long long offset = static_cast<long long>(moment) - static_cast<long long>(time(nullptr));
  return (offset >= 0 ? "+" : "") + std::to_string(offset);
}

time_t Utc(int year, int month, int day, int hour, int minute, int second) {
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return timegm(&t);
}

TEST(ClockChanges, AClockSetBackOrForwardKeepsTheCallsTime) {
  SKIP_WITHOUT_FAKETIME();
  struct Case {
    const char* name;
    std::string steppedTo;  // from 12:00:00 and the moment the call has run
  };
  const Case cases[] = {
      {"back 5 seconds", "2026-12-21 11:59:55"},
      {"back 3 hours", "2026-12-21 09:00:00"},
      {"forward 3 hours", "2026-12-21 15:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    SetClock(dir, "2026-12-21 12:00:00");
    harness::Options options = e2e::OnConsole({"--time=2", "keys"});
    options.clockFile = dir.File("clock");
    Process door(options);
    ASSERT_TRUE(door.WaitForScreen([](const Screen& s) { return ShowsTimes(s, 0, 2); }))
        << e2e::Shown(door);
    SetClock(dir, c.steppedTo);
    // The key wait after a key takes the clock again and redraws the times.
    door.TypeKeys("a");
    ASSERT_TRUE(door.WaitForText(1, 1, "[61]")) << e2e::Shown(door);
    door.TypeKeys("b");
    ASSERT_TRUE(door.WaitForText(1, 1, "[61][62]")) << e2e::Shown(door);
    EXPECT_TRUE(ShowsTimes(door.GetScreen(), 0, 2)) << e2e::Shown(door);
    EXPECT_TRUE(door.Running());
    door.TypeKeys("q");
    EXPECT_EQ(door.WaitExit(), 0);
  }
}

TEST(ClockChanges, SummerTimeChangesKeepTheCallsTime) {
  // Each call starts 30 seconds before the change, with three minutes to
  // go: the times count on by the minute, and the time limit ends the call
  // after three minutes of it.
  SKIP_WITHOUT_FAKETIME();
  struct Case {
    const char* name;
    const char* zone;
    time_t start;
  };
  const Case cases[] = {
      {"New York, spring", "America/New_York", Utc(2026, 3, 8, 6, 59, 30)},
      {"New York, autumn", "America/New_York", Utc(2026, 11, 1, 5, 59, 30)},
      {"Berlin, spring", "Europe/Berlin", Utc(2026, 3, 29, 0, 59, 30)},
      {"Berlin, autumn", "Europe/Berlin", Utc(2026, 10, 25, 0, 59, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::Options options =
        e2e::WithClock(e2e::OnConsole({"--time=3", "key"}), OffsetTo(c.start), 50);
    options.env.emplace_back("TZ", c.zone);
    Process door(options);
    ASSERT_TRUE(door.WaitForScreen([](const Screen& s) { return ShowsTimes(s, 1, 2); }))
        << e2e::Shown(door);
    ASSERT_TRUE(door.WaitForScreen([](const Screen& s) { return ShowsTimes(s, 2, 1); }))
        << e2e::Shown(door);
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_GE(door.FakeSecondsElapsed(), 180);
    EXPECT_TRUE(door.GetScreen().HasText(1, 22, "Sorry, your time has expired!"))
        << e2e::Shown(door);
  }
}

// A whole call of the door over midnight from Sunday to Monday, and over
// each change of summer time: the caller plays on with the time the drop
// file gave, and the record is dated the day of the sign-on.
TEST(ClockChanges, ACallAcrossMidnightOrASummerTimeChangePlaysOnAndIsSaved) {
  SKIP_WITHOUT_FAKETIME();
  struct Case {
    const char* name;
    const char* zone;
    time_t start;  // five seconds before the jump of the time of day
    std::string signOnDate;
  };
  const Case cases[] = {
      {"Sunday to Monday", "UTC", Utc(2026, 1, 11, 23, 59, 55), "01/11/26"},
      {"New York, spring", "America/New_York", Utc(2026, 3, 8, 6, 59, 55), "03/08/26"},
      {"New York, autumn", "America/New_York", Utc(2026, 11, 1, 5, 59, 55), "11/01/26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::Install install;
    e2e::Call call(install, OffsetTo(c.start), e2e::CallStart("Poker.cfg", {{"TZ", c.zone}}));
    ASSERT_NO_FATAL_FAILURE(
        e2e::PlayShortCall(call, {}, [&](const std::string& what, const Screen&) {
          if (what == "welcome") std::this_thread::sleep_for(6s);
        }));
    EXPECT_EQ(call.Bytes().find("expired"), std::string::npos);
    EXPECT_EQ(install.Read("poker.dat"),
              e2e::kSentinel + e2e::RecordBytes({e2e::kPlayer, c.signOnDate, 1000, 1, 0}));
  }
}

}  // namespace
