#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "door/keyboard.h"
#include "platform/files.h"
#include "game/game_state.h"
#include "records/player.h"
#include "records/settings.h"
#include "records/weekly_reset.h"
#include "support/data_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Rec(const std::string& name, const std::string& date, Money cash, int16_t plays,
                uint16_t makeup = 0, uint8_t reserved = 0) {
  return EncodePlayerRecord({name, date, cash, plays, reserved, makeup});
}

// A day of March 1995; 6 March is a Monday.
platform::DateTime March(int day) { return {1995, 3, day, (day + 2) % 7, 9, 0, 0, 0}; }

TEST(ResetDecision, MondayResetsUnlessResetDatHoldsToday) {
  EXPECT_FALSE(MondayResetDue("03/06/95", "03/06/95"));
  EXPECT_FALSE(MondayResetDue("03/06/95", "03-06-95"));
  EXPECT_TRUE(MondayResetDue("03/06/95", "02/27/95"));
  EXPECT_TRUE(MondayResetDue("03/06/95", ""));
  EXPECT_FALSE(MondayResetDue("03/06/95", "03/13/95"));  // a later marker is no reset
}

TEST(ResetDecision, MidweekResetsWhenThisMondayIsAWeekOrMoreAfterResetDat) {
  struct Case {
    const char* thisMonday;
    const char* line;
    bool due;
  } cases[] = {
      {"03-06-95", "02-27-95", true},   // nobody called last Monday
      {"03-06-95", "02/27/95", true},
      {"03-06-95", "03/06/95", false},  // this week's Monday reset
      {"03-06-95", "03-01-95", false},  // 5 days: no
      {"03-06-95", "02-06-95", true},
      {"02-27-95", "03-06-95", false},  // clock set back: no reset
      {"03-06-95", "", true},           // no date: day -1
  };
  for (const Case& c : cases) EXPECT_EQ(MidweekResetDue(c.thisMonday, c.line), c.due) << c.line;
}

TEST(ResetDecision, SundayBelongsToThePreviousMondaysWeek) {
  const char* days[] = {"03-12-95", "03-06-95", "03-07-95", "03-08-95",
                        "03-09-95", "03-10-95", "03-11-95"};
  for (int dayOfWeek = 0; dayOfWeek < 7; ++dayOfWeek)
    EXPECT_EQ(MondayOfWeek(days[dayOfWeek], dayOfWeek), "03-06-95") << days[dayOfWeek];
  EXPECT_EQ(MondayOfWeek("03-02-95", 4), "02-27-95");
}

TEST(ResetDecision, EveryWholeRecordIsResetKeepingNameReservedAndPartialBytes) {
  const std::string raw(kPlayerRecordSize, 'q');
  const std::string record = EncodePlayerRecord({"Jane", "03/01/95", -40, -3, 0x77, 5}, raw);
  const std::string partial = Rec("Bob", "03/01/95", 9, 9).substr(0, 30);
  const std::string after =
      ResetPlayerRecords(SentinelPlayerRecord() + record + partial, "03-08-95", 4);
  std::string expected = record;
  StorePlayerRecordAt({"Jane", "03-08-95", 1000, 4, 0x77, 0}, expected.data());
  EXPECT_EQ(after, Rec("KOV", "03-08-95", 1000, 4) + expected + partial);
  EXPECT_EQ(ResetPlayerRecords("", "03-08-95", 4), "");
}

class WeeklyReset : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    GameSettings.PlaysPerDay = 3;
    GameSettings.AnsiBulletinPath = (dir_ / "bulletins/POKER.ANS").string();
    GameSettings.MonoBulletinPath = "poker.asc";
    Remote();
    TakeStartTime();
    CallerInfo.UserName = "Jane Caller";
    fs::create_directory("bulletins");
    for (const char* name : {"TopTen.dat", "Hscore.dat", "bulletins/POKER.ANS", "poker.asc"})
      Write(name, "x");
    Write("poker.dat", kPlayers);
  }
  static void Midweek(int day) {
    MidweekResetCheckOn(March(day), GameSettings, SignOnState);
  }
  static std::string ResetPlayers(const std::string& date) {
    return Rec("KOV", date, 1000, 3) + Rec("Jane Caller", date, 1000, 3) +
           Rec("Bob", date, 1000, 3);
  }
  static bool ScoresAndBulletinsThere() {
    return fs::exists("TopTen.dat") && fs::exists("bulletins/POKER.ANS") &&
           fs::exists("poker.asc");
  }

  const std::string kPlayers = SentinelPlayerRecord() +
                               Rec("Jane Caller", "03/03/95", 45000, 0, 2) +
                               Rec("Bob", "02/28/95", 10, 1, 1);
};

TEST_F(WeeklyReset, TwoCallsOnTheSameMonday) {
  Write("reset.dat", "02-27-95");
  MondayResetOn(March(6), GameSettings);
  EXPECT_EQ(Read("reset.dat"), "03/06/95");
  EXPECT_EQ(Read("poker.dat"), ResetPlayers("03/06/95"));
  EXPECT_FALSE(fs::exists("TopTen.dat"));
  EXPECT_FALSE(fs::exists("bulletins/POKER.ANS"));
  EXPECT_FALSE(fs::exists("poker.asc"));
  EXPECT_TRUE(fs::exists("Hscore.dat"));
  EXPECT_FALSE(SignOnState.WeeklyResetDone);

  Write("poker.dat", kPlayers);
  Write("TopTen.dat", "x");
  MondayResetOn(March(6), GameSettings);
  EXPECT_EQ(Read("poker.dat"), kPlayers);
  EXPECT_TRUE(fs::exists("TopTen.dat"));
}

TEST_F(WeeklyReset, FirstMondayOfAFreshInstallHasNobodyToReset) {
  for (const char* name : {"poker.dat", "TopTen.dat", "Hscore.dat", "poker.asc"}) fs::remove(name);
  fs::remove_all("bulletins");
  MondayResetOn(March(6), GameSettings);
  EXPECT_EQ(Read("reset.dat"), "03/06/95");
  EXPECT_FALSE(fs::exists("poker.dat"));
}

TEST_F(WeeklyReset, MondayFindsResetDatWhateverTheCaseOfItsName) {
  Write("RESET.DAT", "03/06/95\r\nrest");
  MondayResetOn(March(6), GameSettings);
  EXPECT_EQ(Read("RESET.DAT"), "03/06/95\r\nrest");
  EXPECT_FALSE(fs::exists("reset.dat"));
  EXPECT_EQ(Read("poker.dat"), kPlayers);
}

TEST_F(WeeklyReset, WednesdayAfterAMondayNobodyCalled) {
  Write("reset.dat", "02-27-95");
  Midweek(8);
  EXPECT_EQ(SignOnState.ThisMonday, "03-06-95");
  EXPECT_TRUE(SignOnState.WeeklyResetDone);
  EXPECT_EQ(Read("reset.dat"), "03-06-95");
  EXPECT_EQ(Read("poker.dat"), ResetPlayers("03-08-95"));
  EXPECT_TRUE(ScoresAndBulletinsThere());
}

// A file of several of the blocks the reset reads and writes it in: every
// whole record reset, the partial last one kept as it was, and the new file
// put in place of the old (a link to it stays a link).
TEST_F(WeeklyReset, AFileOfManyBlocksIsResetWholeWithItsTornTailKept) {
  const size_t records = 2 * platform::kRecordBlockBytes / kPlayerRecordSize + 7;
  std::string file = SentinelPlayerRecord();
  for (size_t i = 1; i < records; ++i)
    file += Rec("Player " + std::to_string(i), "03/01/95", static_cast<Money>(i * 10), 0, 1);
  file += "torn tail";
  Write("players.real", file);
  fs::remove("poker.dat");
  fs::create_symlink("players.real", "poker.dat");
  Write("reset.dat", "02-27-95");
  Midweek(8);
  EXPECT_TRUE(SignOnState.WeeklyResetDone);
  EXPECT_TRUE(fs::is_symlink("poker.dat"));
  const std::string after = Read("players.real");
  EXPECT_EQ(after, ResetPlayerRecords(file, "03-08-95", GameSettings.PlaysPerDay));
  EXPECT_EQ(after.substr(after.size() - 9), "torn tail");
  EXPECT_EQ(DecodePlayerRecord(after.substr(kPlayerRecordSize * (records - 1), kPlayerRecordSize)).Cash,
            kWeeklyCash);
}

TEST_F(WeeklyReset, ThursdayAfterAMondayResetDoesNothing) {
  Write("reset.dat", "03/06/95");
  Midweek(9);
  EXPECT_FALSE(SignOnState.WeeklyResetDone);
  EXPECT_EQ(Read("reset.dat"), "03/06/95");
  EXPECT_EQ(Read("poker.dat"), kPlayers);
}

// A marker after today (the clock was set back) resets nobody, on Monday or
// in mid-week, and stays as it is until the clock reaches it.
TEST_F(WeeklyReset, AMarkerAfterTodayResetsNobodyAndStays) {
  for (const char* line : {"03-13-95", "03/07/95", "03/08/99"}) {
    SCOPED_TRACE(line);
    Write("reset.dat", line);
    MondayResetOn(March(6), GameSettings);
    EXPECT_EQ(Read("reset.dat"), line);
    EXPECT_EQ(Read("poker.dat"), kPlayers);
    EXPECT_TRUE(ScoresAndBulletinsThere());
  }
  Write("reset.dat", "03-13-95");
  Midweek(8);
  EXPECT_FALSE(SignOnState.WeeklyResetDone);
  EXPECT_EQ(Read("reset.dat"), "03-13-95");
  EXPECT_EQ(Read("poker.dat"), kPlayers);
}

TEST_F(WeeklyReset, MissingResetDatOnAWeekdayIsCreatedWithoutAReset) {
  Midweek(12);  // a Sunday
  EXPECT_EQ(Read("reset.dat"), "03-06-95\r\n");
  EXPECT_FALSE(SignOnState.WeeklyResetDone);
  EXPECT_EQ(Read("poker.dat"), kPlayers);
}

// A marker without a date cannot say when the last reset was: it counts as
// this week's, so that a damaged file never takes everybody's money.
TEST_F(WeeklyReset, AResetDatWithoutADateCountsAsThisWeeksReset) {
  for (const char* line : {"", "garbage!", "13/45/95", "\x1a", "02/29/95", "04/31/95"}) {
    SCOPED_TRACE(testing::PrintToString(line));
    Write("reset.dat", line);
    MondayResetOn(March(6), GameSettings);
    EXPECT_EQ(Read("reset.dat"), "03/06/95");
    EXPECT_EQ(Read("poker.dat"), kPlayers);
    EXPECT_TRUE(ScoresAndBulletinsThere());

    Write("reset.dat", line);
    Midweek(8);
    EXPECT_EQ(Read("reset.dat"), "03-06-95");
    EXPECT_FALSE(SignOnState.WeeklyResetDone);
    EXPECT_EQ(Read("poker.dat"), kPlayers);
    EXPECT_TRUE(ScoresAndBulletinsThere());
  }
}

TEST_F(WeeklyReset, MidweekCheckLeavesMondaysAlone) {
  Midweek(6);
  EXPECT_FALSE(fs::exists("reset.dat"));
  EXPECT_EQ(SignOnState.ThisMonday, "");
}

// The whole sign-on: the caller who brings about a mid-week reset counts
// the days since Monday as missed.
TEST_F(WeeklyReset, CallerOfTheMidweekResetIsOfferedTheDaysSinceMonday) {
  Write("reset.dat", "02-27-95");
  Write("Sysop.cfg", "3\r\n25\r\n\r\n\r\n2\r\n2\r\n");
  FakeComReceive("\ry");
  SignOnAt(March(8));
  EXPECT_TRUE(SignOnState.WeeklyResetDone);
  EXPECT_EQ(SignOnState.MissedDays, 2);
  EXPECT_TRUE(SignOnState.MakeupTaken);
  EXPECT_EQ(GameState.Cash, 1000);
  EXPECT_EQ(GameState.RoundsToday, 6);  // a new day's plays and a makeup day's
  EXPECT_EQ(SignOnState.PreviousPlayDate, "03-08-95");
}

TEST_F(WeeklyReset, SundaySignOnUsesWeekdayNumberSeven) {
  Write("reset.dat", "03/06/95");
  FakeComReceive("\rn");  // declines the makeup days banked
  SignOnAt(March(12));
  EXPECT_EQ(SignOnState.WeekdayNumber, 7);
  EXPECT_FALSE(SignOnState.WeeklyResetDone);
}

}  // namespace
