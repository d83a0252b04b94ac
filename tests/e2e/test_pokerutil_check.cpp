// pokerutil keeping the door's settings in range and its files its own:
// the answers it asks again or refuses, and --check on door directories
// broken one way each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "door/door_config.h"
#include "tests/e2e/pokerutil_run.h"
#include "tests/e2e/probe.h"
#include "tests/e2e/run_program.h"

using harness::Process;
using harness::Screen;

namespace {

namespace fs = std::filesystem;

using e2e::FileBytes;
using e2e::Pokerutil;

std::string CrLf(const std::vector<std::string>& lines) { return e2e::CrLfLines(lines); }

const char kPlaysQuestion[] = "Enter the Number of Times you will allow the User to Play per Day";
const char kHandsQuestion[] = "Enter the Number of Times you can Place a Bet per Play";
const char kAnsiQuestion[] = "Complete Path to you ANSI Bulletins (C:\\Tribbs\\Display\\Bul1.ANS)";
const char kMakeupQuestion[] = "Enter the Maximum Number of Make Up Days Allowed";
const char kSpeedQuestion[] = "Enter the Locked Baud Rate or 0 for None";

const std::string kOldSettings = CrLf({"2", "10", "a.ans", "a.asc", "3", "1"});

// On a terminal an answer out of range, or a bulletin path that names a
// file of the door's, is asked again with the reason under it; the next
// answer counts.
TEST(PokerUtilRanges, OnATerminalAnAnswerOutOfRangeIsAskedAgain) {
  struct Case {
    const char* name;
    std::string before;  // answers typed before the refused one (after the menu key)
    std::string refused;
    int answerColumn;
    int answerRow;
    std::string reason;
    std::string after;   // the answers from the refused question on
    std::string file;
    std::string written;
  };
  const std::string plays = "Enter a number from 0 to 32767.";
  const Case cases[] = {
      {"-3 plays a day", "2", "-3", 34, 12, plays, "0\r5\ra\rb\r0\r1\r", "Sysop.cfg",
       CrLf({"0", "5", "a", "b", "1", "1"})},
      {"40000 hands", "20\r", "40000", 34, 12, plays, "32767\ra\rb\r2\r1\r", "Sysop.cfg",
       CrLf({"0", "32767", "a", "b", "2", "1"})},
      {"-1 makeup days", "21\r1\ra\rb\r2\r", "-1", 28, 12, plays, "0\r", "Sysop.cfg",
       CrLf({"1", "1", "a", "b", "2", "0"})},
      {"a number beyond 64 bits", "2", "99999999999999999999999", 34, 12, plays,
       "15\r1\ra\rb\r15\r2\r", "Sysop.cfg", CrLf({"15", "1", "a", "b", "15", "2"})},
      {"a speed of -9600", "3GAP\r/bbs/\rBBS\rSysop\r", "-9600", 28, 12,
       "Enter a number from 0 to 2147483647.", "2147483647\r", "Poker.cfg",
       CrLf({"GAP", "/bbs/", "BBS", "Sysop", "2147483647"})},
      {"a bulletin that is poker.dat", "21\r1\r", "POKER.DAT", 17, 12,
       "That is the door's own poker.dat; give the bulletin a file of its own.",
       "bul.ans\rbul.asc\r3\r2\r", "Sysop.cfg", CrLf({"1", "1", "bul.ans", "bul.asc", "3", "2"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir dir;
    Process util(Pokerutil(dir, harness::Stdio::kConsole));
    ASSERT_TRUE(util.WaitForScreen([](const Screen& s) { return s.RowContains(10, "Choice: ->"); }))
        << e2e::Shown(util);
    util.TypeKeys(c.before);
    util.TypeKeys(c.refused + "\r");
    ASSERT_TRUE(util.WaitForScreen([&](const Screen& s) {
      return s.RowContains(c.answerRow + 2, c.reason) &&
             s.Row(c.answerRow) == e2e::RowWith({{c.answerColumn, "->"}}) &&
             s.cursorX == c.answerColumn + 3 && s.cursorY == c.answerRow;
    })) << e2e::Shown(util);
    EXPECT_FALSE(fs::exists(dir.File(c.file)));
    util.TypeKeys(c.after);
    ASSERT_TRUE(util.WaitForScreen([&](const Screen& s) {
      return s.RowContains(11, c.file + " written.") && s.Row(14) == std::string(80, ' ');
    })) << e2e::Shown(util);
    util.TypeKeys("4");
    ASSERT_EQ(util.WaitExit(), 0);
    EXPECT_EQ(FileBytes(dir.File(c.file)), c.written);
  }
}

// A script's answer out of range ends pokerutil with 1, the question and the
// range named, and the file as it was.
TEST(PokerUtilRanges, OnAPipeAnAnswerOutOfRangeEndsWithTheQuestionNamed) {
  struct Case {
    const char* name;
    std::string input;
    const char* question;
    std::string said;
    const char* file;
  };
  const Case cases[] = {
      {"-3 plays a day", "2\n-3\n5\na\nb\n2\n1\n4\n", kPlaysQuestion, "from 0 to 32767", "Sysop.cfg"},
      {"40000 hands", "2\n3\n40000\na\nb\n2\n1\n4\n", kHandsQuestion, "from 0 to 32767",
       "Sysop.cfg"},
      {"-1 makeup days", "2\n3\n5\na\nb\n2\n-1\n4\n", kMakeupQuestion, "from 0 to 32767",
       "Sysop.cfg"},
      {"a bulletin that is Sysop.cfg", "2\n3\n5\nsysop.CFG\nb\n2\n1\n4\n", kAnsiQuestion,
       "the door's own Sysop.cfg", "Sysop.cfg"},
      {"a speed of -9600", "3\nGAP\n/bbs/\nBBS\nSysop\n-9600\n4\n", kSpeedQuestion,
       "from 0 to 2147483647", "Poker.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir dir;
    dir.Write("Sysop.cfg", kOldSettings);
    Process util(Pokerutil(dir, harness::Stdio::kLinePipes));
    util.SendLine(c.input);
    util.CloseLineInput();
    ASSERT_EQ(util.WaitExit(), 1) << util.ErrorOutput();
    EXPECT_NE(util.ErrorOutput().find(c.said), std::string::npos) << util.ErrorOutput();
    EXPECT_NE(util.ErrorOutput().find(c.question), std::string::npos) << util.ErrorOutput();
    EXPECT_EQ(FileBytes(dir.File("Sysop.cfg")), kOldSettings);
    EXPECT_FALSE(fs::exists(dir.File("Poker.cfg")));
  }
}

// A door directory as pokerutil --new-door and the sysop leave it: the
// screens, Sysop.cfg with its bulletins beside them, Poker.cfg naming a
// drop-file directory that holds the BBS's DOOR.SYS.
struct DoorDirectory {
  DoorDirectory() {
    for (const char* name : {"ptable.dat", "wpoker.dat"})
      fs::copy_file(fs::path(TALVO_SOURCE_DIR) / "install" / name, dir.File(name));
    fs::create_directory(dir.File("node1"));
    dir.Write("node1/DOOR.SYS", "COM0:\r\n");
    Settings({"3", "10", "bul.ans", "bul.asc", "9", "2"});
    DoorConfig("GAP", dir.File("node1"), "0");
  }
  void Settings(const std::vector<std::string>& lines) const { dir.Write("Sysop.cfg", CrLf(lines)); }
  void DoorConfig(const std::string& type, const std::string& drop, const std::string& speed) const {
    dir.Write("Poker.cfg", CrLf({type, drop, "BBS", "Sysop", speed}));
  }
  harness::TempDir dir;
};

TEST(PokerUtilCheck, AGoodDoorDirectoryIsReady) {
  DoorDirectory door;
  const e2e::Outcome run = e2e::RunProgram(POKERUTIL_PATH, {"--check"}, door.dir.Path());
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "The door directory " + fs::canonical(door.dir.Path()).string() +
                         " is ready.\n");
  EXPECT_EQ(run.err, "");
}

TEST(PokerUtilCheck, EachFaultOfABrokenDoorDirectoryIsSaidWithItsMend) {
  struct Case {
    const char* name;
    std::function<void(DoorDirectory&)> breakIt;
    std::string said;  // a line of the output holds it
    int code = 1;
    // The lines said when there is no fault: the notes and "is ready".
    size_t linesWithoutFault = 4;
  };
  const Case cases[] = {
      {"no Sysop.cfg", [](DoorDirectory& d) { fs::remove(d.dir.File("Sysop.cfg")); },
       "No Sysop.cfg in the door's directory"},
      {"no game screen", [](DoorDirectory& d) { fs::remove(d.dir.File("ptable.dat")); },
       "No ptable.dat in the door's directory"},
      {"no Poker.cfg", [](DoorDirectory& d) { fs::remove(d.dir.File("Poker.cfg")); },
       "No Poker.cfg in the door's directory"},
      {"plays a day out of range",
       [](DoorDirectory& d) { d.Settings({"-3", "10", "bul.ans", "bul.asc", "9", "2"}); },
       "Sysop.cfg line 1 (\"-3\"): plays a day must be a number from 0 to 32767; the game uses 1."},
      {"hands that are no number",
       [](DoorDirectory& d) { d.Settings({"3", "NaN", "bul.ans", "bul.asc", "9", "2"}); },
       "Sysop.cfg line 2 (\"NaN\"): hands a play must be a number from 0 to 32767"},
      {"a bulletin directory that does not exist",
       [](DoorDirectory& d) { d.Settings({"3", "10", "gone/bul.ans", "bul.asc", "9", "2"}); },
       "The ANSI bulletin \"gone/bul.ans\" (Sysop.cfg line 3): the directory gone/ does not exist"},
      {"a bulletin that is the player file",
       [](DoorDirectory& d) { d.Settings({"3", "10", "bul.ans", "Poker.DAT", "9", "2"}); },
       "The mono bulletin \"Poker.DAT\" (Sysop.cfg line 4) is the door's own poker.dat"},
      {"a bulletin that is the user keys",
       [](DoorDirectory& d) { d.Settings({"3", "10", "bul.ans", "KEYS.DAT", "9", "2"}); },
       "The mono bulletin \"KEYS.DAT\" (Sysop.cfg line 4) is the door's own keys.dat"},
      {"a bulletin that is the drop file",
       [](DoorDirectory& d) { d.Settings({"3", "10", d.dir.File("node1/door.sys"), "b", "9", "2"}); },
       "(Sysop.cfg line 3) is the door's own drop file DOOR.SYS"},
      {"a bulletin path that is a directory",
       [](DoorDirectory& d) { d.Settings({"3", "10", "node1", "bul.asc", "9", "2"}); },
       "The ANSI bulletin \"node1\" (Sysop.cfg line 3) is a directory"},
      {"both bulletins one file",
       [](DoorDirectory& d) { d.Settings({"3", "10", "bul.ans", "./BUL.ANS", "9", "2"}); },
       "are one file: the mono one replaces the other"},
      {"a locked speed out of range", [](DoorDirectory& d) { d.DoorConfig("GAP", d.dir.File("node1"), "-9600"); },
       "Poker.cfg line 5 (-9600): the locked speed must be a number from 0 to 2147483647"},
      {"an unknown drop-file type", [](DoorDirectory& d) { d.DoorConfig("PCBoard", d.dir.File("node1"), "0"); },
       "Poker.cfg line 1 (\"PCBoard\") is no drop-file type the door reads"},
      {"a drop-file directory that does not exist",
       [](DoorDirectory& d) { d.DoorConfig("GAP", d.dir.File("node9"), "0"); },
       "Poker.cfg line 2: the drop-file directory " },
      {"a drop file of another kind",
       [](DoorDirectory& d) {
         fs::remove(d.dir.File("node1/DOOR.SYS"));
         d.dir.Write("node1/door32.sys", "2\r\n");
       },
       "door32.sys (the DOOR32 type), not the DOOR.SYS of the GAP type"},
      {"no drop file",
       [](DoorDirectory& d) { fs::remove(d.dir.File("node1/DOOR.SYS")); },
       "No DOOR.SYS in the drop-file directory "},
      {"the BBSDEV type, found through BBSDEV_DRP: said but no fault",
       [](DoorDirectory& d) { d.DoorConfig("BBSDEV", d.dir.File("nowhere"), "0"); },
       "Note: the BBSDEV type reads the file BBSDEV_DRP names", 0, 2},
      {"no game at all, said but no fault",
       [](DoorDirectory& d) { d.Settings({"0", "0", "bul.ans", "bul.asc", "20", "2"}); },
       "Note: Sysop.cfg line 1: 0 plays a day", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorDirectory door;
    c.breakIt(door);
    const e2e::Outcome run = e2e::RunProgram(POKERUTIL_PATH, {"--check"}, door.dir.Path());
    EXPECT_EQ(run.code, c.code) << run.out << run.err;
    bool found = false;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) found = found || line.find(c.said) != std::string::npos;
    EXPECT_TRUE(found) << "wanted a line with: " << c.said << "\n" << run.out;
    // One line for this fault: a good directory has none of its own.
    const size_t lineCount = static_cast<size_t>(std::count(run.out.begin(), run.out.end(), '\n'));
    EXPECT_EQ(lineCount, c.code == 0 ? c.linesWithoutFault : 1u) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

// Root too: the check runs without the privilege to pass over permission
// bits, as the BBS's user would.
TEST(PokerUtilCheck, ABulletinTheDoorCannotWriteIsSaid) {
  DoorDirectory door;
  fs::create_directory(door.dir.File("ro"));
  door.Settings({"3", "10", "ro/bul.ans", "bul.asc", "9", "2"});
  fs::permissions(door.dir.File("ro"), fs::perms::owner_read | fs::perms::owner_exec);
  harness::Options options = Pokerutil(door.dir, harness::Stdio::kLinePipes);
  options.args = {"--check"};
  options.lineInputClosed = true;
  options.withoutFilePrivileges = true;
  Process util(options);
  EXPECT_EQ(util.WaitExit(), 1);
  EXPECT_EQ(util.LineOutput(),
            "The ANSI bulletin \"ro/bul.ans\" (Sysop.cfg line 3) cannot be written by this user; "
            "give the door's user the right to write it, or choose another path.\n");
  fs::permissions(door.dir.File("ro"), fs::perms::owner_all);
}

}  // namespace
