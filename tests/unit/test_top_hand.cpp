#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "door/serial.h"
#include "game/game_state.h"
#include "records/player.h"
#include "records/top_hand.h"
#include "support/data_dir.h"

namespace {

namespace fs = std::filesystem;

class TopHand : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    SignOnState.WeekdayNumber = 3;  // Wednesday
    Remote();  // keys come from the double of the caller's line
  }
};

TEST_F(TopHand, ShowsYesterdaysFileAndDeletesTheDayBefore) {
  struct Case {
    uint16_t today;
    int yesterday, dayBefore;
  } cases[] = {{1, 7, 6}, {2, 1, 7}, {3, 2, 1}, {7, 6, 5}};
  for (const Case& c : cases) {
    for (int d = 1; d <= 7; ++d)
      Write(std::to_string(d) + ".dat",
            "Day " + std::to_string(d) + "\r\n 1.00000000000000E+0002\r\n");
    SignOnState.WeekdayNumber = c.today;
    EXPECT_EQ(LoadYesterdaysTopHand().Name, "Day " + std::to_string(c.yesterday)) << c.today;
    for (int d = 1; d <= 7; ++d)
      EXPECT_EQ(fs::exists(std::to_string(d) + ".dat"), d != c.dayBefore) << c.today << " " << d;
  }
}

TEST_F(TopHand, NoHandYesterday) {
  // Today's best so far is no part of yesterday's.
  GameState.TopHandPayoff = 700;
  GameState.TopHandName = "today's";
  for (int pass = 0; pass < 2; ++pass) {
    const TopHandRecord hand = LoadYesterdaysTopHand();
    EXPECT_EQ(Read("2.dat"), "");  // made empty
    EXPECT_EQ(hand.Payoff, 0);
    EXPECT_EQ(hand.Name, "");
    for (const std::string& card : hand.Cards) EXPECT_EQ(card, "");
    EXPECT_EQ(GameState.TopHandPayoff, 700);
    EXPECT_EQ(GameState.TopHandName, "today's");
  }
}

TEST_F(TopHand, ReadsTheSevenLines) {
  Write("2.dat", std::string(300, 'n') + "\r\n 1.25000000000000E+0003\r\n1\r\n14\r\n527\r\n40");
  TopHandRecord hand = LoadYesterdaysTopHand();
  EXPECT_EQ(hand.Name, std::string(255, 'n'));
  EXPECT_EQ(hand.Payoff, 1250);
  const std::array<std::string, 5> cards = {"1", "14", "52", "40", ""};
  EXPECT_EQ(hand.Cards, cards);

  Write("2.dat", "Only A Name\r\n");
  EXPECT_EQ(LoadYesterdaysTopHand().Payoff, 0);

  // A payoff that is no number: the file is set aside and the day had no
  // top hand.
  Write("2.dat", "Jane\r\n$1,250\r\n");
  hand = LoadYesterdaysTopHand();
  EXPECT_EQ(hand.Payoff, 0);
  EXPECT_EQ(hand.Name, "");
  EXPECT_EQ(Read("2.dat.bad"), "Jane\r\n$1,250\r\n");
  EXPECT_EQ(Read("2.dat"), "");
}

// Today's file as it is decides: a better hand replaces it whole, a
// smaller or equal one leaves it, and the day's best is the threshold from
// then on.
TEST_F(TopHand, SaveKeepsTheBetterOfTodaysFileAndTheHand) {
  const std::string jane = "Jane Caller\r\n 1.25000000000000E+0003\r\n1\r\n14\r\n27\r\n40\r\n52\r\n";
  struct Case {
    const char* name;
    std::string before;  // 3.dat, or nothing
    bool replaced;
    Money dayBest;  // the threshold afterwards
  } cases[] = {
      {"no file yet", "", true, 1250},
      {"an empty day", "\r\n", true, 1250},
      {"a smaller hand", "Early Bird\r\n 5.00000000000000E+0001\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", true, 1250},
      {"a bigger hand", "Morning Star\r\n 5.00000000000000E+0003\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", false, 5000},
      {"the same payoff", "Morning Star\r\n 1.25000000000000E+0003\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", false, 1250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("3.dat");
    if (!c.before.empty()) Write("3.dat", c.before);
    GameState.TopHandName = "Jane Caller";
    GameState.TopHandPayoff = 1250;
    GameState.TopHandCards = {"1", "14", "27", "40", "52"};
    SaveTopHand();
    EXPECT_EQ(Read("3.dat"), c.replaced ? jane : c.before);
    EXPECT_EQ(GameState.TopHandPayoff, c.dayBest);
    EXPECT_FALSE(GameState.TopHandUnrecorded);
  }
}

TEST_F(TopHand, ScreenWithAHand) {
  Write("2.dat", "Jane Caller\r\n 1.25000000000000E+0003\r\n39\r\n1\r\n99\r\n\r\n52\r\n");
  DoorSetColor(7, 0);
  FakeComReceive("x\r");
  ShowYesterdaysTopHand(LoadYesterdaysTopHand());
  EXPECT_EQ(RowText(2), Row(std::string(28, ' ') + "Yesterday's Top  Hand"));
  EXPECT_EQ(RowText(4).substr(6, 11), " A\x06        ");  // ace of spades at (7,4)
  EXPECT_EQ(AttrAt(7, 4), 0x70);
  EXPECT_EQ(RowText(4).substr(20, 11), " 2\x03        ");  // two of hearts at (21,4)
  EXPECT_EQ(AttrAt(21, 4), 0x74);
  for (int row = 4; row <= 10; ++row) {
    EXPECT_EQ(RowText(row).substr(34, 11), std::string(11, ' '));  // "99" draws nothing
    EXPECT_EQ(AttrAt(35, row), 0x07);
    EXPECT_EQ(RowText(row).substr(48, 11), std::string(11, ' '));  // no card: a blank area
    EXPECT_EQ(AttrAt(49, row), 0x13);
    EXPECT_EQ(AttrAt(59, row), 0x13);
    EXPECT_EQ(AttrAt(60, row), 0x07);
  }
  EXPECT_EQ(RowText(11), Row(std::string(32, ' ') + "(Actual Hand)"));
  EXPECT_EQ(AttrAt(34, 11), 0x08);
  EXPECT_EQ(RowText(13), Row(std::string(30, ' ') + "was by Jane Caller"));
  EXPECT_EQ(AttrAt(31, 13), 0x07);
  EXPECT_EQ(RowText(14), Row(std::string(27, ' ') + "With a Payoff of $1,250"));
  EXPECT_FALSE(ComCharReady());  // Enter ended the screen
}

TEST_F(TopHand, ScreenWithoutAHand) {
  FakeComReceive("\r");
  ShowYesterdaysTopHand(LoadYesterdaysTopHand());
  const int columns[] = {7, 21, 35, 49, 63};
  for (int x : columns) {
    EXPECT_EQ(AttrAt(x, 4), 0x13);
    EXPECT_EQ(AttrAt(x + 10, 10), 0x13);
  }
  EXPECT_EQ(RowText(13), Row(std::string(35, ' ') + "was by "));
  EXPECT_EQ(RowText(14), Row(std::string(29, ' ') + "With a Payoff of $0"));
}

}  // namespace
