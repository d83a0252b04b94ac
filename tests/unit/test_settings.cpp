#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "records/settings.h"
#include "support/data_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(SettingsNumber, ReadsDecimalAndHexadecimalWhole) {
  struct Case {
    std::string text;
    bool number;
    int64_t value;
  } cases[] = {
      {"25", true, 25},
      {"   25", true, 25},
      {"+25", true, 25},
      {"-1", true, -1},
      {"70000", true, 70000},
      {"$FFFF", true, 65535},
      {"$ff", true, 255},
      {"-$10", true, -16},
      {"007", true, 7},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {std::string(100000, '9'), false, 0},
      {"25 ", false, 0},
      {"2 5", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"+-1", false, 0},
      {"$FG", false, 0},
      {"\t5", false, 0},
      {"5.0", false, 0},
      {"NaN", false, 0},
  };
  for (const Case& c : cases) {
    int64_t value = 0;
    EXPECT_EQ(ReadSettingsNumber(c.text, value), c.number) << c.text.substr(0, 20);
    if (c.number) {
      EXPECT_EQ(value, c.value) << c.text.substr(0, 20);
    }
  }
}

// Every number out of its range, or no number at all, is its default, and
// the problem names the line; the other lines are read as they are.
TEST(ParseGameSettings, AValueOutOfItsRangeIsItsDefaultWithTheLineNamed) {
  struct Case {
    const char* name;
    std::string contents;
    int16_t plays, hands, lowPair;
    uint16_t makeupDays;
    std::string makeupText;
    std::vector<int> lines;  // the lines named, in order
  };
  const std::string big(1 << 20, '7');
  const Case cases[] = {
      {"in range", "0\r\n0\r\na\r\nb\r\n32767\r\n32767\r\n", 0, 0, 32767, 32767, "32767", {}},
      {"negative", "-3\r\n-1\r\na\r\nb\r\n-5\r\n-1\r\n", 1, 25, 55, 2, "2", {1, 2, 5, 6}},
      {"beyond 16 bits", "40000\r\n70000\r\na\r\nb\r\n32768\r\n65535\r\n", 1, 25, 55, 2, "2",
       {1, 2, 5, 6}},
      {"no numbers", "NaN\r\n25 \r\na\r\nb\r\nx\r\n$$\r\n", 1, 25, 55, 2, "2", {1, 2, 5, 6}},
      {"a 1 MB line", big + "\r\n3\r\n", 1, 3, 1, 0, "0", {1}},
      {"random bytes", std::string("\x01\xFF\x80\x1B[2J\r\n\x00\x00", 11), 1, 25, 1, 0, "0",
       {1, 2}},
      {"four lines", "2\n5\nansi\nmono", 2, 5, 1, 0, "0", {}},
      {"empty", "", 1, 25, 55, 2, "", {0}},
      {"blank lines only", "\r\n\r\n  \r\n", 1, 25, 55, 2, "", {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SettingsProblem> problems;
    const GameSettingsRecord s = ParseGameSettings(c.contents, &problems);
    EXPECT_EQ(s.PlaysPerDay, c.plays);
    // An empty file is no file: no plays are added for a makeup day.
    EXPECT_EQ(s.MakeupDayPlays, c.lines == std::vector<int>{0} ? 0 : c.plays);
    EXPECT_EQ(s.BetsPerPlay, c.hands);
    EXPECT_EQ(s.LowPairNumber, c.lowPair);
    EXPECT_EQ(s.MaxMakeupDays, c.makeupDays);
    EXPECT_EQ(s.MaxMakeupDaysText, c.makeupText);
    std::vector<int> lines;
    for (const SettingsProblem& p : problems) {
      lines.push_back(p.line);
      EXPECT_LT(p.text.size(), 200u) << p.text;
      if (p.line > 0) {
        EXPECT_NE(p.text.find("Sysop.cfg line " + std::to_string(p.line)), std::string::npos) << p.text;
        EXPECT_NE(p.text.find("from 0 to 32767"), std::string::npos) << p.text;
      }
      for (char ch : p.text) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << p.text;
    }
    EXPECT_EQ(lines, c.lines);
  }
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

  // A file with nothing in it is no file: the defaults, not 0 plays of 0
  // hands.
  Write("sysop.cfg", "");
  LoadGameSettings();
  EXPECT_EQ(GameSettings.PlaysPerDay, 1);
  EXPECT_EQ(GameSettings.BetsPerPlay, 25);
  EXPECT_EQ(GameSettings.LowPairNumber, 55);
  EXPECT_EQ(GameSettings.AnsiBulletinPath, "");
  EXPECT_EQ(GameState.RoundsToday, 1);
  EXPECT_EQ(GameState.TurnsLeft, 25);
}

TEST_F(LoadSettings, OddTextsAreKept) {
  Write("Sysop.cfg", "25\r\n70000\r\n" + std::string(100000, 'a') + "\r\n\r\nx\r\n007\r\n");
  LoadGameSettings();
  EXPECT_EQ(GameSettings.PlaysPerDay, 25);
  EXPECT_EQ(GameSettings.BetsPerPlay, 25);  // out of range: the default
  EXPECT_EQ(GameSettings.AnsiBulletinPath, std::string(255, 'a'));
  EXPECT_EQ(GameSettings.MonoBulletinPath, "");
  EXPECT_EQ(GameSettings.LowPairNumber, 55);
  EXPECT_EQ(GameSettings.MaxMakeupDays, 7);
  EXPECT_EQ(GameSettings.MaxMakeupDaysText, "007");
  EXPECT_EQ(GameState.TurnsLeft, 25);
}

}  // namespace

namespace {

// What pokerutil writes, the door reads back as it was written: the six
// lines in their order, paths with spaces and the extremes of the ranges.
TEST(SettingsFile, WrittenSettingsReadBackTheSame) {
  struct Case {
    int16_t plays, hands;
    const char* ansi;
    const char* mono;
    int16_t lowPair;
    uint16_t makeupDays;
  } cases[] = {
      {3, 10, "pokerbul.ans", "pokerbul.asc", 9, 2},
      {0, 0, "", "", 0, 0},
      {32767, 32767, "/srv/bbs/my bulletins/b1.ans", "C:\\TRIBBS\\BUL1.BBS", 32767, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ansi);
    const GameSettingsRecord written =
        GameSettingsOf(c.plays, c.hands, c.ansi, c.mono, c.lowPair, c.makeupDays);
    const std::string text = GameSettingsText(written);
    std::vector<SettingsProblem> problems;
    EXPECT_TRUE(ParseGameSettings(text, &problems) == written) << text;
    EXPECT_TRUE(problems.empty()) << text;
  }
  EXPECT_EQ(GameSettingsText(GameSettingsOf(3, 10, "a.ans", "a.asc", 9, 2)),
            "3\r\n10\r\na.ans\r\na.asc\r\n9\r\n2\r\n");
}

}  // namespace
