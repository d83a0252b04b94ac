// The door's options for BBS set-ups, run as the BBS runs the door: the
// caller's node (--node) and the DORINFO file it picks, the ANSI question a
// no-ANSI drop file brings, the caller's character set (--charset), and the
// door log (--log) that every node can share.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/caller_screen.h"
#include "tests/e2e/probe.h"
#include "tests/e2e/whole_call.h"

using harness::Process;
using harness::Stdio;
using harness::TempDir;

namespace {

const std::string kAnsiProbe = "\x1b[6n\b \b\b \b\b \b\b \b";
const std::string kUtf8Probe = "\r\xC3\xA9\x1b[6n";
const std::string kNeedsAnsi = "Talvo Poker needs an ANSI terminal.\r\n";

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Config(const std::string& type, const std::string& dropPath) {
  return Lines({type, dropPath, "Talvo BBS", "Sam Sysop", "0"});
}

// A DORINFO of 13 lines: COM1 at 19200, JOHN SMITH, graphics as given.
std::string Dorinfo(const std::string& graphics, const std::string& first = "JOHN") {
  return Lines({"Talvo BBS", "SAM", "SYSOP", "COM1", "19200 BAUD,N,8,1", "0", first, "SMITH",
                "Springfield", graphics, "50", "30", "-1"});
}

// The door kit's probe started as the door, on pipes with --stdio.
harness::Options ProbeDoor(const TempDir& dir, std::vector<std::string> commandLine,
                           const std::string& steps) {
  harness::Options options;
  options.program = DOORKIT_PROBE_PATH;
  options.args = {"--door", "--steps=" + steps, "--stdio"};
  options.args.insert(options.args.end(), commandLine.begin(), commandLine.end());
  options.stdio = Stdio::kLinePipes;
  options.workdir = dir.Path();
  return options;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Each BBS's spelling of node N's DORINFO file, as its own source writes
// it: the door finds it with --node=N, and prefers it to a DORINFO1.DEF of
// another caller beside it.
TEST(BbsOptions, NodeFindsTheDorinfoFileEachBbsWrites) {
  struct Case {
    const char* bbs;
    int node;
    const char* file;
  };
  const Case cases[] = {
      // Synchronet: DORINFO%X.DEF, in lower case when the door is set so.
      {"Synchronet", 1, "DORINFO1.DEF"},   {"Synchronet", 9, "DORINFO9.DEF"},
      {"Synchronet", 10, "DORINFOA.DEF"},  {"Synchronet", 11, "DORINFOB.DEF"},
      {"Synchronet", 16, "DORINFO10.DEF"}, {"Synchronet", 255, "DORINFOFF.DEF"},
      {"Synchronet, lower case", 11, "dorinfob.def"},
      {"Synchronet, lower case", 16, "dorinfo10.def"},
      // ENiGMA½: 0 for node 10, then a, b, c ... from node 11.
      {"ENiGMA", 1, "DORINFO1.DEF"},       {"ENiGMA", 9, "DORINFO9.DEF"},
      {"ENiGMA", 10, "DORINFO0.DEF"},      {"ENiGMA", 11, "DORINFOa.DEF"},
      {"ENiGMA", 16, "DORINFOf.DEF"},      {"ENiGMA", 255, "DORINFO\xC5\x95.DEF"},
      // Mystic and WWIV: DORINFO1.DEF whatever the node.
      {"Mystic", 1, "DORINFO1.DEF"},       {"Mystic", 9, "DORINFO1.DEF"},
      {"Mystic", 10, "DORINFO1.DEF"},      {"Mystic", 11, "DORINFO1.DEF"},
      {"Mystic", 16, "DORINFO1.DEF"},      {"Mystic", 255, "DORINFO1.DEF"},
      {"WWIV", 1, "dorinfo1.def"},         {"WWIV", 16, "dorinfo1.def"},
      {"WWIV", 255, "dorinfo1.def"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bbs) + " node " + std::to_string(c.node) + " " + c.file);
    TempDir dir;
    mkdir(dir.File("drop").c_str(), 0700);
    dir.Write("p.cfg", Config("RBBS", dir.File("drop")));
    dir.Write(std::string("drop/") + c.file, Dorinfo("1"));
    if (Upper(c.file) != "DORINFO1.DEF") dir.Write("drop/DORINFO1.DEF", Dorinfo("0", "MARY"));
    Process door(ProbeDoor(dir, {"--node=" + std::to_string(c.node), "p.cfg"}, "caller"));
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(door.ErrorOutput(), "");
    EXPECT_EQ(harness::Printable(door.LineOutput()),
              harness::Printable("[started][JOHN SMITH|19200|1|30|50|ansi|JOHN]" + e2e::kGrey));
  }
}

// None of the node's names is there: the message names the node's own (in
// hex) in the directory as it is spelt.
TEST(BbsOptions, MissingDorinfoFileNamesTheNodesOwn) {
  struct Case {
    std::vector<std::string> options;
    const char* file;
  };
  const Case cases[] = {
      {{}, "DORINFO1.DEF"},           {{"--node=1"}, "DORINFO1.DEF"},
      {{"--node=9"}, "DORINFO9.DEF"}, {{"--node=10"}, "DORINFOA.DEF"},
      {{"--node=16"}, "DORINFO10.DEF"}, {{"--node=255"}, "DORINFOFF.DEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    mkdir(dir.File("Drop").c_str(), 0700);
    dir.Write("p.cfg", Config("RBBS", dir.File("Drop")));
    std::vector<std::string> commandLine = c.options;
    commandLine.push_back("p.cfg");
    Process door(ProbeDoor(dir, commandLine, "caller"));
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(door.ErrorOutput(),
              e2e::kLogSquare + "ERROR: " + dir.File("Drop") + "/" + c.file + " not found!\n");
  }
}

TEST(BbsOptions, DorinfoGraphicsDigitsOtherThanZeroAreAnsi) {
  struct Case {
    const char* line10;
    bool ansi;
  };
  for (const Case& c : {Case{"0", false}, Case{"1", true}, Case{"2", true}, Case{"9", true},
                        Case{"", false}, Case{"12", false}, Case{"Y", false}}) {
    SCOPED_TRACE(std::string("line 10 '") + c.line10 + "'");
    TempDir dir;
    dir.Write("DORINFO1.DEF", Dorinfo(c.line10));
    dir.Write("p.cfg", Config("RBBS", dir.Path()));
    Process door(ProbeDoor(dir, {"p.cfg"}, "caller"));
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_NE(door.LineOutput().find(c.ansi ? "|ansi|" : "|plain|"), std::string::npos)
        << door.LineOutput();
  }
}

TEST(BbsOptions, ABadOptionValueGivesAClearMessage) {
  TempDir dir;
  dir.Write("DORINFO1.DEF", Dorinfo("1"));
  dir.Write("p.cfg", Config("RBBS", dir.Path()));
  for (const char* option : {"--node=0", "--node=256", "--node=two", "--node=", "--node=-3",
                             "--node=2x", "--charset=latin1", "--charset="}) {
    SCOPED_TRACE(option);
    Process door(ProbeDoor(dir, {option, "p.cfg"}, "caller"));
    EXPECT_EQ(door.WaitExit(), 0);
    const std::string message = door.ErrorOutput();
    EXPECT_EQ(message.rfind(std::string("Invalid option '") + option + "'", 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
    EXPECT_EQ(door.LineOutput(), "");
  }
}

TEST(BbsOptions, HelpListsTheNewOptions) {
  TempDir dir;
  Process door(ProbeDoor(dir, {"--help"}, ""));
  EXPECT_EQ(door.WaitExit(), 0);
  for (const char* word : {"--node=N", "DORINFO", "--charset=", "cp437", "utf8", "auto",
                           "--log=FILE"})
    EXPECT_NE(door.LineOutput().find(word), std::string::npos) << word;
}

// ---------------------------------------------------------------------------
// Whole calls of the real door.

const char* const kWhen = "2026-03-04 10:00:00";

// A call on pipes with options of its own after the configuration file.
class OptionCall {
 public:
  OptionCall(const e2e::Install& install, std::vector<std::string> options, bool utf8Screen = false)
      : screen_(utf8Screen) {
    harness::Options o;
    o.program = POKERDOOR_PATH;
    o.args = {"Poker.cfg", "--stdio"};
    o.args.insert(o.args.end(), options.begin(), options.end());
    o.stdio = Stdio::kLinePipes;
    o.workdir = install.dir.Path();
    o.clock = harness::FakeClock{kWhen, 1};
    door_ = std::make_unique<Process>(o);
  }

  testing::AssertionResult WaitFor(const std::string& what,
                                   const std::function<bool(const harness::Screen&)>& shown) {
    return e2e::WaitForCallerScreen(
        screen_, [this] { return door_->LineOutput(); }, [this] { return door_->Running(); },
        what, shown);
  }
  Process& Door() { return *door_; }
  harness::Screen Shown() {
    screen_.Catch(door_->LineOutput());
    return screen_.Get();
  }

 private:
  e2e::CallerScreen screen_;
  std::unique_ptr<Process> door_;
};

std::string NoAnsiDoorSys(const std::string& name) {
  std::string drop = e2e::Install::DoorSys(name);
  return drop.replace(drop.rfind("GR"), 2, "NG");
}

TEST(BbsOptions, ANoAnsiCallerWhoseTerminalAnswersPlaysInAnsi) {
  SKIP_WITHOUT_FAKETIME();
  e2e::Install install;
  install.Write("DOOR.SYS", NoAnsiDoorSys(e2e::kPlayer));
  OptionCall call(install, {});
  ASSERT_TRUE(call.Door().WaitForLineOutput(kAnsiProbe));
  // The question is the first thing the caller gets.
  EXPECT_EQ(call.Door().LineOutput().rfind(kAnsiProbe, 0), 0u);
  call.Door().SendLine("\x1b[1;1R");
  ASSERT_TRUE(call.WaitFor("the welcome screen", e2e::WelcomeShown));
  // In colour, with the door's own cursor moves.
  EXPECT_NE(call.Door().LineOutput().find("\x1b[0;1;"), std::string::npos);
  call.Door().CloseLineInput();
  EXPECT_EQ(call.Door().WaitExit(), 0);
}

TEST(BbsOptions, ANoAnsiCallerWhoseTerminalIsSilentIsToldAndSentBack) {
  SKIP_WITHOUT_FAKETIME();
  e2e::Install install;
  install.Write("DOOR.SYS", NoAnsiDoorSys(e2e::kPlayer));
  const std::vector<std::string> before = install.Files();
  OptionCall call(install, {});
  EXPECT_EQ(call.Door().WaitExit(), 0);
  EXPECT_EQ(harness::Printable(call.Door().LineOutput()),
            harness::Printable(kAnsiProbe + kNeedsAnsi));
  EXPECT_EQ(call.Door().ErrorOutput(), "");
  // Nothing of the player: no file made or changed.
  EXPECT_EQ(install.Files(), before);
}

TEST(BbsOptions, AUtf8CallerSeesTheScreenACodePage437CallerSees) {
  SKIP_WITHOUT_FAKETIME();
  harness::Screen screens[2];
  std::string bytes[2];
  for (int utf8 = 0; utf8 <= 1; ++utf8) {
    SCOPED_TRACE(utf8 ? "utf8" : "cp437");
    e2e::Install install;
    OptionCall call(install, {utf8 ? "--charset=utf8" : "--charset=cp437"}, utf8 == 1);
    ASSERT_TRUE(call.WaitFor("the welcome screen", e2e::WelcomeShown));
    call.Door().SendLine("\r");
    ASSERT_TRUE(call.WaitFor("yesterday's top hand", e2e::YesterdayShown));
    call.Door().SendLine("\r");
    ASSERT_TRUE(call.WaitFor("the wager prompt", e2e::WagerPromptShown));
    screens[utf8] = call.Shown();
    bytes[utf8] = call.Door().LineOutput();
  }
  // The game screen has suits, box characters and colour.
  int glyphs = 0;
  for (int y = 1; y <= harness::kRows; ++y)
    for (int x = 1; x <= harness::kColumns; ++x) {
      SCOPED_TRACE("column " + std::to_string(x) + ", row " + std::to_string(y));
      const harness::Cell& a = screens[0].At(x, y);
      const harness::Cell& b = screens[1].At(x, y);
      EXPECT_EQ(a.code, b.code);
      EXPECT_EQ(a.fg, b.fg);
      EXPECT_EQ(a.bg, b.bg);
      EXPECT_EQ(a.blink, b.blink);
      if (a.code >= 0x80) ++glyphs;
    }
  EXPECT_GT(glyphs, 100) << screens[0].Dump();
  EXPECT_EQ(screens[0].cursorX, screens[1].cursorX);
  EXPECT_EQ(screens[0].cursorY, screens[1].cursorY);
  // code page 437 stays as it was: bytes above 7Fh and no UTF-8 of them.
  EXPECT_EQ(bytes[0].find("\xE2\x95"), std::string::npos);
  EXPECT_NE(bytes[1].find("\xE2\x95"), std::string::npos);
}

TEST(BbsOptions, AUtf8CallersKeysAreTakenBackToCodePage437) {
  TempDir dir;
  dir.Write("DORINFO1.DEF", Dorinfo("1"));
  dir.Write("p.cfg", Config("RBBS", dir.Path()));
  Process door(ProbeDoor(dir, {"--charset=utf8", "p.cfg"}, "keys,write:\\x03\\xC4"));
  ASSERT_TRUE(door.WaitForLineOutput("[started]"));
  // An e acute, a heart split over two sends, an invalid byte, a euro sign.
  door.SendLine("\xC3\xA9\xE2\x99");
  door.SendLine("\xA5\xFF\xE2\x82\xACq");
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(harness::Printable(door.LineOutput()),
            harness::Printable("[started][82][03][71]\xE2\x99\xA5\xE2\x94\x80" + e2e::kGrey));
}

TEST(BbsOptions, AutoAsksTheTerminalHowFarAUtf8CharacterMovesTheCursor) {
  struct Case {
    const char* name;
    std::string answer;  // "" for none
    std::string heart;
    std::string chosen;  // the log's start line says so
  };
  const std::string utf8 = "charset utf8 (auto: the terminal showed a UTF-8 character as one)";
  const std::string cp437 = "charset cp437 (auto: no UTF-8 answer from the terminal)";
  const Case cases[] = {
      {"one column", "\x1b[1;2R", "\xE2\x99\xA5", utf8},
      {"two columns", "\x1b[1;3R", "\x03", cp437},
      {"with a key typed before the answer", "x\x1b[5;2R", "\xE2\x99\xA5", utf8},
      {"no answer", "", "\x03", cp437},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("DORINFO1.DEF", Dorinfo("1"));
    dir.Write("p.cfg", Config("RBBS", dir.Path()));
    Process door(ProbeDoor(dir, {"--charset=auto", "--log=" + dir.File("door.log"), "p.cfg"},
                           "write:\\x03"));
    ASSERT_TRUE(door.WaitForLineOutput(kUtf8Probe));
    if (!c.answer.empty()) door.SendLine(c.answer);
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(harness::Printable(door.LineOutput()),
              harness::Printable(kUtf8Probe + "\r   \r[started]" + c.heart + e2e::kGrey));
    std::ifstream file(dir.File("door.log"), std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NE(log.find("start, DORINFO1.DEF read, line "), std::string::npos) << log;
    EXPECT_NE(log.find(", " + c.chosen + "\n"), std::string::npos) << log;
  }
}

// ---------------------------------------------------------------------------
// The door log.

std::vector<std::string> LogLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::regex kLogLine(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d node \d+ [^:]+: .+)");

TEST(BbsOptions, TheLogHasEachCallsStartAndEnd) {
  SKIP_WITHOUT_FAKETIME();
  e2e::Install install;
  const std::string log = install.dir.File("door.log");
  {
    OptionCall call(install, {"--log=" + log, "--node=3"});
    ASSERT_TRUE(call.WaitFor("the welcome screen", e2e::WelcomeShown));
    call.Door().CloseLineInput();
    EXPECT_EQ(call.Door().WaitExit(), 0);
  }
  {
    e2e::Install other;
    other.Write("DOOR.SYS", NoAnsiDoorSys("Bo Plain"));
    OptionCall call(other, {"--log=" + log});
    EXPECT_EQ(call.Door().WaitExit(), 0);
  }
  {
    e2e::Install broken;
    std::remove(broken.dir.File("DOOR.SYS").c_str());
    OptionCall call(broken, {"--log=" + log, "--node=7"});
    EXPECT_EQ(call.Door().WaitExit(), 0);
  }
  const std::vector<std::string> lines = LogLines(install.Read("door.log"));
  ASSERT_EQ(lines.size(), 5u) << install.Read("door.log");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, kLogLine)) << line;
  EXPECT_EQ(lines[0].rfind("2026-03-04 10:00:0", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" node 3 Ann Caller: start, DOOR.SYS read"), std::string::npos);
  EXPECT_NE(lines[1].find(" node 3 Ann Caller: end, carrier loss"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(" node 1 Bo Plain: start, DOOR.SYS read"), std::string::npos);
  EXPECT_NE(lines[3].find(" node 1 Bo Plain: end, no ANSI terminal"), std::string::npos);
  EXPECT_NE(lines[4].find(" node 7 -: ERROR: "), std::string::npos) << lines[4];
  EXPECT_NE(lines[4].find("/DOOR.SYS not found!"), std::string::npos) << lines[4];
}

TEST(BbsOptions, WarningsGoToTheLogToo) {
  SKIP_WITHOUT_FAKETIME();
  e2e::Install install;
  const int held = open(install.dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  OptionCall call(install, {"--log=" + install.dir.File("door.log")});
  ASSERT_TRUE(call.Door().WaitForErrorOutput("another node kept the game's files locked"));
  close(held);
  call.Door().CloseLineInput();
  EXPECT_EQ(call.Door().WaitExit(), 0);
  const std::vector<std::string> lines = LogLines(install.Read("door.log"));
  ASSERT_GE(lines.size(), 3u) << install.Read("door.log");
  EXPECT_NE(lines[1].find(
                " node 1 Ann Caller: warning: Talvo Poker: another node kept the game's files locked"),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines.back().find("end, carrier loss"), std::string::npos) << lines.back();
}

TEST(BbsOptions, NodesSharingTheLogNeitherMixNorLoseLines) {
  TempDir dir;
  const std::string log = dir.File("shared.log");
  constexpr int kNodes = 24;
  auto dorinfo = [](int node) {
    char name[16];
    std::snprintf(name, sizeof name, "DORINFO%X.DEF", static_cast<unsigned>(node));
    return std::string(name);
  };
  for (int node = 1; node <= kNodes; ++node) dir.Write(dorinfo(node), Dorinfo("1"));
  dir.Write("p.cfg", Config("RBBS", dir.Path()));
  std::vector<std::unique_ptr<Process>> doors;
  for (int node = 1; node <= kNodes; ++node)
    doors.push_back(std::make_unique<Process>(
        ProbeDoor(dir, {"--log=" + log, "--node=" + std::to_string(node), "p.cfg"}, "caller")));
  for (auto& door : doors) EXPECT_EQ(door->WaitExit(), 0);
  std::ifstream file(log, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  const std::vector<std::string> lines = LogLines(text);
  ASSERT_EQ(lines.size(), 2u * kNodes) << text;
  std::multiset<std::string> events;
  for (const std::string& line : lines) {
    EXPECT_TRUE(std::regex_match(line, kLogLine)) << line;
    std::string event = line.substr(20);
    // The start line goes on with the line in use.
    if (const size_t more = event.find(" read, "); more != std::string::npos)
      event.resize(more + 5);
    events.insert(event);
  }
  for (int node = 1; node <= kNodes; ++node) {
    const std::string who = "node " + std::to_string(node) + " JOHN SMITH: ";
    EXPECT_EQ(events.count(who + "start, " + dorinfo(node) + " read"), 1u) << who;
    EXPECT_EQ(events.count(who + "end, normal"), 1u) << who;
  }
}

}  // namespace
