#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "door/keyboard.h"
#include "game/game_state.h"
#include "platform/process.h"
#include "records/daily.h"
#include "records/player.h"
#include "records/settings.h"
#include "support/data_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Rec(const std::string& name, const std::string& date, Money cash, int16_t plays,
                uint16_t makeup = 0) {
  return EncodePlayerRecord({name, date, cash, plays, 0, makeup});
}

// A fresh directory of data files for each test, a remote caller on the
// fake line, and this week's Monday reset already done.
class Daily : public SignOnTest {
 protected:
  static PlayerRecord Saved(int index) {
    std::ifstream file("poker.dat", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(file), {}};
    return DecodePlayerRecord(bytes.substr(static_cast<size_t>(index) * kPlayerRecordSize));
  }
  // Sysop.cfg: plays a day (also the plays of a makeup day), maximum makeup days.
  static void WriteSettings(const std::string& plays, const std::string& maxMakeup) {
    Write("Sysop.cfg", plays + "\r\n25\r\n\r\n\r\n2\r\n" + maxMakeup + "\r\n");
  }
  // The caller's record alone after the sentinel.
  static void WriteCaller(const std::string& lastPlayed, int16_t plays, uint16_t makeup) {
    Write("poker.dat", SentinelPlayerRecord() + Rec("Jane Caller", lastPlayed, 800, plays, makeup));
  }
  // Sign-on on a day of March 1995 (6 March is a Monday).
  static void SignOnWithKeys(const std::string& keys, int day) {
    FakeComReceive(keys);
    SignOnAt({1995, 3, day, (day + 2) % 7, 14, 30, 0, 0});
  }

};

TEST_F(Daily, CountMissedDays) {
  struct Case {
    const char* today;
    const char* lastPlayed;
    uint16_t bank;
    const char* thisMonday;  // a mid-week reset ran in this call
    uint16_t missed, available, bankAfter;
  } cases[] = {
      {"03/10/95", "03/07/95", 0, nullptr, 2, 2, 0},   // Tuesday to Friday
      {"03/10/95", "03/09/95", 0, nullptr, 0, 0, 0},   // yesterday
      {"03/10/95", "03/09/95", 3, nullptr, 0, 3, 3},   // yesterday, with a bank
      {"03/10/95", "03/10/95", 0, nullptr, 0, 0, 0},   // today
      {"03/14/95", "03/07/95", 0, nullptr, 6, 6, 0},   // a week back: 6 between
      {"03/15/95", "03/07/95", 0, nullptr, 0, 0, 0},   // 7 between: none
      {"03/10/95", "03/09/95", 7, nullptr, 0, 0, 0},   // a bank of 7 counts as empty
      {"03/14/95", "03/07/95", 6, nullptr, 6, 12, 6},
      {"03/07/95", "03/10/95", 0, nullptr, 0, 0, 0},   // clock set back
      {"03/07/95", "", 0, nullptr, 0, 0, 0},           // the sentinel's empty date
      {"03/08/95", "03-08-95", 0, "03-06-95", 2, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.today) + " " + c.lastPlayed);
    SignOnState = SignOnStateRecord{};
    SignOnState.Today = c.today;
    SignOnState.WeeklyResetDone = c.thisMonday != nullptr;
    SignOnState.ThisMonday = c.thisMonday ? c.thisMonday : "";
    PlayerRecord record{"Jane Caller", c.lastPlayed, 0, 0, 0, c.bank};
    CountMissedDays(record, SignOnState);
    EXPECT_EQ(SignOnState.MissedDays, c.missed);
    EXPECT_EQ(SignOnState.MakeupAvailable, c.available);
    EXPECT_EQ(record.MakeupDays, c.bankAfter);
  }
}

TEST_F(Daily, OfferShowsTheCountAndTakesYOnly) {
  struct Case {
    const char* key;
    bool taken;
  } cases[] = {{"y", true}, {"Y", true}, {"n", false}, {"\r", false}, {"1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SignOnState = SignOnStateRecord{};
    SignOnState.MakeupAvailable = 5;  // capped at the maximum
    GameSettings.MaxMakeupDays = 2;
    GameSettings.MakeupDayPlays = 3;
    GameState.RoundsToday = 4;
    PlayerRecord record{"Jane Caller", "03/07/95", 0, 1, 0, 0};
    FakeComReceive(c.key);
    OfferMakeupDay(record);
    EXPECT_EQ(RowText(5), Row(std::string(22, ' ') + "You have 2 Makeup Days Available."));
    EXPECT_EQ(AttrAt(31, 5), 0x0E);
    EXPECT_EQ(AttrAt(32, 5), 0x0D);
    EXPECT_EQ(RowText(7), Row(std::string(23, ' ') + "Would you like to use One Now?"));
    EXPECT_EQ(AttrAt(24, 7), 0x0B);
    EXPECT_EQ(SignOnState.MakeupAvailable, 2);
    EXPECT_EQ(SignOnState.MakeupTaken, c.taken);
    EXPECT_EQ(SignOnState.RefusalMark, c.taken ? 9991 : 0);
    EXPECT_EQ(record.PlaysLeft, c.taken ? 4 : 1);
    EXPECT_EQ(GameState.RoundsToday, c.taken ? 7 : 4);
  }
}

TEST_F(Daily, OfferTextsForOneAndForTwoDigits) {
  GameSettings.MaxMakeupDays = 12;
  PlayerRecord record{"Jane Caller", "03/07/95", 0, 1, 0, 0};
  SignOnState.MakeupAvailable = 1;
  FakeComReceive("n");
  OfferMakeupDay(record);
  EXPECT_EQ(RowText(5), Row(std::string(22, ' ') + "You have 1 Makeup Day Available."));
  EXPECT_EQ(RowText(7), Row(std::string(24, ' ') + "Would you like to use it Now?"));

  SignOnState.MakeupAvailable = 12;  // the digits cover the blank before "Makeup"
  FakeComReceive("n");
  OfferMakeupDay(record);
  EXPECT_EQ(RowText(5), Row(std::string(22, ' ') + "You have 12Makeup Days Available."));
}

TEST_F(Daily, NoOfferWithMakeupDaysOffOrNoneAvailable) {
  struct Case {
    uint16_t max, available, bank;
  } cases[] = {{0, 3, 3}, {2, 0, 0}};
  for (const Case& c : cases) {
    FakeComReset();
    SignOnState = SignOnStateRecord{};
    GameSettings.MaxMakeupDays = c.max;
    SignOnState.MakeupAvailable = c.available;
    PlayerRecord record{"Jane Caller", "03/07/95", 0, 1, 0, c.bank};
    FakeComReceive("y");
    OfferMakeupDay(record);
    EXPECT_FALSE(SignOnState.MakeupTaken) << c.max;
    EXPECT_EQ(FakeComSent(), "") << c.max;
  }
}

TEST_F(Daily, CheckTurnsLeftRenewsANewDayAndKeepsToday) {
  SignOnState.PreviousPlayDate = "03/07/95";
  GameState.RoundsToday = 3;
  PlayerRecord record{"Jane Caller", "03/06/95", 0, 0, 0, 0};
  CheckTurnsLeft(record);
  EXPECT_EQ(record.PlaysLeft, 3);
  for (int16_t plays : {int16_t{2}, int16_t{-1}}) {  // -1: plays a day of 0 count below 0
    record = {"Jane Caller", "03/07/95", 0, plays, 0, 0};
    CheckTurnsLeft(record);
    EXPECT_EQ(record.PlaysLeft, plays);
  }
}

TEST_F(Daily, BankMakeupDays) {
  struct Case {
    uint16_t bank, available;
    bool playedToday, taken;
    uint16_t bankAfter;
  } cases[] = {
      {0, 2, false, false, 2},  // the first end of a call today banks what was available
      {0, 2, false, true, 1},   // less the day taken
      {1, 2, true, false, 1},   // a later call the same day banks nothing again
      {1, 1, true, true, 0},
      {7, 0, false, false, 7},  // 7 is kept here
      {8, 1, false, false, 1},  // above 7 is emptied first
  };
  for (const Case& c : cases) {
    SignOnState = SignOnStateRecord{};
    SignOnState.Today = "03/10/95";
    SignOnState.PreviousPlayDate = c.playedToday ? "03/10/95" : "03/07/95";
    SignOnState.MakeupAvailable = c.available;
    SignOnState.MakeupTaken = c.taken;
    PlayerRecord record{"Jane Caller", "03/10/95", 0, 0, 0, c.bank};
    BankMakeupDays(record, SignOnState);
    EXPECT_EQ(record.MakeupDays, c.bankAfter) << c.bank << " " << c.available;
  }
}

TEST_F(Daily, TuesdayToFridayOffersTwoAndTakingOneAddsItsPlays) {
  WriteSettings("3", "2");
  WriteCaller("03/07/95", 0, 0);
  SignOnWithKeys("\ry", 10);
  EXPECT_EQ(SignOnState.MissedDays, 2);
  EXPECT_TRUE(SignOnState.MakeupTaken);
  EXPECT_EQ(GameState.RoundsToday, 6);
  SaveAtClose();
  PlayerRecord saved = Saved(1);
  EXPECT_EQ(saved.PlaysLeft, 5);
  EXPECT_EQ(saved.MakeupDays, 1);  // 2 banked, 1 taken
}

TEST_F(Daily, MondayMakesNoOfferWhateverTheBank) {
  WriteSettings("3", "2");
  WriteCaller("03/03/95", 1, 3);
  SignOnWithKeys("\ry", 6);
  EXPECT_FALSE(SignOnState.MakeupTaken);
  EXPECT_EQ(SignOnState.MakeupAvailable, 0);
  EXPECT_EQ(GameState.RoundsToday, 3);
  SaveAtClose();
  EXPECT_EQ(Saved(1).MakeupDays, 3);  // the file's bank; the reset empties it
}

TEST_F(Daily, UsedUpTodayButTakingAMakeupDayPlays) {
  WriteSettings("3", "2");
  WriteCaller("03/10/95", 0, 1);
  SignOnWithKeys("\ry", 10);
  EXPECT_EQ(GameState.RoundsToday, 3);
  SaveAtClose();
  PlayerRecord saved = Saved(1);
  EXPECT_EQ(saved.PlaysLeft, 2);
  EXPECT_EQ(saved.MakeupDays, 0);
}

TEST_F(Daily, WithoutSettingsAMakeupDayAddsNoPlaysButLiftsTheRefusal) {
  WriteCaller("03/10/95", 0, 1);
  SignOnWithKeys("\ry", 10);
  EXPECT_EQ(GameState.RoundsToday, 0);
  SaveAtClose();
  EXPECT_EQ(Saved(1).PlaysLeft, -1);
}

TEST_F(Daily, NoPlaysADayCountsBelowZeroAndIsNeverRefused) {
  WriteSettings("0", "2");
  WriteCaller("03/09/95", 5, 0);
  for (int16_t expected : {int16_t{-1}, int16_t{-2}, int16_t{-3}}) {
    SignOnState = SignOnStateRecord{};
    SignOnWithKeys("\r", 10);
    SaveAtClose();
    EXPECT_EQ(Saved(1).PlaysLeft, expected);
  }
}

TEST_F(Daily, SecondCallOfTheDayDoesNotBankAgain) {
  WriteSettings("3", "2");
  WriteCaller("03/07/95", 0, 0);
  SignOnWithKeys("\rn", 10);
  SaveAtClose();
  EXPECT_EQ(Saved(1).MakeupDays, 2);
  SignOnState = SignOnStateRecord{};
  SignOnWithKeys("\rn", 10);
  EXPECT_EQ(SignOnState.MakeupAvailable, 2);  // offered from the bank
  SaveAtClose();
  EXPECT_EQ(Saved(1).MakeupDays, 2);
}

void DumpRowsThreeAndFive(int) {
  std::fprintf(stderr, "[%s|%s]", RowText(3).c_str(), RowText(5).c_str());
}

TEST_F(Daily, UsedUpTodayAndDecliningIsRefusedWithNothingWritten) {
  WriteSettings("3", "2");
  WriteCaller("03/10/95", 0, 1);
  EXPECT_EXIT(
      {
        platform::SetExitSteps({DumpRowsThreeAndFive});
        SignOnWithKeys("\rn", 10);
      },
      ::testing::ExitedWithCode(0),
      "\\[ {18}Sorry you have used all of our turns Today {20}\\| {18}Please wait while "
      "Night Owl BBS Reloads\\.\\.\\. {20}\\]");
  PlayerRecord saved = Saved(1);
  EXPECT_EQ(saved.LastPlayed, "03/10/95");
  EXPECT_EQ(saved.PlaysLeft, 0);
  EXPECT_EQ(saved.MakeupDays, 1);
}

}  // namespace
