#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door/caller_info.h"
#include "door/keyboard.h"
#include "door/serial.h"
#include "game/game_state.h"
#include "records/money.h"
#include "records/player.h"
#include "records/scores.h"
#include "support/data_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kBlankEntry = " \r\n 0.00000000000000E+0000\r\n";

TopTenList ListOf(std::initializer_list<TopTenEntry> entries) {
  TopTenList list;
  list.fill({" ", 0});
  size_t k = 0;
  for (const TopTenEntry& entry : entries) list[k++] = entry;
  return list;
}

std::string Describe(const TopTenList& list) {
  std::string text;
  for (const TopTenEntry& entry : list)
    text += "[" + entry.Name + "]" + std::to_string(entry.Amount) + " ";
  return text;
}

TEST(EnterTopTen, EntersSortsAndFollowsTheCallersCash) {
  struct Case {
    const char* what;
    TopTenList before;
    const char* name;
    Money cash;
    TopTenList after;
  } cases[] = {
      {"first call of a week: from entry 10 to the top", ListOf({}), "Jane", 1500,
       ListOf({{"Jane", 1500}})},
      {"equal amounts keep their order, a newcomer below",
       ListOf({{"X", 1000}, {"A", 500}, {"B", 500}}), "C", 500,
       ListOf({{"X", 1000}, {"A", 500}, {"B", 500}, {"C", 500}})},
      {"a listed caller who lost money moves down",
       ListOf({{"A", 5000}, {"B", 3000}, {"C", 1000}}), "A", 2000,
       ListOf({{"B", 3000}, {"A", 2000}, {"C", 1000}})},
      {"a listed caller with no cash is cleared to two blanks",
       ListOf({{"A", 5000}, {"B", 3000}}), "A", 0,
       ListOf({{"B", 3000}, {"  ", 0}})},
      {"a caller not listed with no cash is not entered",
       ListOf({{"A", 5000}}), "B", 0, ListOf({{"A", 5000}})},
      {"a full list: a small newcomer replaces entry 10 and stays",
       ListOf({{"A", 9000}, {"B", 8000}, {"C", 8000}, {"D", 7000}, {"E", 7000},
               {"F", 6000}, {"G", 6000}, {"H", 5000}, {"I", 5000}, {"J", 5000}}),
       "K", 2000,
       ListOf({{"A", 9000}, {"B", 8000}, {"C", 8000}, {"D", 7000}, {"E", 7000},
               {"F", 6000}, {"G", 6000}, {"H", 5000}, {"I", 5000}, {"K", 2000}})},
      {"every entry of the name follows the cash",
       ListOf({{"A", 5000}, {"B", 3000}, {"A", 1000}}), "A", 4000,
       ListOf({{"A", 4000}, {"A", 4000}, {"B", 3000}})},
      {"a name in other letter case is the same caller, listed as spelt first",
       ListOf({{"Joe Caller", 5000}, {"B", 3000}}), "JOE CALLER", 1000,
       ListOf({{"B", 3000}, {"Joe Caller", 1000}})},
      {"a negative amount stays below the blanks", ListOf({{"A", 500}}), "B", -20,
       ListOf({{"A", 500}, {" ", 0}, {" ", 0}, {" ", 0}, {" ", 0}, {" ", 0}, {" ", 0},
               {" ", 0}, {" ", 0}, {"B", -20}})},
  };
  for (Case& c : cases) {
    EnterTopTen(c.before, c.name, c.cash);
    EXPECT_EQ(Describe(c.before), Describe(c.after)) << c.what;
  }
}

// Each test in a fresh directory of its own.
class ScoreFiles : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    CallerInfo.UserName = "Jane Caller";
    SignOnState.Today = "03/07/95";
    // Signed on in this week, whose reset is done.
    Write("reset.dat", "03/06/95");
    SignOnState.ResetMarker = "03/06/95";
    // The caller's record as sign-on made it: the call's save rewrites it
    // with the top ten and the high score.
    Write("poker.dat", SentinelPlayerRecord());
    SignOnState.PlayerName = "Jane Caller";
    Remote();  // keys come from the double of the caller's line
  }
};

TEST_F(ScoreFiles, TheCallsSaveMakesTheTopTenAndRewritesItWhole) {
  GameState.Cash = 1500;
  SaveAtClose();
  std::string expected = "Jane Caller\r\n 1.50000000000000E+0003\r\n";
  for (int k = 2; k <= 10; ++k) expected += kBlankEntry;
  EXPECT_EQ(Read("TopTen.dat"), expected);

  // The name is the caller's key: the first 20 characters.
  CallerInfo.UserName = "A Caller With A Very Long Name";
  GameState.Cash = 2500;
  SaveAtClose();
  const std::string top = "A Caller With A Very\r\n 2.50000000000000E+0003\r\n"
                          "Jane Caller\r\n 1.50000000000000E+0003\r\n";
  EXPECT_EQ(Read("TopTen.dat").substr(0, top.size()), top);
}

TEST_F(ScoreFiles, ANewWeekSinceSignOnKeepsTheCallOutOfItsTopTen) {
  // Another node has done the next week's reset while this call went on.
  Write("reset.dat", "03/13/95");
  GameState.Cash = 5000;
  SaveAtClose();
  EXPECT_FALSE(fs::exists("TopTen.dat"));
  Write("TopTen.dat", TopTenContents(ListOf({{"New Week", 1200}})));
  SaveAtClose();
  EXPECT_EQ(Read("TopTen.dat"), TopTenContents(ListOf({{"New Week", 1200}})));
}

TEST_F(ScoreFiles, ShortAndOddTopTenFiles) {
  Write("topten.dat", "Bob\r\n1200\r\nAnn\r\n   9.5E2 trailing words\r\nCy");
  TopTenList list = store::ReadTopTen();
  EXPECT_EQ(Describe(list), Describe(ListOf({{"Bob", 1200}, {"Ann", 950}, {"Cy", 0},
                                             {"", 0}, {"", 0}, {"", 0}, {"", 0},
                                             {"", 0}, {"", 0}, {"", 0}})));
}

// A list that is no list costs that file only: it is set aside as .bad,
// replacing an older one, and the week's list starts anew.
TEST_F(ScoreFiles, AnUnreadableTopTenIsSetAsideAndStartsAnew) {
  Write("topten.dat.bad", "an older damaged list");
  Write("topten.dat", "Bob\r\n12x0\r\n");
  EXPECT_EQ(Describe(store::ReadTopTen()), Describe(ListOf({})));
  EXPECT_EQ(Read("topten.dat.bad"), "Bob\r\n12x0\r\n");
  EXPECT_EQ(Read("TopTen.dat"), NewTopTenContents());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TopTen.dat", "poker.dat", "reset.dat", "topten.dat.bad"}));
}

TEST_F(ScoreFiles, HighScoreFirstEverCallShowsTheHolder) {
  GameState.Cash = 1500;
  FakeComReceive("n");
  ShowHighScore(SaveAtClose());
  EXPECT_EQ(Read("Hscore.dat"), "Jane Caller\r\n03/07/95\r\n 1.50000000000000E+0003\r\n");
  const std::string yellow = "\x1b[0;1;33;40m", magenta = "\x1b[0;35;40m";
  EXPECT_EQ(FakeComSent(), "\x1b[0;1;37;40m\x1b[2J" +
                               yellow + "\x1b[3;29HAlltime High Score By" +
                               magenta + "\x1b[4;34HJane Caller" +
                               yellow + "\x1b[5;39HOn" +
                               magenta + "\x1b[6;36H03/07/95" +
                               yellow + "\x1b[7;32HWith a Score of:" +
                               magenta + "\x1b[8;37H$1,500" +
                               "\x1b[0;1;31;40m\x1b[15;27HView Top Ten Players? Y/N " +
                               "\x1b[2J");
}

TEST_F(ScoreFiles, HighScoreIsTakenOnlyByMoreCash) {
  Write("hscore.dat", "Old Holder\r\n01/02/95\r\n 2.00000000000000E+0003\r\n");
  GameState.Cash = 2000;
  FakeComReceive("x");
  ShowHighScore(SaveAtClose());
  EXPECT_EQ(Read("hscore.dat"), "Old Holder\r\n01/02/95\r\n 2.00000000000000E+0003\r\n");
  EXPECT_EQ(store::ReadHighScore().Holder, "Old Holder");

  GameState.Cash = 2001;
  FakeComReceive("x");
  ShowHighScore(SaveAtClose());
  EXPECT_EQ(Read("hscore.dat"), "Jane Caller\r\n03/07/95\r\n 2.00100000000000E+0003\r\n");

  // An amount that is no number reads as 0: any cash takes the record.
  Write("hscore.dat", "Old Holder\r\n01/02/95\r\n 2.0E+0003 \r\n");
  GameState.Cash = 1;
  FakeComReceive("x");
  ShowHighScore(SaveAtClose());
  EXPECT_EQ(store::ReadHighScore().Amount, 1);
}

TEST_F(ScoreFiles, NoRecordAndNoCashShowsNothing) {
  GameState.Cash = 0;
  FakeComReceive("Y");
  ShowHighScore(SaveAtClose());
  EXPECT_EQ(Read("Hscore.dat"), "\r\n\r\n0\r\n");
  EXPECT_EQ(FakeComSent(), "\x1b[0;1;37;40m");
  EXPECT_EQ(DoorReadKey(), 'Y');  // no key was taken
}

TEST_F(ScoreFiles, YesShowsTheTopTen) {
  Write("TopTen.dat", "Jane Caller\r\n 1.50000000000000E+0003\r\n");
  GameState.Cash = 1500;
  FakeComReceive("y\r");
  ShowHighScore(SaveAtClose());
  EXPECT_NE(FakeComSent().find("Top Ten Players  "), std::string::npos);
  EXPECT_FALSE(ComCharReady());
}

TEST_F(ScoreFiles, TopTenScreenRightAlignsTheAmounts) {
  std::string file = "A Very Long Name Of Thirty-Three\r\n 1.00000000000000E+0006\r\n"
                     "Bob\r\n 5.00000000000000E+0002\r\n";
  for (int k = 3; k <= 10; ++k) file += kBlankEntry;
  Write("TopTen.dat", file);
  FakeComReceive("q");
  ShowTopTen();
  EXPECT_EQ(RowText(2), Row(std::string(30, ' ') + "Top Ten Players  "));
  EXPECT_EQ(RowText(6), Row(std::string(17, ' ') + "1. A Very Long Name Of Thirty-Thr$1,000,000"));
  EXPECT_EQ(RowText(7), Row(std::string(17, ' ') + "2. Bob" + std::string(27 + 6, ' ') + "$500"));
  EXPECT_EQ(RowText(8), Row(std::string(17, ' ') + "3. " + std::string(30 + 8, ' ') + "$0"));
  EXPECT_EQ(RowText(15), Row(std::string(16, ' ') + "10. " + std::string(30 + 8, ' ') + "$0"));
  EXPECT_EQ(RowText(20), Row(std::string(26, ' ') + "Press (Enter) to Continue"));
  EXPECT_EQ(AttrAt(18, 6), 0x02);
  EXPECT_EQ(AttrAt(27, 20), 0x0C);
  EXPECT_EQ(AttrAt(34, 20), 0x0F);
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x0E);
  EXPECT_FALSE(ComCharReady());
}

TEST_F(ScoreFiles, TopTenScreenWithoutTheFileShowsNothing) {
  FakeComReceive("q");
  ShowTopTen();
  EXPECT_EQ(FakeComSent(), "");
  EXPECT_FALSE(fs::exists("TopTen.dat"));
  EXPECT_TRUE(ComCharReady());
}

}  // namespace
