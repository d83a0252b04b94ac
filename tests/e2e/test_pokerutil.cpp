// pokerutil as the sysop runs it: the menu on the local console, the data
// files it deletes after asking, the two configuration files it writes from
// the answers (asking again for what cannot be used), its exit screens, and
// a script's answers on a pipe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "tests/e2e/pokerutil_run.h"
#include "tests/e2e/probe.h"

using harness::Process;
using harness::Screen;

namespace {

namespace fs = std::filesystem;

const std::string kBlankRow(harness::kColumns, ' ');
const std::string kTitle = "TALVO Poker Utility Program";
const char* const kMenuItems[] = {"1. Reset Door from Scratch",
                                  "2. Make SysOp.CFG Configuration File",
                                  "3. Make Poker.CFG File", "4. Exit"};

struct Question {
  std::string text;
  int attribute;
  int column;  // where "-> " goes
};

const Question kSettingsQuestions[] = {
    {"Enter the Number of Times you will allow the User to Play per Day", 0x03, 34},
    {"Enter the Number of Times you can Place a Bet per Play            ", 0x02, 34},
    {"Complete Path to you ANSI Bulletins (C:\\Tribbs\\Display\\Bul1.ANS)", 0x02, 17},
    {"Complete Path to you MONO Bulletins (C:\\Tribbs\\Display\\Bul1.BBS)", 0x03, 17},
    {"Enter Low Pair Number. Enter 2 and Three and Better Pays", 0x03, 28},
    {"Enter the Maximum Number of Make Up Days Allowed", 0x03, 28},
};

// The first question of the door configuration takes two rows and its
// answer goes on row 13.
const Question kBbsTypeQuestion = {
    "Type of Drop file to Use. Example: PCB - PCboard, GAP - Door.Sys,", 0x03, 35};
const std::string kBbsTypeSecondRow =
    "SF - Spitfire, RBBS - RBBS, WC - WildCat, TRIBBS - TRIBBS.";
// Under it, the types the door reads that the question leaves out; the
// answer goes on row 14.
const std::string kBbsTypeMoreRow = "Also: WWIV - WWIV CHAIN.TXT, DOOR32 - Door32.Sys, BBSDEV - BBSDEV.DRP.";
const Question kDoorConfigQuestions[] = {
    {"Enter Complete Path to Drop File. Example: C:\\tribbs\\", 0x02, 24},
    {"Enter the BBS Name. Example: The VORN BBS", 0x02, 25},
    {"Enter SysOp Full Name", 0x02, 25},
    {"Enter the Locked Baud Rate or 0 for None", 0x03, 28},
};

using e2e::CrLfLines;
using e2e::FileBytes;

harness::Options AtConsole(const harness::TempDir& dir) {
  return e2e::Pokerutil(dir, harness::Stdio::kConsole);
}

harness::Options OnPipes(const harness::TempDir& dir) {
  return e2e::Pokerutil(dir, harness::Stdio::kLinePipes);
}

// Answers as typed at the console, each ended by Enter.
std::string Typed(const std::vector<std::string>& answers) {
  std::string keys;
  for (const std::string& a : answers) keys += a + "\r";
  return keys;
}

// Polls a condition on the file system until it holds or the harness's
// timeout runs out.
bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + harness::kTimeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::set<std::string> Names(const harness::TempDir& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
    names.insert(entry.path().filename().string());
  return names;
}

std::string Trimmed(const std::string& text) {
  if (text.find_first_not_of(' ') == std::string::npos) return "";
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The row with the text centred as the utility centres its questions.
std::string CentredRow(const std::string& text) {
  std::string t = Trimmed(text);
  return e2e::RowWith({{40 - static_cast<int>(t.size() / 2), t}});
}

std::string MenuRow(int y) {
  if (y == 2) return e2e::RowWith({{27, kTitle}});
  if (y == 5) return e2e::RowWith({{22, kMenuItems[0]}, {60, "5. List the Players"}});
  if (y == 6) return e2e::RowWith({{22, kMenuItems[1]}, {60, "6. Remove a Player"}});
  if (y >= 7 && y <= 8) return e2e::RowWith({{22, kMenuItems[y - 5]}});
  if (y == 10) return e2e::RowWith({{20, "Choice: ->"}});
  return kBlankRow;
}

bool RowsAreMenu(const Screen& s, int last) {
  for (int y = 1; y <= last; ++y)
    if (s.Row(y) != MenuRow(y)) return false;
  return true;
}

bool WaitForMenu(Process& util) {
  return util.WaitForScreen([](const Screen& s) {
    return RowsAreMenu(s, 25) && s.cursorX == 30 && s.cursorY == 10;
  });
}

bool SameCells(const Screen& a, const Screen& b, int firstRow, int lastRow) {
  for (int y = firstRow; y <= lastRow; ++y)
    for (int x = 1; x <= harness::kColumns; ++x) {
      const harness::Cell& p = a.At(x, y);
      const harness::Cell& q = b.At(x, y);
      if (p.code != q.code || p.fg != q.fg || p.bg != q.bg || p.blink != q.blink) return false;
    }
  return true;
}

// Waits for a one-row question: centred on row 11, "-> " on row 12, the
// cursor after it. Then checks the question's colour.
void ExpectQuestion(Process& util, const Question& q) {
  SCOPED_TRACE(q.text);
  ASSERT_TRUE(util.WaitForScreen([&](const Screen& s) {
    return s.Row(11) == CentredRow(q.text) && s.Row(12) == e2e::RowWith({{q.column, "->"}}) &&
           s.Row(13) == kBlankRow && s.cursorX == q.column + 3 && s.cursorY == 12;
  })) << e2e::Shown(util);
  Screen s = util.GetScreen();
  const std::string t = Trimmed(q.text);
  const int start = 40 - static_cast<int>(t.size() / 2);
  for (int x = start; x < start + static_cast<int>(t.size()); ++x) {
    EXPECT_EQ(s.At(x, 11).fg, q.attribute) << "column " << x;
    EXPECT_EQ(s.At(x, 11).bg, 0) << "column " << x;
  }
  EXPECT_TRUE(RowsAreMenu(s, 10)) << e2e::Shown(util);
}

// The line under the menu that says what a choice did.
bool ResultShown(const Screen& s, const std::string& text) {
  return s.Row(11) == CentredRow(text) && s.Row(12) == kBlankRow && s.cursorX == 30 &&
         s.cursorY == 10;
}

// Waits for the run-time error box with the code and checks it whole; the
// program is then waiting for a key.
void ExpectRunTimeErrorBox(Process& util, int code) {
  const std::string path = fs::canonical(POKERUTIL_PATH).string();
  const std::vector<std::string> rows = {
      e2e::BoxBorder('\xC9', '\xBB'),
      e2e::BoxRow(std::string(18, ' ') + "Program Terminated by Run-Time Error!"),
      e2e::BoxRow(" Program       -", path),
      e2e::BoxRow(" Error Code    -", std::to_string(code)),
      e2e::BoxRow(" Error Address -", "0000:0000"),
      e2e::BoxRow(std::string(23, ' ') + "Press <any key> to Continue"),
      e2e::BoxBorder('\xC8', '\xBC'),
  };
  ASSERT_TRUE(util.WaitForScreen([&](const Screen& s) {
    return s.Row(24) == rows[6] && s.cursorX == 52 && s.cursorY == 23;
  })) << e2e::Shown(util);
  Screen s = util.GetScreen();
  for (int y = 18; y <= 24; ++y)
    EXPECT_EQ(s.Row(y), rows[static_cast<size_t>(y - 18)]) << "row " << y << e2e::Shown(util);
  EXPECT_EQ(s.Row(25), kBlankRow);
  const int valueEnd[] = {19 + static_cast<int>(path.size()),
                          19 + static_cast<int>(std::to_string(code).size()), 19 + 9};
  for (int y = 18; y <= 24; ++y)
    for (int x = 1; x <= 77; ++x) {
      const bool value = y >= 20 && y <= 22 && x >= 19 && x < valueEnd[y - 20];
      EXPECT_EQ(s.At(x, y).fg, value ? 15 : 14) << x << "," << y;
      EXPECT_EQ(s.At(x, y).bg, 4) << x << "," << y;
    }
  EXPECT_TRUE(util.Running());
}

// Waits for the operator box; the program is then waiting for a key.
void ExpectOperatorBox(Process& util) {
  const std::vector<std::string> rows = {
      e2e::BoxBorder('\xC9', '\xBB'),
      e2e::BoxRow("    Program Terminated by Operator !"),
      e2e::BoxRow("      Press <any key> to Continue"),
      e2e::BoxBorder('\xC8', '\xBC'),
  };
  ASSERT_TRUE(util.WaitForScreen([&](const Screen& s) {
    return s.Row(21) == rows[3] && s.cursorX == 35 && s.cursorY == 20;
  })) << e2e::Shown(util);
  Screen s = util.GetScreen();
  for (int y = 18; y <= 21; ++y)
    EXPECT_EQ(s.Row(y), rows[static_cast<size_t>(y - 18)]) << "row " << y << e2e::Shown(util);
  for (int y = 22; y <= 25; ++y) EXPECT_EQ(s.Row(y), kBlankRow) << "row " << y;
  for (int x = 1; x <= 77; ++x) {
    EXPECT_EQ(s.At(x, 19).fg, 14) << "column " << x;
    EXPECT_EQ(s.At(x, 19).bg, 4) << "column " << x;
  }
  EXPECT_TRUE(util.Running());
}

// ---------------------------------------------------------------- the menu

TEST(PokerUtil, MenuIsDrawnAndOtherKeysChangeNothing) {
  harness::TempDir dir;
  Process util(AtConsole(dir));
  ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
  const Screen menu = util.GetScreen();
  for (int x = 27; x < 27 + static_cast<int>(kTitle.size()); ++x) {
    EXPECT_EQ(menu.At(x, 2).fg, 14) << "column " << x;
    EXPECT_EQ(menu.At(x, 2).bg, 0) << "column " << x;
  }
  for (int y = 5; y <= 10; ++y)
    for (int x = 1; x <= harness::kColumns; ++x) {
      EXPECT_EQ(menu.At(x, y).fg, 7) << x << "," << y;
      EXPECT_EQ(menu.At(x, y).bg, 0) << x << "," << y;
    }

  // Letters, Enter, other digits, a space and F6 do nothing, and nothing
  // is echoed; "2" then puts its first question below the menu. Any screen
  // shown on the way must keep the menu rows as they were.
  util.TypeKeys("aZ\r0\x1b[17~7 9\x7f");
  util.TypeKeys("2");
  bool menuKept = true;
  ASSERT_TRUE(util.WaitForScreen([&](const Screen& s) {
    if (!SameCells(s, menu, 1, 10)) menuKept = false;
    return s.Row(11) == CentredRow(kSettingsQuestions[0].text);
  })) << e2e::Shown(util);
  EXPECT_TRUE(menuKept);
  ASSERT_NO_FATAL_FAILURE(ExpectQuestion(util, kSettingsQuestions[0]));
  Screen s = util.GetScreen();
  EXPECT_TRUE(SameCells(s, menu, 1, 10)) << e2e::Shown(util);
  for (int y = 13; y <= 25; ++y) EXPECT_EQ(s.Row(y), kBlankRow) << "row " << y;
}

TEST(PokerUtil, ExitClearsTheScreenAndEndsWithZero) {
  harness::TempDir dir;
  dir.Write("notes.txt", "kept");
  Process util(AtConsole(dir));
  ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
  util.TypeKeys("4");
  ASSERT_EQ(util.WaitExit(), 0) << e2e::Shown(util);
  Screen s = util.GetScreen();
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(s.Row(y), kBlankRow) << "row " << y;
  EXPECT_EQ(util.ErrorOutput(), "");
  EXPECT_EQ(Names(dir), std::set<std::string>{"notes.txt"});
}

// ------------------------------------------------------- "1": start afresh

// The rows the new start names its files on, joined: from row 12 to the
// row before "Are you sure?"; 0 when that question is not shown.
std::string NamedForDeletion(const Screen& s, int& askRow) {
  askRow = 0;
  std::string named;
  for (int y = 12; y <= 24; ++y) {
    if (s.RowContains(y, "Are you sure? (y/N)")) {
      askRow = y;
      return named;
    }
    named += (named.empty() ? "" : " ") + Trimmed(s.Row(y));
  }
  return named;
}

// A new season: the players, the top ten, the high score, the reset, the
// days' top hands and the bulletins Sysop.cfg names, each named before the
// question; nothing else, and never a door file a bulletin path names.
TEST(PokerUtil, ANewSeasonNamesAndDeletesTheSeasonsFilesOnly) {
  const std::set<std::string> kept = {"8.dat",        "Bul1.BBS",   "ptable.dat",  "wpoker.dat",
                                      "Poker.cfg",    "hscore.bak", "xreset.dat",  "poker.dat.old",
                                      "UTILITY.TXT"};
  struct Case {
    const char* name;
    std::string ansiBulletin, monoBulletin;
    std::vector<std::string> seasonFiles;
    std::string named;  // "" when there is nothing to delete
  };
  const Case cases[] = {
      {"names in other cases", "BUL1.ans", "sub/bul.asc",
       {"HSCORE.DAT", "topten.dat", "poker.DAT", "Reset.dat", "1.dat", "7.DAT", "Bul1.ANS",
        "sub/bul.asc"},
       "HSCORE.DAT, topten.dat, poker.DAT, Reset.dat, 1.dat, 7.DAT, Bul1.ANS and sub/bul.asc."},
      {"some of them, the user keys too", "Bul1.ANS", "",
       {"TopTen.dat", "reset.dat", "keys.dat", "3.dat"}, "TopTen.dat, reset.dat, keys.dat and 3.dat."},
      {"a bulletin path naming a door file is never deleted", "ptable.dat", "Poker.cfg",
       {"poker.dat"}, "poker.dat."},
      {"none of them", "Bul1.ANS", "sub/bul.asc", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir dir;
    fs::create_directory(dir.File("sub"));
    for (const std::string& name : kept) dir.Write(name, "keep " + name);
    const std::string settings =
        CrLfLines({"3", "10", c.ansiBulletin, c.monoBulletin, "9", "2"});
    dir.Write("Sysop.cfg", settings);
    for (const std::string& name : c.seasonFiles) dir.Write(name, "data");
    // A directory of a data file's name is no data file.
    fs::create_directory(dir.File("HScore.dat"));
    Process util(AtConsole(dir));
    ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
    util.TypeKeys("1");
    if (c.named.empty()) {
      ASSERT_TRUE(util.WaitForScreen([](const Screen& s) {
        return ResultShown(s, "None of the season's files is there; nothing was deleted.");
      })) << e2e::Shown(util);
    } else {
      int askRow = 0;
      ASSERT_TRUE(util.WaitForScreen([&](const Screen& s) {
        return s.Row(11) == CentredRow("A new season deletes these files:") &&
               NamedForDeletion(s, askRow) == c.named && s.cursorY == askRow && s.cursorX == 51;
      })) << e2e::Shown(util);
      // Nothing is gone before the answer.
      for (const std::string& name : c.seasonFiles) EXPECT_TRUE(fs::exists(dir.File(name))) << name;
      util.TypeKeys("Y");
      ASSERT_TRUE(util.WaitForScreen([&](const Screen& s) {
        const std::string said = "Deleted " + c.named;
        return ResultShown(s, said.size() <= 78 ? said
                                                : "Deleted the " +
                                                      std::to_string(c.seasonFiles.size()) +
                                                      " files named.");
      })) << e2e::Shown(util);
      for (int y = 12; y <= 25; ++y) EXPECT_EQ(util.GetScreen().Row(y), kBlankRow) << "row " << y;
    }
    util.TypeKeys("4");
    ASSERT_EQ(util.WaitExit(), 0) << e2e::Shown(util);
    std::set<std::string> expected = kept;
    expected.insert({"HScore.dat", "Sysop.cfg", "sub"});
    if (c.named.empty())
      for (const std::string& name : c.seasonFiles) expected.insert(name);
    EXPECT_EQ(Names(dir), expected);
    for (const std::string& name : kept)
      EXPECT_EQ(FileBytes(dir.File(name)), "keep " + name) << name;
    EXPECT_EQ(FileBytes(dir.File("Sysop.cfg")), settings);
  }
}

// ------------------------------------------- the questions and the files

TEST(PokerUtil, QuestionsAreAskedInTurnBelowTheMenu) {
  harness::TempDir dir;
  Process util(AtConsole(dir));
  ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
  util.TypeKeys("2");
  const std::vector<std::string> settings = {"3", "25", "C:\\Tribbs\\Display\\Bul1.ANS",
                                             "C:\\Tribbs\\Display\\Bul1.BBS", "2", "5"};
  for (size_t i = 0; i < settings.size(); ++i) {
    ASSERT_NO_FATAL_FAILURE(ExpectQuestion(util, kSettingsQuestions[i]));
    // The answer is echoed after "-> ".
    util.TypeKeys(settings[i]);
    ASSERT_TRUE(util.WaitForText(kSettingsQuestions[i].column + 3, 12, settings[i]))
        << e2e::Shown(util);
    util.TypeKeys("\r");
  }
  // Back at the prompt, the question rows blanked and the file confirmed.
  ASSERT_TRUE(util.WaitForScreen([](const Screen& s) {
    return ResultShown(s, "Sysop.cfg written.");
  })) << e2e::Shown(util);
  {
    Screen s = util.GetScreen();
    EXPECT_TRUE(RowsAreMenu(s, 10)) << e2e::Shown(util);
    for (int y = 12; y <= 25; ++y) EXPECT_EQ(s.Row(y), kBlankRow) << "row " << y;
  }
  EXPECT_EQ(FileBytes(dir.File("Sysop.cfg")), CrLfLines(settings));

  util.TypeKeys("3");
  ASSERT_TRUE(util.WaitForScreen([](const Screen& s) {
    return s.Row(11) == CentredRow(kBbsTypeQuestion.text) &&
           s.Row(12) == CentredRow(kBbsTypeSecondRow) && s.Row(13) == CentredRow(kBbsTypeMoreRow) &&
           s.Row(14) == e2e::RowWith({{35, "->"}}) && s.cursorX == 38 && s.cursorY == 14;
  })) << e2e::Shown(util);
  {
    Screen s = util.GetScreen();
    for (int y = 11; y <= 13; ++y)
      for (int x = 1; x <= harness::kColumns; ++x)
        if (s.At(x, y).code != U' ') {
          EXPECT_EQ(s.At(x, y).fg, 3) << x << "," << y;
        }
  }
  util.TypeKeys("TRIBBS\r");
  const std::vector<std::string> door = {"C:\\tribbs\\", "The VORN BBS", "John Sysop", "38400"};
  for (size_t i = 0; i < door.size(); ++i) {
    // ExpectQuestion also finds row 13 blank again after the first one.
    ASSERT_NO_FATAL_FAILURE(ExpectQuestion(util, kDoorConfigQuestions[i]));
    util.TypeKeys(door[i] + "\r");
  }
  ASSERT_TRUE(util.WaitForScreen([](const Screen& s) {
    return RowsAreMenu(s, 10) && ResultShown(s, "Poker.cfg written.");
  })) << e2e::Shown(util);
  EXPECT_EQ(FileBytes(dir.File("Poker.cfg")),
            CrLfLines({"TRIBBS", "C:\\tribbs\\", "The VORN BBS", "John Sysop", "38400"}));
  util.TypeKeys("4");
  EXPECT_EQ(util.WaitExit(), 0);
}

TEST(PokerUtil, SettingsFileHoldsTheAnswersExactly) {
  struct Case {
    const char* name;
    std::string keys;  // typed after "2"
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"typical",
       Typed({"3", "25", "C:\\Tribbs\\Display\\Bul1.ANS", "/srv/bbs/bul1.asc", "2", "5"}),
       {"3", "25", "C:\\Tribbs\\Display\\Bul1.ANS", "/srv/bbs/bul1.asc", "2", "5"}},
      {"the ends of the ranges and empty paths",
       Typed({"32767", "0", "", "", "32767", "32767"}),
       {"32767", "0", "", "", "32767", "32767"}},
      {"low pair 0 becomes 1, makeup days 0 stays",
       Typed({"0", "0", "x", "y", "0", "0"}),
       {"0", "0", "x", "y", "1", "0"}},
      {"empty lines at a number question are passed over",
       Typed({"", "", "7", "", "8", "p", "q", "", "3", "", "", "", "2"}),
       {"7", "8", "p", "q", "3", "2"}},
      {"first word of a number line; sign, leading zeros and spaces",
       Typed({"12 apples", "  +9", "a", "b", "007", "-0"}),
       {"12", "9", "a", "b", "7", "0"}},
      {"paths as typed, spaces kept, cut at 255",
       Typed({"1", "1", "  C:\\My Bulletins\\Bul 1.ANS  ", std::string(300, 'x'), "1", "1"}),
       {"1", "1", "  C:\\My Bulletins\\Bul 1.ANS  ", std::string(255, 'x'), "1", "1"}},
      {"backspace edits an answer", Typed({"41\b2", "5", "ab\bc", "d", "2", "1"}),
       {"42", "5", "ac", "d", "2", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir dir;
    Process util(AtConsole(dir));
    ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
    util.TypeKeys("2" + c.keys + "4");
    ASSERT_EQ(util.WaitExit(), 0) << e2e::Shown(util);
    EXPECT_EQ(FileBytes(dir.File("Sysop.cfg")), CrLfLines(c.lines));
    EXPECT_EQ(Names(dir), std::set<std::string>{"Sysop.cfg"});
  }
}

TEST(PokerUtil, DoorConfigFileHoldsTheAnswersExactly) {
  struct Case {
    const char* name;
    std::string keys;  // typed after "3"
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"typical", Typed({"gap", "/home/bbs/node1", "The VORN BBS", "John Q Sysop", "38400"}),
       {"gap", "/home/bbs/node1", "The VORN BBS", "John Q Sysop", "38400"}},
      {"empty texts, no speed", Typed({"TriBBS", "", "", "", "0"}), {"TriBBS", "", "", "", "0"}},
      {"a speed beyond 16 bits", Typed({"PCB", "C:\\PCB\\", "Board", "Op", "115200"}),
       {"PCB", "C:\\PCB\\", "Board", "Op", "115200"}},
      {"largest 32-bit speed", Typed({"wc", "d", "b", "s", "2147483647"}),
       {"wc", "d", "b", "s", "2147483647"}},
      {"every type the door reads", Typed({"WWIV", "d", "b", "s", "0"}) + "3" +
                                        Typed({"Door32", "d", "b", "s", "0"}),
       {"Door32", "d", "b", "s", "0"}},
      {"empty lines before the speed, words after it",
       Typed({"RBBS", "d", "b", "s", "", "", " 19200 baud"}),
       {"RBBS", "d", "b", "s", "19200"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir dir;
    Process util(AtConsole(dir));
    ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
    util.TypeKeys("3" + c.keys + "4");
    ASSERT_EQ(util.WaitExit(), 0) << e2e::Shown(util);
    EXPECT_EQ(FileBytes(dir.File("Poker.cfg")), CrLfLines(c.lines));
    EXPECT_EQ(Names(dir), std::set<std::string>{"Poker.cfg"});
  }
}

TEST(PokerUtil, EachTimeAChoiceIsMadeItsFileIsWrittenAfresh) {
  harness::TempDir dir;
  // An old file of another spelling and more lines is the same file.
  dir.Write("SYSOP.CFG", CrLfLines({"9", "9", "old", "old", "9", "9", "extra", "lines"}));
  dir.Write("poker.CFG", CrLfLines({"OLD", "old", "old", "old", "2400", "extra"}));
  Process util(AtConsole(dir));
  ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
  util.TypeKeys("2" +
                Typed({"30", "250", "C:\\first\\ansi.ans", "C:\\first\\mono.asc", "3", "4"}));
  const std::string first = CrLfLines({"30", "250", "C:\\first\\ansi.ans", "C:\\first\\mono.asc",
                                       "3", "4"});
  const std::string second = CrLfLines({"1", "2", "", "", "1", "0"});
  // The second answers come once the first file is there.
  ASSERT_TRUE(Eventually([&] { return FileBytes(dir.File("SYSOP.CFG")) == first; }))
      << FileBytes(dir.File("SYSOP.CFG")).value_or("(none)");
  util.TypeKeys("2" + Typed({"1", "2", "", "", "0", "0"}));
  util.TypeKeys("3" + Typed({"GAP", "", "", "", "0"}) + "4");
  ASSERT_EQ(util.WaitExit(), 0) << e2e::Shown(util);
  EXPECT_EQ(FileBytes(dir.File("SYSOP.CFG")), second);
  EXPECT_EQ(FileBytes(dir.File("poker.CFG")), CrLfLines({"GAP", "", "", "", "0"}));
  EXPECT_EQ(Names(dir), (std::set<std::string>{"SYSOP.CFG", "poker.CFG"}));
}

// Waits until the question's answer is refused: the reason on row 14, and
// "-> " on the answer row again with the cursor after it.
// The reason goes two rows below the answer's.
void ExpectAskedAgain(Process& util, int column, int answerRow, const std::string& reason) {
  ASSERT_TRUE(util.WaitForScreen([&](const Screen& s) {
    return s.Row(answerRow + 2) == CentredRow(reason) && s.Row(answerRow) == e2e::RowWith({{column, "->"}}) &&
           s.cursorX == column + 3 && s.cursorY == answerRow;
  })) << e2e::Shown(util);
}

std::string NoNumber(const std::string& typed) {
  return "\"" + Trimmed(typed) +
         "\" is no whole number (digits, one sign at most).";
}

TEST(PokerUtil, ANumberAnswerThatIsNoNumberIsAskedAgainOnATerminal) {
  harness::TempDir dir;
  const std::string oldSettings = CrLfLines({"2", "10", "a.ans", "a.asc", "3", "1"});
  dir.Write("Sysop.cfg", oldSettings);
  Process util(AtConsole(dir));
  ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
  util.TypeKeys("2");
  ASSERT_NO_FATAL_FAILURE(ExpectQuestion(util, kSettingsQuestions[0]));
  // One sign at most, then digits, as the first word.
  for (const std::string typed :
       {"+-5", "-+5", "--5", "++5", "+", "-", "5-", "+ 5", "12apples", "abc", "1e3", "0x10", "$10"}) {
    SCOPED_TRACE(typed);
    util.TypeKeys(typed + "\r");
    ASSERT_NO_FATAL_FAILURE(ExpectAskedAgain(util, 34, 12, NoNumber(typed)));
    EXPECT_EQ(util.GetScreen().Row(11), CentredRow(kSettingsQuestions[0].text));
    // Nothing is written while the questions go on.
    EXPECT_EQ(FileBytes(dir.File("Sysop.cfg")), oldSettings);
  }
  // The next answer counts, and the reason goes with the question.
  util.TypeKeys("+5\r");
  ASSERT_NO_FATAL_FAILURE(ExpectQuestion(util, kSettingsQuestions[1]));
  EXPECT_EQ(util.GetScreen().Row(14), kBlankRow);
  util.TypeKeys(Typed({"  +0012 and more", "a", "b", "+7", "-0"}));
  ASSERT_TRUE(util.WaitForScreen([](const Screen& s) { return ResultShown(s, "Sysop.cfg written."); }))
      << e2e::Shown(util);
  EXPECT_EQ(FileBytes(dir.File("Sysop.cfg")), CrLfLines({"5", "12", "a", "b", "7", "0"}));

  // The 32-bit question alike.
  util.TypeKeys("3" + Typed({"GAP", "C:\\", "BBS", "Sysop"}) + "+-5\r");
  ASSERT_NO_FATAL_FAILURE(ExpectAskedAgain(util, 28, 12, NoNumber("+-5")));
  util.TypeKeys("19200\r");
  ASSERT_TRUE(util.WaitForScreen([](const Screen& s) { return ResultShown(s, "Poker.cfg written."); }))
      << e2e::Shown(util);
  EXPECT_EQ(FileBytes(dir.File("Poker.cfg")), CrLfLines({"GAP", "C:\\", "BBS", "Sysop", "19200"}));
  util.TypeKeys("4");
  EXPECT_EQ(util.WaitExit(), 0);
}

TEST(PokerUtil, ADropFileTypeTheDoorDoesNotKnowIsAskedAgain) {
  harness::TempDir dir;
  Process util(AtConsole(dir));
  ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
  util.TypeKeys("3");
  for (const std::string typed : {"XYZ", "", " GAP", "GAP BBS", "DOOR.SYS"}) {
    SCOPED_TRACE(typed);
    util.TypeKeys(typed + "\r");
    ASSERT_NO_FATAL_FAILURE(ExpectAskedAgain(
        util, 35, 14,
        "\"" + typed.substr(0, 10) +
            "\" is none of GAP, PCB, SF, RBBS, WC, TRIBBS, WWIV, DOOR32, BBSDEV."));
    // The question stays on its two rows.
    Screen s = util.GetScreen();
    EXPECT_EQ(s.Row(11), CentredRow(kBbsTypeQuestion.text));
    EXPECT_EQ(s.Row(12), CentredRow(kBbsTypeSecondRow));
    EXPECT_EQ(s.Row(13), CentredRow(kBbsTypeMoreRow));
  }
  util.TypeKeys("rbbs\r");
  ASSERT_NO_FATAL_FAILURE(ExpectQuestion(util, kDoorConfigQuestions[0]));
  EXPECT_EQ(util.GetScreen().Row(14), kBlankRow);
  EXPECT_EQ(util.GetScreen().Row(16), kBlankRow);
  util.TypeKeys(Typed({"/bbs/node1/", "BBS", "Sysop", "0"}) + "4");
  ASSERT_EQ(util.WaitExit(), 0) << e2e::Shown(util);
  EXPECT_EQ(FileBytes(dir.File("Poker.cfg")), CrLfLines({"rbbs", "/bbs/node1/", "BBS", "Sysop", "0"}));
}

// ------------------------------------------------------- the exit screens

TEST(PokerUtil, AReadOnlyDataFileStopsTheResetWithCode5) {
  harness::TempDir dir;
  for (const char* name : {"hscore.dat", "Topten.dat", "Poker.dat", "reset.dat", "1.dat"})
    dir.Write(name, "data");
  fs::permissions(dir.File("Poker.dat"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Process util(AtConsole(dir));
  ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
  util.TypeKeys("1y");
  ASSERT_NO_FATAL_FAILURE(ExpectRunTimeErrorBox(util, 5));
  util.TypeKeys("\r");
  EXPECT_EQ(util.WaitExit(), 5);
  // The files before it in the order stay deleted, the ones from it on stay.
  EXPECT_EQ(Names(dir), (std::set<std::string>{"Poker.dat", "reset.dat", "1.dat"}));
}

TEST(PokerUtil, AConfigFileThatCannotBeCreatedIsRunTimeError5) {
  struct Case {
    const char* name;
    std::string keys;
    std::string fileName;
  };
  const Case cases[] = {
      {"settings", "2" + Typed({"1", "1", "", "", "1", "1"}), "Sysop.cfg"},
      {"door configuration", "3" + Typed({"GAP", "", "", "", "0"}), "Poker.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir dir;
    // A directory in the file's place: not even root can write the file.
    fs::create_directory(dir.File(c.fileName));
    Process util(AtConsole(dir));
    ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
    util.TypeKeys(c.keys);
    ASSERT_NO_FATAL_FAILURE(ExpectRunTimeErrorBox(util, 5));
    util.TypeKeys("x");
    EXPECT_EQ(util.WaitExit(), 5);
    // Nothing is left behind beside it.
    EXPECT_EQ(Names(dir), std::set<std::string>{c.fileName});
    EXPECT_TRUE(fs::is_directory(dir.File(c.fileName)));
  }
}

// Root too: the utility runs without the privilege to pass over the
// directory's permission bits.
TEST(PokerUtil, ASettingsFileInAReadOnlyDirectoryIsRunTimeError5) {
  harness::TempDir dir;
  fs::create_directory(dir.File("door"));
  fs::permissions(dir.File("door"), fs::perms::owner_read | fs::perms::owner_exec);
  harness::Options options = AtConsole(dir);
  options.workdir = dir.File("door");
  options.withoutFilePrivileges = true;
  Process util(options);
  ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
  util.TypeKeys("2" + Typed({"1", "1", "", "", "1", "1"}));
  ASSERT_NO_FATAL_FAILURE(ExpectRunTimeErrorBox(util, 5));
  util.TypeKeys("x");
  EXPECT_EQ(util.WaitExit(), 5);
  fs::permissions(dir.File("door"), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(dir.File("door")));
}

TEST(PokerUtil, CtrlCIsABreakThatLeavesTheFilesAsTheyWere) {
  const std::string oldSettings = CrLfLines({"2", "10", "a.ans", "a.asc", "3", "1"});
  const std::string oldDoor = CrLfLines({"WC", "C:\\WC\\", "Old BBS", "Old Sysop", "0"});
  struct Case {
    const char* name;
    std::string keys;
  };
  const Case cases[] = {
      {"at the menu", "\x03"},
      {"in the middle of the settings",
       "2" + Typed({"30", "250", "new.ans", "new.asc", "2"}) + "1\x03"},
      {"at the first door question", "3PC\x03"},
      {"at the last door question", "3" + Typed({"GAP", "C:\\", "BBS", "Sysop"}) + "\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir dir;
    dir.Write("Sysop.cfg", oldSettings);
    dir.Write("Poker.cfg", oldDoor);
    Process util(AtConsole(dir));
    ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
    util.TypeKeys(c.keys);
    ASSERT_NO_FATAL_FAILURE(ExpectOperatorBox(util));
    // The prompt scrolled up from row 10 with the rest.
    EXPECT_EQ(util.GetScreen().Row(2), MenuRow(10)) << e2e::Shown(util);
    util.TypeKeys("q");
    EXPECT_EQ(util.WaitExit(), 255);
    EXPECT_EQ(FileBytes(dir.File("Sysop.cfg")), oldSettings);
    EXPECT_EQ(FileBytes(dir.File("Poker.cfg")), oldDoor);
    EXPECT_EQ(Names(dir), (std::set<std::string>{"Sysop.cfg", "Poker.cfg"}));
  }
}

// ------------------------------------------------ a script's answers on a pipe

TEST(PokerUtil, PipedAnswersWriteBothFiles) {
  for (const std::string lineEnd : {"\n", "\r\n"}) {
    SCOPED_TRACE(lineEnd == "\n" ? "LF" : "CR LF");
    harness::TempDir dir;
    Process util(OnPipes(dir));
    for (const std::string line :
         {"2", "3", "", "25", "/srv/bbs/bul1.ans", "", "0", "2", "3", "gap", "/srv/bbs/node1",
          "The VORN BBS", "John Q Sysop", "19200", "4"})
      util.SendLine(line + lineEnd);
    ASSERT_EQ(util.WaitExit(), 0) << util.ErrorOutput();
    EXPECT_EQ(FileBytes(dir.File("Sysop.cfg")),
              CrLfLines({"3", "25", "/srv/bbs/bul1.ans", "", "1", "2"}));
    EXPECT_EQ(FileBytes(dir.File("Poker.cfg")),
              CrLfLines({"gap", "/srv/bbs/node1", "The VORN BBS", "John Q Sysop", "19200"}));
    EXPECT_EQ(util.ErrorOutput(), "");
    // Nothing of the screen reaches standard output.
    EXPECT_EQ(util.LineOutput(), "");
  }
}

TEST(PokerUtil, PipedInputThatStopsShortEndsTheProgram) {
  const std::string oldSettings = CrLfLines({"2", "10", "a.ans", "a.asc", "3", "1"});
  struct Case {
    const char* name;
    std::string input;  // then the input ends
    std::optional<std::string> oldFile;
    int code;
    const char* logged;
    std::string question = "";  // named on standard error
  };
  const Case cases[] = {
      {"nothing at all", "", std::nullopt, 255, "Program Terminated by Operator !"},
      {"in the middle of the settings", "2\n3\n25\nC:\\x.ans\n", std::nullopt, 255,
       "Program Terminated by Operator !"},
      {"a last answer without its line end", "2\n3\n25\na\nb\n2\n5", oldSettings, 255,
       "Program Terminated by Operator !"},
      {"letters at a number question", "2\nabc\n", oldSettings, 106,
       "Program Terminated by Run-Time Error!", kSettingsQuestions[0].text},
      {"two signs at a number question", "2\n3\n25\na\nb\n+-5\n2\n4\n", oldSettings, 106,
       "\"+-5\" is no whole number", kSettingsQuestions[4].text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir dir;
    if (c.oldFile) dir.Write("Sysop.cfg", *c.oldFile);
    Process util(OnPipes(dir));
    util.SendLine(c.input);
    util.CloseLineInput();
    // Without a terminal the box waits for no key.
    ASSERT_EQ(util.WaitExit(), c.code) << util.ErrorOutput();
    EXPECT_NE(util.ErrorOutput().find(c.logged), std::string::npos) << util.ErrorOutput();
    EXPECT_NE(util.ErrorOutput().find(Trimmed(c.question)), std::string::npos)
        << util.ErrorOutput();
    EXPECT_EQ(FileBytes(dir.File("Sysop.cfg")), c.oldFile);
    EXPECT_EQ(Names(dir).size(), c.oldFile ? 1u : 0u);
  }
}

TEST(PokerUtil, APipedDropFileTypeTheDoorDoesNotKnowEndsWithCode1) {
  harness::TempDir dir;
  const std::string oldDoor = CrLfLines({"WC", "C:\\WC\\", "Old BBS", "Old Sysop", "0"});
  dir.Write("Poker.cfg", oldDoor);
  Process util(OnPipes(dir));
  util.SendLine("3\nPCBoard\n/bbs/\nBBS\nSysop\n0\n4\n");
  ASSERT_EQ(util.WaitExit(), 1) << util.ErrorOutput();
  EXPECT_NE(util.ErrorOutput().find("\"PCBoard\" is none of"), std::string::npos)
      << util.ErrorOutput();
  EXPECT_NE(util.ErrorOutput().find(kBbsTypeQuestion.text), std::string::npos)
      << util.ErrorOutput();
  EXPECT_EQ(FileBytes(dir.File("Poker.cfg")), oldDoor);
}

// Only Y deletes: y or Y at the console or as a script's line; N, Enter or
// any other answer keeps the files and says so.
TEST(PokerUtil, ResetDeletesOnlyAfterYes) {
  struct Case {
    const char* name;
    bool console;
    std::string keys;  // after "1"
    bool deleted;
  };
  const Case cases[] = {
      {"Y", true, "Y", true},           {"y", true, "y", true},
      {"N", true, "N", false},          {"Enter", true, "\r", false},
      {"another key", true, "1", false}, {"F6", true, "\x1b[17~", false},
      {"piped Y", false, "\nY\n", true}, {"piped yes", false, "\nyes\n", true},
      {"piped N", false, "\nN\n", false}, {"piped empty line", false, "\n\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir dir;
    for (const char* name : {"Hscore.dat", "TopTen.dat", "poker.dat", "reset.dat", "notes.txt"})
      dir.Write(name, "data");
    const std::set<std::string> before = Names(dir);
    const std::string said =
        c.deleted ? "Deleted Hscore.dat, TopTen.dat, poker.dat and reset.dat." : "Nothing was deleted.";
    if (c.console) {
      Process util(AtConsole(dir));
      ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
      util.TypeKeys("1" + c.keys);
      ASSERT_TRUE(util.WaitForScreen([&](const Screen& s) { return ResultShown(s, said); }))
          << e2e::Shown(util);
      util.TypeKeys("4");
      ASSERT_EQ(util.WaitExit(), 0) << e2e::Shown(util);
    } else {
      Process util(OnPipes(dir));
      util.SendLine("1" + c.keys + "4\n");
      ASSERT_EQ(util.WaitExit(), 0) << util.ErrorOutput();
      EXPECT_EQ(util.ErrorOutput(), "");
    }
    EXPECT_EQ(Names(dir), c.deleted ? std::set<std::string>{"notes.txt"} : before);
  }
}

// A poker.dat record as the game writes it.
std::string PlayerRecordBytes(const std::string& name, int64_t cash) {
  std::string bytes(43, '\0');
  bytes[0] = static_cast<char>(name.size());
  bytes.replace(1, name.size(), name);
  bytes[21] = 8;
  bytes.replace(22, 8, "01/05/26");
  for (int i = 0; i < 8; ++i) bytes[30 + i] = static_cast<char>((static_cast<uint64_t>(cash) >> (8 * i)) & 0xFF);
  return bytes;
}

TEST(PokerUtil, TheMenuListsAndRemovesPlayers) {
  harness::TempDir dir;
  const std::string sentinel = PlayerRecordBytes("KOV", 0).replace(21, 9, std::string(9, '\0'));
  dir.Write("poker.dat", sentinel + PlayerRecordBytes("Ann Caller", 1500) +
                             PlayerRecordBytes("Bell\x07Ringer", 90000));
  Process util(AtConsole(dir));
  ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);
  util.TypeKeys("5");
  // The richest first; a control code in a name is its glyph, never a bell.
  ASSERT_TRUE(util.WaitForScreen([](const Screen& s) {
    return s.Row(1).rfind("Name", 0) == 0 && s.Row(2).rfind("Bell\x07Ringer", 0) == 0 &&
           s.Row(3).rfind("Ann Caller", 0) == 0 && s.RowContains(5, "Press a key for the menu.");
  })) << e2e::Shown(util);
  EXPECT_TRUE(util.GetScreen().RowContains(2, "$90,000"));
  EXPECT_EQ(util.BellCount(), 0);
  util.TypeKeys(" ");
  ASSERT_TRUE(WaitForMenu(util)) << e2e::Shown(util);

  util.TypeKeys("6");
  ASSERT_TRUE(util.WaitForScreen([](const Screen& s) {
    return s.Row(11) == CentredRow("Enter the Name of the Player to Remove") &&
           s.Row(12) == e2e::RowWith({{25, "->"}}) && s.cursorX == 28 && s.cursorY == 12;
  })) << e2e::Shown(util);
  util.TypeKeys("Ann Caller\r");
  ASSERT_TRUE(util.WaitForScreen([](const Screen& s) {
    return s.Row(12) == e2e::RowWith({{31, "Are you sure? (y/N)"}}) && s.cursorY == 12;
  })) << e2e::Shown(util);
  util.TypeKeys("n");
  ASSERT_TRUE(util.WaitForScreen([](const Screen& s) { return ResultShown(s, "Nothing was removed."); }))
      << e2e::Shown(util);
  EXPECT_EQ(FileBytes(dir.File("poker.dat"))->size(), 3u * 43);
  util.TypeKeys("6Ann Caller\rY");
  ASSERT_TRUE(util.WaitForScreen([](const Screen& s) {
    return ResultShown(s, "Removed \"Ann Caller\" from poker.dat.");
  })) << e2e::Shown(util);
  util.TypeKeys("6Nobody\ry");
  ASSERT_TRUE(util.WaitForScreen([](const Screen& s) {
    return ResultShown(s, "No player named \"Nobody\" in poker.dat; nothing was removed.");
  })) << e2e::Shown(util);
  util.TypeKeys("4");
  ASSERT_EQ(util.WaitExit(), 0);
  EXPECT_EQ(FileBytes(dir.File("poker.dat")), sentinel + PlayerRecordBytes("Bell\x07Ringer", 90000));
}

TEST(PokerUtil, PipedPlayerItems) {
  harness::TempDir dir;
  const std::string sentinel = PlayerRecordBytes("KOV", 0).replace(21, 9, std::string(9, '\0'));
  dir.Write("poker.dat", sentinel + PlayerRecordBytes("Ann Caller", 1500) +
                             PlayerRecordBytes("Bob", 20));
  Process util(OnPipes(dir));
  // The list has no reader on a pipe and waits for no key.
  util.SendLine("5\n6\nBob\nn\n6\nAnn Caller\ny\n4\n");
  ASSERT_EQ(util.WaitExit(), 0) << util.ErrorOutput();
  EXPECT_EQ(FileBytes(dir.File("poker.dat")), sentinel + PlayerRecordBytes("Bob", 20));
}

}  // namespace
