// The weekly reset's marker (reset.dat) in whole calls: a marker that is no
// date of the calendar, or one after today, never takes the players' money.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/probe.h"
#include "tests/e2e/whole_call.h"

namespace {

using namespace e2e;

std::string Players(const std::vector<Record>& records) {
  std::string bytes;
  for (const Record& r : records) bytes += RecordBytes(r);
  return bytes;
}

const std::string kTopTen = "Old Timer\r\n" + ScoreText(99999) + "\r\n";

// Calls on Wednesday 7 January 2026 (this week's Monday the 5th), each with
// a marker of its own: what the call leaves in reset.dat and the caller's
// cash, and what standard error says.
TEST(ResetMarker, DamagedMarkersInWholeCalls) {
  SKIP_WITHOUT_FAKETIME();
  struct Case {
    const char* marker;
    const char* markerAfter;
    int64_t cashAfter;
    const char* warning;  // "" for none
  };
  const Case cases[] = {
      // Last week's Monday: the week's reset is due.
      {"12/29/25", "01-05-26", 1000, ""},
      {"01/05/26", "01/05/26", 5000, ""},
      // No day of the calendar: this week's reset counts as done.
      {"02/30/26", "01-05-26", 5000, "reset.dat holds no date; this week's reset counts as done."},
      {"04/31/25", "01-05-26", 5000, "reset.dat holds no date"},
      {"12/32/25", "01-05-26", 5000, "reset.dat holds no date"},
      // After today (two-digit years are of the 1900s): kept, nobody reset.
      {"03/08/99", "03/08/99", 5000,
       "reset.dat holds 03/08/99, a day after today; nobody is reset until then"},
      {"01/12/26", "01/12/26", 5000, "reset.dat holds 01/12/26, a day after today"},
      {"01-08-26", "01-08-26", 5000, "a day after today"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    Install install;
    install.Write("reset.dat", c.marker);
    install.Write("poker.dat", Players({{"KOV", "", 0, 0, 0}, {kPlayer, "01/06/26", 5000, 2, 0}}));
    Call call(install, "2026-01-07 12:00:00");
    // The caller of a mid-week reset is offered the days since Monday.
    ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {c.cashAfter == 1000 ? "N" : "", true}));
    EXPECT_EQ(install.Read("reset.dat"), c.markerAfter);
    // The caller's cash, as the record's bytes 30 to 37 hold it.
    const std::string player = install.Read("poker.dat").substr(43);
    EXPECT_EQ(player.substr(30, 8), RecordBytes({kPlayer, "", c.cashAfter, 0, 0}).substr(30, 8));
    if (*c.warning != '\0') {
      EXPECT_NE(call.Errors().find(c.warning), std::string::npos) << call.Errors();
    } else {
      EXPECT_EQ(call.Errors().find("reset.dat"), std::string::npos) << call.Errors();
    }
  }
}

// The clock stepped back over midnight after Monday's reset: the Sunday
// calls and the next Monday call find a marker of today or later, and the
// week is reset once.
TEST(ResetMarker, AClockSetBackOverMondayResetsTheWeekOnce) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  install.Write("reset.dat", "01/05/26");
  install.Write("poker.dat", Players({{"KOV", "", 0, 0, 0}, {kPlayer, "01/09/26", 5000, 2, 0}}));
  install.Write("TopTen.dat", kTopTen);
  {
    Call call(install, "2026-01-12 00:05:00");
    ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {}));
  }
  EXPECT_EQ(install.Read("reset.dat"), "01/12/26");
  EXPECT_EQ(install.Read("poker.dat").substr(43), RecordBytes({kPlayer, "01/12/26", 1000, 1, 0}));

  // What the week's play brought since the reset, which no later reset of
  // this week may take.
  // Each call starts with 2 plays left.
  const Record won{kPlayer, "01/12/26", 7777, 2, 0};
  install.Write("TopTen.dat", kTopTen);
  for (const char* when : {"2026-01-11 23:55:00", "2026-01-11 23:58:00", "2026-01-12 00:01:00"}) {
    SCOPED_TRACE(when);
    install.Write("poker.dat", Players({{"KOV", "", 0, 0, 0}, won}));
    Call call(install, when);
    ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {}));
    EXPECT_EQ(install.Read("reset.dat"), "01/12/26");
    const std::string player = install.Read("poker.dat").substr(43);
    EXPECT_EQ(player.substr(30, 8), RecordBytes(won).substr(30, 8)) << "the cash was reset";
    EXPECT_TRUE(install.Has("TopTen.dat"));
    if (std::string(when).rfind("2026-01-11", 0) == 0) {
      EXPECT_NE(call.Errors().find("reset.dat holds 01/12/26, a day after today"),
                std::string::npos)
          << call.Errors();
    }
  }
}

}  // namespace
