#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/game_state.h"
#include "records/settings.h"
#include "support/data_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(SettingsNumber, ReadsDecimalAndHexadecimalKeepingTheLow16Bits) {
  struct Case {
    std::string text;
    int16_t value;
  } cases[] = {
      {"25", 25},
      {"   25", 25},
      {"+25", 25},
      {"-1", -1},
      {"-32768", -32768},
      {"32768", -32768},
      {"70000", 4464},
      {"-70000", -4464},
      {"$FFFF", -1},
      {"$ff", 255},
      {"-$10", -16},
      {"$10000", 0},
      {"007", 7},
      {std::string(100000, '9'), -1},  // 10^100000 - 1, whose low 16 bits are all set
      {"25 ", 0},
      {"2 5", 0},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"$", 0},
      {"+-1", 0},
      {"$FG", 0},
      {"1F", 0},
      {"\t5", 0},
      {"5.0", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SettingsNumber(c.text), c.value) << c.text.substr(0, 20);
}

class LoadSettings : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    GameState.Wager = 500;
    GameState.LastWagerDigits = "500";
    GameState.LastWagerText = "Repeat $500";
    // Whatever an earlier load left must not survive the next one.
    GameSettings.AnsiBulletinPath = "stale";
  }
};

TEST_F(LoadSettings, WithoutTheFileTheDefaultsStand) {
  LoadGameSettings();
  EXPECT_EQ(RowText(1), Row("Loading..."));
  EXPECT_EQ(AttrAt(1, 1), 0x02);
  EXPECT_EQ(GameSettings.PlaysPerDay, 1);
  EXPECT_EQ(GameSettings.MakeupDayPlays, 0);
  EXPECT_EQ(GameSettings.BetsPerPlay, 25);
  EXPECT_EQ(GameSettings.LowPairNumber, 55);
  EXPECT_EQ(GameSettings.MaxMakeupDays, 2);
  EXPECT_EQ(GameSettings.MaxMakeupDaysText, "");
  EXPECT_EQ(GameSettings.AnsiBulletinPath, "");
  EXPECT_EQ(GameSettings.MonoBulletinPath, "");
  EXPECT_EQ(GameState.RoundsToday, 1);
  EXPECT_EQ(GameState.TurnsLeft, 25);
  EXPECT_EQ(GameState.Wager, 0);
  EXPECT_EQ(GameState.LastWagerDigits, "");
  EXPECT_EQ(GameState.LastWagerText, "");
}

TEST_F(LoadSettings, ReadsTheSixLinesWhateverTheCaseOfTheName) {
  Write("SYSOP.CFG", "3\r\n10\r\n/bbs/art/poker.ans\r\n/bbs/art/poker.asc\r\n2\r\n4\r\n9\r\n");
  LoadGameSettings();
  EXPECT_EQ(GameSettings.PlaysPerDay, 3);
  EXPECT_EQ(GameSettings.MakeupDayPlays, 3);
  EXPECT_EQ(GameSettings.BetsPerPlay, 10);
  EXPECT_EQ(GameSettings.AnsiBulletinPath, "/bbs/art/poker.ans");
  EXPECT_EQ(GameSettings.MonoBulletinPath, "/bbs/art/poker.asc");
  EXPECT_EQ(GameSettings.LowPairNumber, 2);
  EXPECT_EQ(GameSettings.MaxMakeupDays, 4);
  EXPECT_EQ(GameSettings.MaxMakeupDaysText, "4");
  EXPECT_EQ(GameState.RoundsToday, 3);
  EXPECT_EQ(GameState.TurnsLeft, 10);
}

TEST_F(LoadSettings, MissingLinesReadAsEmpty) {
  Write("sysop.cfg", "2\n5\nansi\nmono");  // four lines, LF ends, no last line end
  LoadGameSettings();
  EXPECT_EQ(GameSettings.MonoBulletinPath, "mono");
  EXPECT_EQ(GameSettings.LowPairNumber, 1);
  EXPECT_EQ(GameSettings.MaxMakeupDays, 0);
  EXPECT_EQ(GameSettings.MaxMakeupDaysText, "0");

  Write("sysop.cfg", "");
  LoadGameSettings();
  EXPECT_EQ(GameSettings.PlaysPerDay, 0);
  EXPECT_EQ(GameSettings.BetsPerPlay, 0);
  EXPECT_EQ(GameSettings.LowPairNumber, 1);
  EXPECT_EQ(GameSettings.AnsiBulletinPath, "");
  EXPECT_EQ(GameState.RoundsToday, 0);
  EXPECT_EQ(GameState.TurnsLeft, 0);
}

TEST_F(LoadSettings, OddValues) {
  Write("Sysop.cfg", "25 \r\n70000\r\n" + std::string(100000, 'a') + "\r\n\r\nx\r\n-1\r\n");
  LoadGameSettings();
  EXPECT_EQ(GameSettings.PlaysPerDay, 0);  // the trailing blank spoils it
  EXPECT_EQ(GameSettings.BetsPerPlay, 4464);
  EXPECT_EQ(GameSettings.AnsiBulletinPath, std::string(255, 'a'));
  EXPECT_EQ(GameSettings.MonoBulletinPath, "");
  EXPECT_EQ(GameSettings.LowPairNumber, 0);
  EXPECT_EQ(GameSettings.MaxMakeupDays, 65535);
  EXPECT_EQ(GameSettings.MaxMakeupDaysText, "-1");
}

}  // namespace
