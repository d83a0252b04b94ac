/*
 * Checks the ANSI and mono score bulletins, first as strings built from a list and a high score,
 * then as the files that WriteBulletins makes from the score files on disk. The byte-for-byte
 * tests spell out all 22 lines; the layout test picks single lines with LineOf. The file tests
 * compare against the same SmallList and kHigh, so the score files they write must hold the same
 * names and amounts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/bulletins.h"
#include "records/scores.h"
#include "records/settings.h"
#include "support/data_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kDouble(66, '\xCD');
const std::string kSingle(76, '\xC4');

TopTenList SmallList() {
  TopTenList list;
  list.fill({" ", 0});
  list[0] = {"Jane Caller", 1000000};
  list[1] = {"Bob", 500};
  return list;
}

// The third field is the score as the score file spells it, the last the same value as a number;
// change both together.
const HighScore kHigh = {"Jane Caller", "03/07/95", " 1.00000000000000E+0006", 1000000};

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Line n (from 1) of a bulletin.
std::string LineOf(const std::string& bulletin, int n) {
  // Skips n - 1 line ends. The bulletin must have at least n lines: past the last one find gives
  // npos, and npos + 2 wraps round to 1.
  size_t start = 0;
  for (int i = 1; i < n; ++i) start = bulletin.find("\r\n", start) + 2;
  return bulletin.substr(start, bulletin.find("\r\n", start) - start);
}

TEST(Bulletins, AnsiBulletinByteForByte) {
  std::vector<std::string> expected = {
      "@MOREOFF@",
      "\x1b[?7h\x1b[40m\x1b[2J\x1b[29C\x1b[0;1;32m    TALVO Poker",
      "\x1b[22C\x1b[35m   This Weeks Top Ten Winners",
      " \x1b[0m   " + kDouble + "\x1b[0m",
      "  ",
      " ",
      "\x1b[8C\x1b[1m          1.  Jane Caller                   $1,000,000",
      "\x1b[8C\x1b[1m          2.  Bob                                 $500",
  };
  // Name and amount fill 40 columns together, the amount at the right: 38 blanks and $0 here, 11 +
  // 19 + 10 for Jane Caller.
  for (int k = 3; k <= 9; ++k)
    expected.push_back("\x1b[8C\x1b[1m          " + std::to_string(k) + ".  " +
                       std::string(38, ' ') + "$0");
  // The two-digit rank takes one blank less in front, so the dots stay in one column.
  expected.push_back("\x1b[8C\x1b[1m         10.  " + std::string(38, ' ') + "$0");
  expected.push_back(" ");
  expected.push_back("\x1b[7h\x1b[255D\x1b[0;35m    " + kDouble);
  expected.push_back("\x1b[26C\x1b[1mAllTime High Score By:");
  expected.push_back("\x1b[33m                   Jane Caller with a Score of $1,000,000");
  expected.push_back("\x1b[7h\x1b[255D\x1b[0;35m" + kSingle);
  expected.push_back(" \x1b[1;36mTalvo Poker - five-card draw for your BBS\x1b[0m");
  EXPECT_EQ(AnsiBulletin(SmallList(), kHigh), Lines(expected));
}

TEST(Bulletins, MonoBulletinByteForByte) {
  const std::string indent(20, ' ');
  std::vector<std::string> expected = {
      "@MOREOFF@",
      "                                    TALVO Poker",
      "                           This Weeks Top Ten Winners",
      "        " + kDouble,
      "  ",
      " ",
      indent + "1.  Jane Caller                   $1,000,000",
      indent + "2.  Bob                                 $500",
  };
  for (int k = 3; k <= 9; ++k)
    expected.push_back(indent + std::to_string(k) + ".  " + std::string(38, ' ') + "$0");
  expected.push_back(std::string(19, ' ') + "10.  " + std::string(38, ' ') + "$0");
  expected.push_back(" ");
  expected.push_back("        " + kDouble);
  expected.push_back("                             AllTime High Score By:");
  expected.push_back("                     Jane Caller with a Score of $1,000,000");
  expected.push_back(kSingle);
  expected.push_back(" Talvo Poker - five-card draw for your BBS\x1b[0m");
  EXPECT_EQ(MonoBulletin(SmallList(), kHigh), Lines(expected));
}

TEST(Bulletins, LongNamesAndHighScoreLines) {
  TopTenList list = SmallList();
  // 31 characters beside an amount of 10: only 30 of the 40 columns are left, so the T is cut and
  // no blank remains.
  list[0].Name = std::string(28, 'n') + "CUT";
  EXPECT_EQ(LineOf(AnsiBulletin(list, kHigh), 7),
            "\x1b[8C\x1b[1m          1.  " + std::string(28, 'n') + "CU$1,000,000");

  // L = holder + " with a Score of $1,000,000": 27 characters beyond the holder.
  struct Case {
    size_t holder;
    size_t ansiBlanks, monoBlanks;
  } cases[] = {{49, 0, 2}, {50, 0, 1}, {53, 0, 0}, {54, 0, 0}, {47, 1, 3}};
  // The line is centred in 76 columns for ANSI and in 80 for mono, halves rounded down: a holder
  // of 47 makes 74 characters, so 1 and 3 blanks. Once the line is too long no blank is left, and
  // nothing is cut.
  for (const Case& c : cases) {
    HighScore high = kHigh;
    high.Holder = std::string(c.holder, 'h');
    const std::string l = high.Holder + " with a Score of $1,000,000";
    EXPECT_EQ(LineOf(AnsiBulletin(list, high), 20), "\x1b[33m" + std::string(c.ansiBlanks, ' ') + l)
        << c.holder;
    EXPECT_EQ(LineOf(MonoBulletin(list, high), 20), std::string(c.monoBlanks, ' ') + l) << c.holder;
  }
}

class BulletinFiles : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    Remote();
  }
};

TEST_F(BulletinFiles, WritesBothFromTheScoreFiles) {
  // Two entries are enough: the ranks missing from the file come out as SmallList's blank names
  // with 0.
  Write("topten.dat",
        "Jane Caller\r\n 1.00000000000000E+0006\r\nBob\r\n 5.00000000000000E+0002\r\n");
  Write("hscore.dat", "Jane Caller\r\n03/07/95\r\n 1.00000000000000E+0006\r\n");
  // Longer than the new bulletin, so any old text left behind it would fail the comparison.
  Write("OLD.ANS", "an older and much longer bulletin" + std::string(5000, '.'));
  GameSettings.AnsiBulletinPath = "old.ans";
  GameSettings.MonoBulletinPath = "poker.asc";
  WriteBulletins(GameSettings);
  EXPECT_EQ(Read("OLD.ANS"), AnsiBulletin(SmallList(), kHigh));  // the file's own spelling kept
  EXPECT_FALSE(fs::exists("old.ans"));
  EXPECT_EQ(Read("poker.asc"), MonoBulletin(SmallList(), kHigh));
  EXPECT_EQ(FakeComSent(), "");
}

TEST_F(BulletinFiles, EmptyPathsAndNoTopTenWriteNothing) {
  Write("TopTen.dat", "Jane Caller\r\n 1.00000000000000E+0006\r\n");
  WriteBulletins(GameSettings);  // no paths: no bulletin, and nothing of it to the caller
  EXPECT_EQ(FakeComSent(), "");
  EXPECT_EQ(RowText(1), Row(""));

  // A path is set now, so it is the missing score files that stop the bulletin; the attempt must
  // not create Hscore.dat either.
  fs::remove("TopTen.dat");
  fs::remove("Hscore.dat");
  GameSettings.AnsiBulletinPath = "poker.ans";
  WriteBulletins(GameSettings);
  EXPECT_FALSE(fs::exists("poker.ans"));
  EXPECT_FALSE(fs::exists("Hscore.dat"));
}

TEST_F(BulletinFiles, ADirectoryThatIsNotThereIsPathNotFound) {
  Write("TopTen.dat", "Jane Caller\r\n 1.00000000000000E+0006\r\n");
  GameSettings.AnsiBulletinPath = "poker.ans";
  GameSettings.MonoBulletinPath = "missing/poker.asc";
  // The call ends its process, so it runs in a child; what the child wrote before exiting is still
  // on disk for the next check.
  EXPECT_EXIT(WriteBulletins(GameSettings), ::testing::ExitedWithCode(3), "");
  EXPECT_TRUE(fs::exists("poker.ans"));  // the ANSI bulletin came first
}

}  // namespace
