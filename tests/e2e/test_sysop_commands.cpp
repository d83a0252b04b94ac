// pokerutil's commands as a sysop's shell and scripts run them: --help and
// --version, a new door directory, the players as a table and as CSV, a
// player removed (also while a node plays), the man pages' options, and
// the door's warnings when its set-up files are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/probe.h"
#include "tests/e2e/run_program.h"
#include "tests/e2e/whole_call.h"

namespace {

namespace fs = std::filesystem;
using e2e::Record;
using e2e::RecordBytes;
using e2e::kSentinel;

using e2e::Outcome;
using e2e::RunProgram;

// The working directory matters as much as the arguments: --players and --remove-player look for
// poker.dat in it.
Outcome Util(const std::vector<std::string>& args, const std::string& workdir) {
  return RunProgram(POKERUTIL_PATH, args, workdir);
}

// Binary mode keeps CR LF pairs and code page bytes as they are on disk. A file that cannot be
// opened gives an empty string, just as an empty file does.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A set, because directory_iterator gives entries in no fixed order. It does not descend, so a
// subdirectory counts as one name. Comparing the whole set also catches files that should not have
// been made.
std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// The search moves on by one character after each match, so overlapping matches count: "aa" is
// found twice in "aaa".
int Occurrences(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Ends in a slash so that a file name can be appended directly.
const std::string kInstalled = std::string(TALVO_SOURCE_DIR) + "/install/";

// ------------------------------------------------------------ --help, --version

TEST(SysopCommands, HelpVersionAndUnknownOptions) {
  harness::TempDir dir;
  const Outcome help = Util({"--help"}, dir.Path());
  EXPECT_EQ(help.code, 0);
  for (const char* option : {"--new-door DIR", "--check", "--players", "--players=csv",
                             "--remove-player NAME", "--help", "--version"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option << "\n" << help.out;
  EXPECT_EQ(help.err, "");

  const Outcome version = Util({"--version"}, dir.Path());
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "pokerutil (Talvo Poker) 1.0.0\n");

  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  const Case bad[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--players=xml"}, "unknown option '--players=xml'"},
      {{"--new-door"}, "--new-door needs the directory"},
      {{"--remove-player"}, "--remove-player needs the player's name"},
      {{"--players", "extra"}, "unknown option"},
      {{"--new-door", "a", "b"}, "too many arguments"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.args[0]);
    const Outcome run = Util(c.args, dir.Path());
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// ----------------------------------------------------------------- --new-door

TEST(SysopCommands, NewDoorMakesAReadyDirectory) {
  harness::TempDir dir;
  const std::string door = dir.File("bbs/doors/poker");
  const Outcome run = Util({"--new-door", door}, dir.Path());
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Names(door),
            (std::set<std::string>{"Poker.cfg", "Sysop.cfg", "ptable.dat", "wpoker.dat"}));
  for (const char* screen : {"ptable.dat", "wpoker.dat"})
    EXPECT_EQ(Slurp(door + "/" + screen), Slurp(kInstalled + screen)) << screen;
  EXPECT_EQ(Slurp(door + "/Poker.cfg"), Slurp(kInstalled + "Poker.cfg"));
  EXPECT_EQ(Slurp(door + "/Sysop.cfg"), "3\r\n10\r\npokerbul.ans\r\npokerbul.asc\r\n9\r\n2\r\n");
  // What to do next.
  EXPECT_NE(run.out.find("cd " + door + " && pokerutil"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("pokerdoor Poker.cfg /L"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("pokerdoor Poker.cfg --stdio"), std::string::npos) << run.out;
  // It ends with the check, which names what is left to do: the sample's
  // drop-file directory.
  EXPECT_NE(run.out.find("\nPoker.cfg line 2: the drop-file directory /home/bbs/node1/ does not "
                         "exist"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.err, "");

  // The new directory plays once the drop file's directory is set: the
  // door starts there with no warning of a missing file.
  std::string config = Slurp(door + "/Poker.cfg");
  const size_t lineTwo = config.find("\r\n") + 2;
  config.replace(lineTwo, config.find("\r\n", lineTwo) - lineTwo, door);
  dir.Write("bbs/doors/poker/Poker.cfg", config);
  dir.Write("bbs/doors/poker/DOOR.SYS", e2e::Install::DoorSys("Ann Caller"));
  harness::Options options;
  options.program = POKERDOOR_PATH;
  options.args = {"Poker.cfg", "--stdio"};
  options.workdir = door;
  options.stdio = harness::Stdio::kLinePipes;
  harness::Process call(options);
  EXPECT_TRUE(call.WaitForLineOutput("Loading...")) << call.ErrorOutput();
  call.CloseLineInput();
  EXPECT_EQ(call.WaitExit(), 0);
  EXPECT_EQ(call.ErrorOutput(), "");
  // And the check finds nothing left.
  const Outcome check = Util({"--check"}, door);
  EXPECT_EQ(check.code, 0) << check.out;
  EXPECT_NE(check.out.find(" is ready."), std::string::npos) << check.out;
}

TEST(SysopCommands, NewDoorKeepsWhatIsThere) {
  harness::TempDir dir;
  // The upper-case name must count as the door's Sysop.cfg. If case mattered, a second file would
  // be made and the set of names below would not match.
  dir.Write("SYSOP.CFG", "5\r\n5\r\n\r\n\r\n2\r\n0\r\n");
  dir.Write("ptable.dat", "my own table");
  dir.Write("poker.dat", kSentinel);
  // Run from "/" so that the result depends on the directory given as argument, not on the working
  // directory.
  const Outcome run = Util({"--new-door", dir.Path()}, "/");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"SYSOP.CFG", "ptable.dat", "poker.dat",
                                                      "wpoker.dat", "Poker.cfg"}));
  EXPECT_EQ(Slurp(dir.File("SYSOP.CFG")), "5\r\n5\r\n\r\n\r\n2\r\n0\r\n");
  EXPECT_EQ(Slurp(dir.File("ptable.dat")), "my own table");
  EXPECT_EQ(Slurp(dir.File("poker.dat")), kSentinel);
  EXPECT_EQ(Slurp(dir.File("wpoker.dat")), Slurp(kInstalled + "wpoker.dat"));
  // The report pads names to 12 columns: two spaces follow the 10 characters of ptable.dat, three
  // follow the 9 of Sysop.cfg. It prints the usual spelling, Sysop.cfg, even though the file on
  // disk is SYSOP.CFG.
  EXPECT_NE(run.out.find("ptable.dat  kept"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Sysop.cfg   kept"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("wpoker.dat  copied"), std::string::npos) << run.out;

  // A file where the directory should be.
  dir.Write("afile", "x");
  // Also covers the "--new-door=DIR" form, where the other runs pass the directory as a separate
  // argument.
  const Outcome blocked = Util({"--new-door=" + dir.File("afile")}, dir.Path());
  EXPECT_NE(blocked.code, 0);
  EXPECT_NE(blocked.err.find("cannot make the directory"), std::string::npos) << blocked.err;
}

// ------------------------------------------------------------------ --players

// poker.dat with its sentinel and these records.
std::string PlayerFile(const std::vector<Record>& records) {
  // The sentinel comes first, and the records follow with nothing between them. PlayerNames relies
  // on this layout when it reads the file back.
  std::string bytes = kSentinel;
  for (const Record& r : records) bytes += RecordBytes(r);
  return bytes;
}

TEST(SysopCommands, PlayersAsATableAndAsCsv) {
  harness::TempDir dir;
  // Names with CSV's separators, a control code and a code page 437 letter.
  dir.Write("poker.dat", PlayerFile({{"Ann Caller", "01/05/26", 1500, 2, 1},
                                     {"Smith, John", "01/06/26", 250000, 0, 0},
                                     {"Bob \"Ace\" Jones", "01/07/26", -40, 1, 3},
                                     {"Ren\x82 \x01\x0A", "12-29-25", 1000, 3, 2}}));
  const Outcome table = Util({"--players"}, dir.Path());
  ASSERT_EQ(table.code, 0) << table.err;
  const std::string heading =
      "Name                                Cash  Last played  Plays left  Makeup days\n";
  // Rows go by cash from highest to lowest, not in file order: 250000, 1500, 1000, -40. Bytes
  // 0x82, 0x01 and 0x0A come out as the characters code page 437 shows for them, so the 0x0A in a
  // name cannot break the row. Padding counts characters, not UTF-8 bytes: that name takes 7
  // columns.
  EXPECT_EQ(table.out,
            heading +
                "Smith, John                     $250,000  01/06/26              0            0\n"
                "Ann Caller                        $1,500  01/05/26              2            1\n"
                "Ren\u00e9 \u263a\u25d9                           $1,000  12-29-25              3            2\n"
                "Bob \"Ace\" Jones                     $-40  01/07/26              1            3\n");
  EXPECT_EQ(table.err, "");

  const Outcome csv = Util({"--players=csv"}, dir.Path());
  ASSERT_EQ(csv.code, 0) << csv.err;
  // Same order as the table, but cash is a bare number without dollar sign or thousands comma.
  // Only names holding a comma or a quote are quoted, and inner quotes are doubled. Dates pass
  // through as stored, hyphens included.
  EXPECT_EQ(csv.out,
            "name,cash,last_played,plays_left,makeup_days\n"
            "\"Smith, John\",250000,01/06/26,0,0\n"
            "Ann Caller,1500,01/05/26,2,1\n"
            "Ren\u00e9 \u263a\u25d9,1000,12-29-25,3,2\n"
            "\"Bob \"\"Ace\"\" Jones\",-40,01/07/26,1,3\n");
  // Reading changes nothing.
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"poker.dat"});
}

TEST(SysopCommands, PlayersOfATornFileAndOfNoFile) {
  harness::TempDir dir;
  // A missing poker.dat is not an error for a listing: the code is 0 and no file is made. The CSV
  // form still prints its heading, so a script reads an empty table instead of a sentence.
  const Outcome none = Util({"--players"}, dir.Path());
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.out, "No players yet: there is no poker.dat in this directory.\n");
  const Outcome noneCsv = Util({"--players=csv"}, dir.Path());
  EXPECT_EQ(noneCsv.code, 0);
  EXPECT_EQ(noneCsv.out, "name,cash,last_played,plays_left,makeup_days\n");
  EXPECT_TRUE(fs::is_empty(dir.Path()));

  // A record cut short at the end: the whole ones are listed, the rest is
  // named on standard error and left as it is.
  const std::string bytes =
      PlayerFile({{"Ann Caller", "01/05/26", 1500, 2, 1}}) + RecordBytes({"Cut", "", 9, 0, 0}).substr(0, 17);
  // The tail is the first 17 bytes of a 43-byte record. Its warning goes to standard error only,
  // which keeps the CSV on standard output parseable.
  dir.Write("poker.dat", bytes);
  const Outcome torn = Util({"--players=csv"}, dir.Path());
  EXPECT_EQ(torn.code, 0);
  EXPECT_EQ(torn.out, "name,cash,last_played,plays_left,makeup_days\nAnn Caller,1500,01/05/26,2,1\n");
  EXPECT_NE(torn.err.find("poker.dat ends in a partial record of 17 bytes"), std::string::npos)
      << torn.err;
  EXPECT_EQ(Slurp(dir.File("poker.dat")), bytes);
}

// ------------------------------------------------------------ --remove-player

std::string TopTen(const std::vector<std::pair<std::string, int64_t>>& entries) {
  // Two CR LF lines for each entry, the name and then the amount as ScoreText writes it. Callers
  // must supply the blank entries themselves to fill the list to ten.
  std::string text;
  for (const auto& [name, amount] : entries) text += name + "\r\n" + e2e::ScoreText(amount) + "\r\n";
  return text;
}

TEST(SysopCommands, RemovePlayerTakesTheRecordAndTheTopTenEntry) {
  harness::TempDir dir;
  const Record ann = {"Ann Caller", "01/05/26", 1500, 2, 1};
  const Record bob = {"Bob", "01/06/26", 900, 1, 0};
  const std::string torn = RecordBytes({"Cut", "", 9, 0, 0}).substr(0, 5);
  dir.Write("poker.dat", PlayerFile({ann, bob}) + torn);
  std::vector<std::pair<std::string, int64_t>> list = {{"Ann Caller", 1500}, {"Bob", 900}};
  for (int i = 0; i < 8; ++i) list.emplace_back(" ", 0);
  dir.Write("TopTen.dat", TopTen(list));

  const Outcome run = Util({"--remove-player", "Ann Caller"}, dir.Path());
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "Removed \"Ann Caller\" from poker.dat and from the top ten.\n");
  // The others' bytes as they were, the tail too.
  EXPECT_EQ(Slurp(dir.File("poker.dat")), PlayerFile({bob}) + torn);
  std::vector<std::pair<std::string, int64_t>> after = {{"Bob", 900}, {"  ", 0}};
  for (int i = 0; i < 8; ++i) after.emplace_back(" ", 0);
  EXPECT_EQ(Slurp(dir.File("TopTen.dat")), TopTen(after));

  // Someone who is not there: a clear message, code 1, nothing changed.
  const std::string before = Slurp(dir.File("poker.dat"));
  for (const std::string name : {"Ann Caller", "Nobody", "KOV"}) {
    SCOPED_TRACE(name);
    const Outcome missing = Util({"--remove-player=" + name}, dir.Path());
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("No player named \"" + name + "\" in poker.dat"), std::string::npos)
        << missing.err;
    EXPECT_EQ(Slurp(dir.File("poker.dat")), before);
  }
  // A name in other letter case is the same player, in the file and the
  // list, whichever way each spells it.
  harness::TempDir cased;
  cased.Write("poker.dat", PlayerFile({{"Joe Caller", "01/05/26", 700, 1, 0}}));
  list = {{"JOE CALLER", 700}};
  for (int i = 0; i < 9; ++i) list.emplace_back(" ", 0);
  cased.Write("TopTen.dat", TopTen(list));
  const Outcome byCase = Util({"--remove-player", "joe caller"}, cased.Path());
  EXPECT_EQ(byCase.code, 0) << byCase.err;
  EXPECT_EQ(Slurp(cased.File("poker.dat")), kSentinel);
  after = {{"  ", 0}};
  for (int i = 0; i < 9; ++i) after.emplace_back(" ", 0);
  EXPECT_EQ(Slurp(cased.File("TopTen.dat")), TopTen(after));
  // A name given in UTF-8 finds its code page 437 record; no top ten is made.
  harness::TempDir other;
  other.Write("poker.dat", PlayerFile({{"Ren\x82", "01/05/26", 5, 1, 0}}));
  const Outcome utf8 = Util({"--remove-player", "Ren\u00e9"}, other.Path());
  EXPECT_EQ(utf8.code, 0) << utf8.err;
  EXPECT_EQ(utf8.out, "Removed \"Ren\u00e9\" from poker.dat.\n");
  EXPECT_EQ(Slurp(other.File("poker.dat")), kSentinel);
  EXPECT_EQ(Names(other.Path()), std::set<std::string>{"poker.dat"});
  // A name that is no UTF-8 is taken byte for byte: given in code page 437
  // it finds its record; an overlong form of "A" is no "A".
  const Record rene = {"Ren\x82", "01/05/26", 5, 1, 0};
  const Record ran = {"RAn", "01/05/26", 5, 1, 0};
  struct Spelling {
    const char* name;
    std::string typed;
    int code;
    std::string fileAfter;
  };
  const Spelling spellings[] = {
      {"code page 437 bytes", "Ren\x82", 0, PlayerFile({ran})},
      {"an overlong form", "R\xE0\x81\x81n", 1, PlayerFile({rene, ran})},
  };
  for (const Spelling& spelling : spellings) {
    SCOPED_TRACE(spelling.name);
    harness::TempDir bytes;
    bytes.Write("poker.dat", PlayerFile({rene, ran}));
    const Outcome removal = Util({"--remove-player", spelling.typed}, bytes.Path());
    EXPECT_EQ(removal.code, spelling.code) << removal.err;
    EXPECT_EQ(Slurp(bytes.File("poker.dat")), spelling.fileAfter);
  }
  // No player file at all.
  harness::TempDir empty;
  const Outcome nofile = Util({"--remove-player", "Ann"}, empty.Path());
  EXPECT_EQ(nofile.code, 1);
  EXPECT_NE(nofile.err.find("there is no poker.dat"), std::string::npos) << nofile.err;
  EXPECT_TRUE(fs::is_empty(empty.Path()));
}

// The names in poker.dat after its sentinel.
std::vector<std::string> PlayerNames(const std::string& bytes) {
  std::vector<std::string> names;
  // Records are 43 bytes, and starting at 43 skips the sentinel, which fills the first such slot.
  // Byte 0 of a record is the name's length, capped at 20, and the name follows. A partial record
  // is passed over: in 91 bytes the one at 43 is read, and the next would need 129.
  for (size_t at = 43; at + 43 <= bytes.size(); at += 43)
    names.push_back(bytes.substr(at + 1, std::min<size_t>(static_cast<uint8_t>(bytes[at]), 20)));
  return names;
}

// The sysop removes players while a node's caller is at the wager prompt:
// another player stays removed when the node saves, and the caller who is
// playing is saved again, since they played.
TEST(SysopCommands, RemovePlayerWhileANodePlays) {
  SKIP_WITHOUT_FAKETIME();
  e2e::Install install;
  // A second player, present before the node starts, whose record the node could bring back if it
  // saved an old copy of the whole file.
  install.Write("poker.dat", PlayerFile({{"Old Timer", "01/06/26", 7777, 1, 0}}));
  e2e::Call call(install, "2026-01-07 12:00:00");
  ASSERT_TRUE(call.WaitFor("the welcome screen", e2e::WelcomeShown));
  call.Keys("\r");
  ASSERT_TRUE(call.WaitFor("yesterday's top hand", e2e::YesterdayShown));
  call.Keys("\r");
  ASSERT_TRUE(call.WaitFor("the wager prompt", e2e::WagerPromptShown));
  // Sign-on has made the caller's record.
  ASSERT_EQ(PlayerNames(install.Read("poker.dat")),
            (std::vector<std::string>{"Old Timer", e2e::kPlayer}));

  // Both removals run while the door is still waiting at the wager prompt, so they must work on a
  // file that a live node is using.
  const Outcome old = Util({"--remove-player", "Old Timer"}, install.dir.Path());
  ASSERT_EQ(old.code, 0) << old.err;
  const Outcome caller = Util({"--remove-player", e2e::kPlayer}, install.dir.Path());
  ASSERT_EQ(caller.code, 0) << caller.err;
  EXPECT_TRUE(PlayerNames(install.Read("poker.dat")).empty());

  // Leaves the game by its normal way out, so that the door does its closing save. Each key waits
  // for its screen; one sent early could be taken by the screen before it.
  call.Keys("Q");
  ASSERT_TRUE(call.WaitFor("the round box", e2e::RoundBoxShown));
  call.Keys("N");
  ASSERT_TRUE(call.WaitFor("the high score", e2e::HighScoreShown));
  call.Keys("N");
  ASSERT_TRUE(call.WaitFor("the goodbye", e2e::GoodbyeShown));
  EXPECT_EQ(call.Exit(), 0);
  // Exact equality checks both halves: the caller's record is back, and Old Timer was not restored
  // by the save.
  EXPECT_EQ(PlayerNames(install.Read("poker.dat")), std::vector<std::string>{e2e::kPlayer});
  const Outcome csv = Util({"--players=csv"}, install.dir.Path());
  // The date is that of the faked clock, 2026-01-07. The match ends at the comma after plays left,
  // so the makeup days are left open.
  EXPECT_NE(csv.out.find(e2e::kPlayer + ",1000,01/07/26,1,"), std::string::npos) << csv.out;
}

// ----------------------------------------------------------------- man pages

// The options a program's --help lists: each word that starts with "--" at
// the start of a line of the option list. A value in capitals (DEVICE, N)
// is a placeholder: the option's name must appear; any other value is
// literal and must appear whole.
std::vector<std::string> HelpOptions(const std::string& help) {
  std::vector<std::string> options;
  std::istringstream lines(help);
  std::string line;
  // Group 1 is the option and group 3 a value joined by "=". Leading white space is required, and
  // one option is taken from a line. "  --new-door DIR" gives "--new-door", since a value after a
  // space is not captured.
  const std::regex option(R"(^\s+(--[A-Za-z0-9-]+)(=(\S+))?)");
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, option)) continue;
    const std::string value = m[3].str();
    // A value without lower-case letters counts as a placeholder, so "=N" is dropped while "=csv"
    // is kept and "--players=csv" must appear in full. The cast is needed because islower is
    // undefined for negative char values.
    const bool placeholder =
        std::all_of(value.begin(), value.end(), [](char c) { return !std::islower(static_cast<unsigned char>(c)); });
    options.push_back(value.empty() || placeholder ? m[1].str() : m[1].str() + "=" + value);
  }
  return options;
}

// The man page's text as a reader sees it: roff's escaped hyphens and font
// changes taken out.
std::string ManText(const std::string& page) {
  // Reads the page from the source tree, so no installed copy is needed.
  std::string text = Slurp(std::string(TALVO_SOURCE_DIR) + "/man/" + page);
  // Without this step a page's "\-\-players" would not match the "--players" taken from --help.
  // Only the font changes B, I, R and P are removed next; other roff requests stay, and the test
  // below searches for .SH and .TH.
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  return text;
}

TEST(ManPages, EveryOptionOfHelpIsInTheManPage) {
  harness::TempDir dir;
  struct Case {
    const char* program;
    const char* page;
  };
  for (const Case& c : {Case{POKERDOOR_PATH, "pokerdoor.6"}, Case{POKERUTIL_PATH, "pokerutil.6"}}) {
    SCOPED_TRACE(c.page);
    const Outcome help = RunProgram(c.program, {"--help"}, dir.Path());
    ASSERT_EQ(help.code, 0);
    const std::vector<std::string> options = HelpOptions(help.out);
    // Guards the loop below: if HelpOptions stopped recognising the help's layout it would return
    // nothing, and the loop would pass without checking an option.
    EXPECT_GE(options.size(), 4u) << help.out;
    const std::string man = ManText(c.page);
    for (const std::string& option : options)
      EXPECT_NE(man.find(option), std::string::npos) << option << " is not in " << c.page;
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES",
                                "EXIT STATUS", "EXAMPLES"})
      EXPECT_NE(man.find(std::string(".SH ") + section + "\n"), std::string::npos) << section;
    // rfind with position 0 can only match at the very start, so this requires the page to begin
    // with its .TH line.
    EXPECT_EQ(man.rfind(".TH ", 0), 0u);
  }
}

TEST(ManPages, GroffFindsNothingToWarnAbout) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "no groff here";
  harness::TempDir dir;
  for (const char* page : {"pokerdoor.6", "pokerutil.6"}) {
    SCOPED_TRACE(page);
    const std::string out = dir.File("groff.txt");
    // -ww turns on all of groff's warnings and -z suppresses the formatted page, so whatever lands
    // in the file is a complaint. Standard error is sent there too, and the file must stay empty.
    const std::string command = "groff -ww -man -z '" + std::string(TALVO_SOURCE_DIR) + "/man/" +
                                page + "' >'" + out + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(Slurp(out), "");
  }
}

// ---------------------------------------------------- the door's set-up check

TEST(SetupCheck, ADoorWithoutItsSetUpFilesSaysSoOnceAndPlays) {
  SKIP_WITHOUT_FAKETIME();
  struct Case {
    std::vector<std::string> removed;
  };
  // All three files missing, one missing, and none missing. The last is the control case, which
  // must give no error output at all.
  const Case cases[] = {{{"Sysop.cfg", "ptable.dat", "wpoker.dat"}}, {{"Sysop.cfg"}}, {{}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed.size());
    e2e::Install install;
    // The files must go before the Call is made, since the door looks for them as it starts.
    for (const std::string& name : c.removed) fs::remove(install.dir.File(name));
    e2e::Call call(install, "2026-01-07 12:00:00");
    // The caller gets the start of the game either way.
    ASSERT_TRUE(call.Door().WaitForLineOutput("Loading...")) << call.Errors();
    // Waits for each warning before hanging up. Line output and error output are separate streams,
    // so seeing "Loading..." does not mean the warnings have arrived.
    for (const std::string& name : c.removed)
      ASSERT_TRUE(call.Door().WaitForErrorOutput("Talvo Poker: no " + name + " in the door's directory"))
          << call.Errors();
    call.HangUp();
    EXPECT_EQ(call.Exit(), 0);
    for (const char* name : {"Sysop.cfg", "ptable.dat", "wpoker.dat"}) {
      // Goes through all three names in each case, not just the removed ones: a removed file is
      // reported exactly once and a present one not at all. With only Sysop.cfg removed the counts
      // are 1, 0 and 0.
      const bool missing = std::find(c.removed.begin(), c.removed.end(), name) != c.removed.end();
      EXPECT_EQ(Occurrences(call.Errors(), std::string("Talvo Poker: no ") + name + " "),
                missing ? 1 : 0)
          << call.Errors();
    }
    if (c.removed.empty()) {
      EXPECT_EQ(call.Errors(), "");
    }
  }
}

}  // namespace
