#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "door/keyboard.h"
#include "game/game_state.h"
#include "platform/process.h"
#include "records/player.h"
#include "records/settings.h"
#include "support/data_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Rec(const std::string& name, const std::string& date, Money cash, int16_t plays,
                uint16_t makeup = 0, uint8_t reserved = 0) {
  return EncodePlayerRecord({name, date, cash, plays, reserved, makeup});
}

// Each test runs in a fresh directory of its own, as the door runs in its
// directory of data files, with a remote caller typing on the fake line.
class PlayerFile : public SignOnTest {
 protected:
  // Sysop.cfg with that many plays a day (and makeup-day plays).
  static void WriteSettings(const std::string& plays, const std::string& lowPair = "2",
                            const std::string& maxMakeup = "2") {
    Write("Sysop.cfg", plays + "\r\n25\r\n\r\n\r\n" + lowPair + "\r\n" + maxMakeup + "\r\n");
  }
  // A 1995 day of the week of 6 March, a Monday.
  static platform::DateTime March(int day) {
    return {1995, 3, day, (day + 2) % 7, 14, 30, 0, 0};
  }
  static void SignOnWithKeys(const std::string& keys, int day) {
    FakeComReceive(keys);
    SignOnAt(March(day));
  }

};

void ExpectSame(const PlayerRecord& a, const PlayerRecord& b) {
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.LastPlayed, b.LastPlayed);
  EXPECT_EQ(a.Cash, b.Cash);
  EXPECT_EQ(a.PlaysLeft, b.PlaysLeft);
  EXPECT_EQ(a.Reserved, b.Reserved);
  EXPECT_EQ(a.MakeupDays, b.MakeupDays);
}

TEST(PlayerRecordBytes, LayoutIsLittleEndianWithLengthPrefixedTexts) {
  PlayerRecord record{"Jane Caller", "03/07/95", 0x0102030405060708, -2, 0xAB, 0x1234};
  std::string bytes = EncodePlayerRecord(record);
  std::string expected = std::string("\x0B") + "Jane Caller" + std::string(9, '\0') +
                         "\x08" + "03/07/95" + "\x08\x07\x06\x05\x04\x03\x02\x01" +
                         "\xFE\xFF" + "\xAB" + "\x34\x12";
  EXPECT_EQ(bytes, expected);
  ExpectSame(DecodePlayerRecord(bytes), record);
}

TEST(PlayerRecordBytes, ExtremeValuesRoundTrip) {
  const PlayerRecord cases[] = {
      {"", "", std::numeric_limits<int64_t>::min(), -32768, 0, 0},
      {"Twenty Characters Ok", "12-31-99", std::numeric_limits<int64_t>::max(), 32767, 255,
       65535},
      {std::string("Nul\0Inside", 10), "01/01/00", -1, -1, 1, 7},
  };
  for (const PlayerRecord& record : cases) {
    SCOPED_TRACE(record.Name);
    std::string bytes = EncodePlayerRecord(record);
    ASSERT_EQ(bytes.size(), kPlayerRecordSize);
    ExpectSame(DecodePlayerRecord(bytes), record);
  }
}

TEST(PlayerRecordBytes, RewritingKeepsTheBytesPastEachTextAndCutsLongTexts) {
  const std::string raw(kPlayerRecordSize, 'x');
  std::string bytes = EncodePlayerRecord({"Al", "3/7/95", 5, 1, 0, 0}, raw);
  EXPECT_EQ(bytes.substr(0, 21), "\x02" "Al" + std::string(18, 'x'));
  EXPECT_EQ(bytes.substr(21, 9), "\x06" "3/7/95xx");

  bytes = EncodePlayerRecord({"Bartholomew Q Fitzwilliam", "03/07/1995", 5, 1, 0, 0});
  EXPECT_EQ(bytes.substr(0, 21), "\x14" "Bartholomew Q Fitzwi");
  EXPECT_EQ(bytes.substr(21, 9), "\x08" "03/07/19");
}

TEST(PlayerRecordBytes, BadBytesDecodeWithinTheRecord) {
  std::string bytes(kPlayerRecordSize, 'A');
  bytes[0] = '\xFF';
  bytes[21] = '\xFF';
  PlayerRecord record = DecodePlayerRecord(bytes);
  EXPECT_EQ(record.Name, std::string(20, 'A'));
  EXPECT_EQ(record.LastPlayed, std::string(8, 'A'));

  record = DecodePlayerRecord("\x03" "KO");  // short: the rest reads as 0
  EXPECT_EQ(record.Name, std::string("KO\0", 3));
  EXPECT_EQ(record.LastPlayed, "");
  EXPECT_EQ(record.Cash, 0);
}

TEST(PlayerRecordBytes, FindComparesWholeKeysOnly) {
  std::string bad(kPlayerRecordSize, 'A');
  bad[0] = '\xFF';  // 255: taken as its 20 characters
  std::string contents = SentinelPlayerRecord() + Rec("Jane", "", 0, 0) + bad +
                         Rec("Jane", "", 0, 0) + std::string("\x04Jane", 5);
  EXPECT_EQ(FindPlayerRecord(contents, 0, "KOV"), 0);
  EXPECT_EQ(FindPlayerRecord(contents, 0, "Jane"), 1);
  EXPECT_EQ(FindPlayerRecord(contents, 2, "Jane"), 3);
  EXPECT_EQ(FindPlayerRecord(contents, 4, "Jane"), -1);  // a partial record is no record
  EXPECT_EQ(FindPlayerRecord(contents, 0, std::string(20, 'A')), 2);
  EXPECT_EQ(FindPlayerRecord(contents, 0, "Jan"), -1);
  EXPECT_EQ(FindPlayerRecord(contents, 0, ""), -1);
}

TEST(FormatDate, OrdersPaddingAndYears) {
  struct Case {
    int day, month, year;
    bool zeroPad, shortYear;
    char separator;
    int order;
    const char* text;
  } cases[] = {
      {7, 3, 1995, true, true, '/', 1, "03/07/95"},
      {9, 3, 1995, true, true, '-', 1, "03-09-95"},
      {7, 3, 1995, false, false, '.', 1, "3.7.1995"},
      {7, 3, 1995, true, true, '-', 2, "07-03-95"},
      {7, 3, 1995, true, true, '-', 3, "95-03-07"},
      {7, 3, 1995, true, true, '-', 4, "95-07-03"},
      {7, 3, 1995, true, true, '-', 5, "07-95-03"},
      {7, 3, 1995, true, true, '-', 6, "03-95-07"},
      {7, 3, 1995, true, true, '-', 7, ""},
      {7, 3, 1995, true, true, '-', 0, ""},
      {25, 12, 2025, true, true, '/', 1, "12/25/25"},
      {5, 1, 995, true, true, '/', 1, "01/05/995"},  // under 4 digits: kept whole
      {123, 10, 12345, false, false, '/', 1, "10/12/1234"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDate(c.day, c.month, c.year, c.zeroPad, c.shortYear, c.separator, c.order),
              c.text)
        << c.day << " " << c.month << " " << c.year << " order " << c.order;
  }
}

TEST_F(PlayerFile, FirstCallEverCreatesTheSentinelThenAppendsTheCaller) {
  WriteSettings("3");
  SignOnWithKeys("\r", 7);
  // The new caller's record is there from sign-on on, so that the same name
  // signing on at another node meanwhile finds it.
  EXPECT_EQ(Read("poker.dat"), std::string("\x03KOV") + std::string(39, '\0') +
                                   Rec("Jane Caller", "03/07/95", 1000, 3));
  EXPECT_TRUE(SignOnState.IsNewPlayer);
  EXPECT_EQ(SignOnState.Today, "03/07/95");
  EXPECT_EQ(SignOnState.PreviousPlayDate, "03/07/95");
  EXPECT_EQ(SignOnState.WeekdayNumber, 2);
  EXPECT_EQ(GameState.Cash, 1000);
  EXPECT_EQ(GameState.RoundsToday, 3);

  GameState.Cash = 1500;
  SaveAtClose();
  EXPECT_EQ(GameState.RoundsToday, 2);
  EXPECT_EQ(Read("poker.dat"), SentinelPlayerRecord() + Rec("Jane Caller", "03/07/95", 1500, 2));
}

TEST_F(PlayerFile, ReturningCallerKeepsCashAndBankAndIsRewrittenInPlace) {
  WriteSettings("3");
  // The bytes past the texts and the reserved byte hold leftovers.
  std::string mine = EncodePlayerRecord({"Jane Caller", "03/06/95", 5000, 0, 0x5A, 1},
                                        std::string(kPlayerRecordSize, 'z'));
  std::string other = Rec("Someone Else", "03/06/95", 70, 1);
  Write("poker.dat", SentinelPlayerRecord() + other + mine);
  SignOnWithKeys("\rn", 7);  // declines the banked makeup day
  EXPECT_FALSE(SignOnState.IsNewPlayer);
  EXPECT_EQ(GameState.Cash, 5000);
  EXPECT_EQ(GameState.RoundsToday, 3);  // a new day
  EXPECT_EQ(SignOnState.PreviousPlayDate, "03/06/95");

  GameState.Cash = 5200;
  SaveAtClose();
  std::string saved = mine;
  StorePlayerRecordAt({"Jane Caller", "03/07/95", 5200, 2, 0x5A, 2}, saved.data());
  EXPECT_EQ(Read("poker.dat"), SentinelPlayerRecord() + other + saved);
}

TEST_F(PlayerFile, KovIsTheSentinelsPlayer) {
  WriteSettings("3");
  CallerInfo.UserName = "KOV";
  SignOnWithKeys("\r", 7);
  EXPECT_FALSE(SignOnState.IsNewPlayer);
  EXPECT_EQ(GameState.Cash, 0);
  EXPECT_EQ(GameState.RoundsToday, 3);
  SaveAtClose();
  EXPECT_EQ(Read("poker.dat"), Rec("KOV", "03/07/95", 0, 2));
}

TEST_F(PlayerFile, NamesAreKeyedByTheirFirst20CharactersWithoutCase) {
  WriteSettings("3");
  Write("poker.dat", SentinelPlayerRecord() + Rec("john smith", "03/06/95", 10, 0));
  CallerInfo.UserName = "JOHN SMITH";
  SignOnWithKeys("\r", 7);
  EXPECT_FALSE(SignOnState.IsNewPlayer);
  EXPECT_EQ(GameState.Cash, 10);
  GameState.Cash = 20;
  SaveAtClose();
  // The record keeps the spelling it was made with.
  EXPECT_EQ(Read("poker.dat").substr(kPlayerRecordSize, kPlayerRecordSize),
            Rec("john smith", "03/07/95", 20, 2));

  SignOnState = SignOnStateRecord{};
  CallerInfo.UserName = "Bartholomew Q Fitzwilliam";
  SignOnWithKeys("\r", 7);
  EXPECT_TRUE(SignOnState.IsNewPlayer);
  GameState.Cash = 1234;
  SaveAtClose();
  EXPECT_EQ(Read("poker.dat").substr(2 * kPlayerRecordSize),
            Rec("Bartholomew Q Fitzwi", "03/07/95", 1234, 2));

  SignOnState = SignOnStateRecord{};
  CallerInfo.UserName = "Bartholomew Q Fitzwidget";
  SignOnWithKeys("\r", 7);
  EXPECT_FALSE(SignOnState.IsNewPlayer);
  EXPECT_EQ(GameState.Cash, 1234);
  EXPECT_EQ(GameState.RoundsToday, 2);
}

TEST_F(PlayerFile, EveryRecordOfTheCallerIsReadAndRewritten) {
  WriteSettings("3");
  Write("poker.dat", SentinelPlayerRecord() + Rec("Jane Caller", "03/06/95", 100, 0) +
                         Rec("Other", "03/06/95", 5, 0) + Rec("Jane Caller", "03/06/95", 200, 1));
  SignOnWithKeys("\r\r", 7);
  // The last one read counts; it is dated like the one before it, so its
  // plays are not renewed.
  EXPECT_EQ(GameState.Cash, 200);
  EXPECT_EQ(GameState.RoundsToday, 1);
  SaveAtClose();
  const std::string saved = Rec("Jane Caller", "03/07/95", 200, 0);
  EXPECT_EQ(Read("poker.dat"),
            SentinelPlayerRecord() + saved + Rec("Other", "03/06/95", 5, 0) + saved);
}

TEST_F(PlayerFile, PartialLastRecordIsNoRecordAndTheNewCallerGoesInItsPlace) {
  WriteSettings("3");
  Write("poker.dat", SentinelPlayerRecord() + Rec("Jane Caller", "03/06/95", 99, 0).substr(0, 40));
  SignOnWithKeys("\r", 7);
  EXPECT_TRUE(SignOnState.IsNewPlayer);
  SaveAtClose();
  EXPECT_EQ(Read("poker.dat"), SentinelPlayerRecord() + Rec("Jane Caller", "03/07/95", 1000, 2));
}

TEST_F(PlayerFile, FileWithoutAWholeRecordStartsAnew) {
  WriteSettings("3");
  for (size_t size : {size_t{0}, kPlayerRecordSize - 1}) {
    Write("poker.dat", std::string(size, '\x55'));
    SignOnWithKeys("\r", 7);
    EXPECT_TRUE(SignOnState.IsNewPlayer) << size;
    EXPECT_EQ(Read("poker.dat"),
              SentinelPlayerRecord() + Rec("Jane Caller", "03/07/95", 1000, 3))
        << size;
  }
}

TEST_F(PlayerFile, ASaveAfterAnotherNodesResetKeepsWhatTheResetLeft) {
  WriteSettings("3");
  Write("poker.dat", SentinelPlayerRecord() + Rec("Jane Caller", "03/06/95", 5000, 2));
  SignOnWithKeys("\rn", 7);
  EXPECT_EQ(GameState.Cash, 5000);
  // Another node starts the next week while the call goes on.
  const std::string reset = SentinelPlayerRecord() + Rec("Jane Caller", "03/13/95", 1000, 3);
  Write("reset.dat", "03/13/95");
  Write("poker.dat", reset);
  GameState.Cash = 9000;
  SaveAtClose();
  EXPECT_EQ(Read("poker.dat"), reset);
}

TEST_F(PlayerFile, ARemovedPlayerWhoPlaysOnIsAppendedAgain) {
  SignOnWithKeys("\r", 7);
  Write("poker.dat", SentinelPlayerRecord() + Rec("Other", "03/06/95", 10, 1));
  GameState.Cash = 1200;
  SaveAtClose();
  EXPECT_EQ(Read("poker.dat"), SentinelPlayerRecord() + Rec("Other", "03/06/95", 10, 1) +
                                   Rec("Jane Caller", "03/07/95", 1200, 0));
}

TEST_F(PlayerFile, SavingWithThePlayerFileGoneIsFileNotFound) {
  SignOnWithKeys("\r", 7);
  fs::remove("poker.dat");
  EXPECT_EXIT(SaveAtClose(), ::testing::ExitedWithCode(2), "");
}

TEST_F(PlayerFile, FileNameIsMatchedWhateverItsCase) {
  Write("POKER.DAT", SentinelPlayerRecord() + Rec("Jane Caller", "03/06/95", 321, 0));
  SignOnWithKeys("\r", 7);
  EXPECT_EQ(GameState.Cash, 321);
  EXPECT_FALSE(fs::exists("poker.dat"));
}

std::string SentAfter(const std::string& sent, const std::string& from) {
  size_t at = sent.find(from);
  return at == std::string::npos ? "" : sent.substr(at);
}

TEST_F(PlayerFile, WelcomeScreenWithPayoffRuleAndMakeupMaximum) {
  WriteSettings("3", "2", "3");
  Write("WPOKER.DAT", "Welcome to the tables\r\n");
  SignOnWithKeys("x\r", 7);  // only Enter goes on
  EXPECT_EQ(RowText(1), Row("Welcome to the tables"));
  EXPECT_EQ(RowText(11), Row(std::string(32, ' ') + "Night Owl BBS"));
  EXPECT_EQ(RowText(14), Row(std::string(33, ' ') + "Version 2.01"));
  EXPECT_EQ(AttrAt(34, 14), 0x08);
  EXPECT_EQ(RowText(17), Row(std::string(21, ' ') + "Makeup Days Enabled. Maximum set to 3"));
  EXPECT_EQ(AttrAt(22, 17), 0x0B);
  EXPECT_EQ(AttrAt(58, 17), 0x0E);
  // The rule's colour sequences count in the centring: 75 characters.
  const std::string payoff =
      "              The Sysop has set Payoff to\x1b[31m  Three and\x1b[0;1;31m Better  ";
  EXPECT_NE(FakeComSent().find("\x1b[16;2H" + payoff), std::string::npos);
  EXPECT_EQ(RowText(23), Row(std::string(78, ' ')));
}

TEST_F(PlayerFile, WelcomeScreenWithMakeupDaysDisabledOrNoSettings) {
  WriteSettings("3", "9", "0");
  SignOnWithKeys("\r", 7);
  EXPECT_EQ(RowText(15), Row(std::string(28, ' ') + "Makeup Days Disabled"));
  EXPECT_EQ(RowText(17), Row(""));
  EXPECT_NE(FakeComSent().find("\x1b[16;1H              The Sysop has set Payoff to"
                               "\x1b[0;1;31m Ten and \x1b[0;1;31mBetter    "),
            std::string::npos);

  fs::remove("Sysop.cfg");
  FakeComReset();
  SignOnWithKeys("\r", 7);
  for (int row : {15, 16, 17}) EXPECT_EQ(RowText(row), Row("")) << row;
  EXPECT_EQ(SentAfter(FakeComSent(), "Payoff"), "");
}

void DumpRowsThreeAndFive(int) {
  std::fprintf(stderr, "[%s|%s]", RowText(3).c_str(), RowText(5).c_str());
}

TEST_F(PlayerFile, GoodbyeCentresTheWholeLineAndEndsTheProgram) {
  EXPECT_EXIT(
      {
        platform::SetExitSteps({DumpRowsThreeAndFive});
        ShowGoodbye();
      },
      ::testing::ExitedWithCode(0),
      "\\[ {22}Thank you for Playing Talvo Poker {25}\\| {18}Please wait while Night Owl "
      "BBS Reloads\\.\\.\\. {20}\\]");
}

}  // namespace
