// The door's start-up as the BBS runs it: the command line, the door
// configuration file, the seven kinds of drop file, the local logon, and
// the messages start-up gives on the local console (or, without a
// terminal, on standard error for the BBS's log), never on the caller's
// line.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/probe.h"

using harness::Process;
using harness::Stdio;
using harness::TempDir;

namespace {

// FEh and a space as the log shows them: code page 437's small square in
// UTF-8.
using e2e::kLogSquare;
const std::string kScreenSquare = "\xFE ";

// The probe started as the door is, with the door's own command line.
harness::Options Door(const TempDir& dir, Stdio stdio, std::vector<std::string> commandLine,
                      const std::string& steps = "") {
  harness::Options options;
  options.program = DOORKIT_PROBE_PATH;
  options.args = {"--door"};
  if (!steps.empty()) options.args.push_back("--steps=" + steps);
  options.args.insert(options.args.end(), commandLine.begin(), commandLine.end());
  options.stdio = stdio;
  options.workdir = dir.Path();
  return options;
}

// Text lines, each ended with the given line end.
std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::string Config(const std::string& type, const std::string& dropPath,
                   const std::string& locked = "0") {
  return Lines({type, dropPath, "Talvo BBS", "Sam Sysop", locked});
}

// A DOOR.SYS of 20 lines with the fields the door takes; the others are
// what a BBS typically writes there.
std::string DoorSys(const std::string& port, const std::string& speed, const std::string& name,
                    const std::string& security, const std::string& time,
                    const std::string& graphics, const std::string& end = "\r\n") {
  return Lines({port, speed, "8", "1", "Y", "Y", "Y", "Y", name, name, "Springfield",
                "555-0100", "555-0101", "secret", security, "12", "01-01-26", "3600", time,
                graphics},
               end);
}

// The door has shown the text on some row of the local console.
bool ConsoleShows(Process& door, const std::string& text) {
  return door.WaitForScreen([&text](const harness::Screen& s) { return s.Contains(text); });
}

struct MessageCase {
  const char* name;
  std::optional<std::string> config;  // written as p.cfg
  std::vector<std::string> commandLine;
  std::string message;
  bool error;
  // The reason on the line after the message, where a file could not be read.
  std::string reason = "";
};

// The drop directory of the message cases holds a DOOR.SYS of a local call.
std::vector<MessageCase> MessageCases(const std::string& dropDir) {
  const std::string good = Config("GAP", dropDir);
  return {
      {"no parameter 1", std::nullopt, {}, "ERROR: Config file name not specified on command line!",
       true},
      {"missing configuration file", std::nullopt, {"nofile.cfg"},
       "ERROR: Unable to open file 'nofile.cfg'!", true,
       "read nofile.cfg: No such file or directory"},
      {"a local logon needs the configuration file too", std::nullopt, {"nofile.cfg", "/L"},
       "ERROR: Unable to open file 'nofile.cfg'!", true,
       "read nofile.cfg: No such file or directory"},
      {"line 5 of letters", Config("GAP", dropDir, "fast"), {"p.cfg"},
       "Error in configuration file 'p.cfg'!", true},
      {"line 5 of letters before a local logon", Config("GAP", dropDir, "fast"), {"p.cfg", "/L"},
       "Error in configuration file 'p.cfg'!", true},
      {"BBS type with a leading space", Config(" gap", dropDir), {"p.cfg"},
       "Error in configuration--invalid BBS type ' GAP'!", true},
      {"IRQ 16", good, {"p.cfg", "16"}, "ERROR: Invalid Nonstandard IRQ!", true},
      {"IRQ -1", good, {"p.cfg", "-1"}, "ERROR: Invalid Nonstandard IRQ!", true},
      {"locked speed", Config("gap", dropDir, "19200"), {"p.cfg", "5"},
       "Serial port locked at: 19200", false},
  };
}

TEST(DoorStartUp, MessagesOnTheLocalConsoleAfterTwoBells) {
  TempDir dir;
  dir.Write("DOOR.SYS", DoorSys("COM0:", "0", "Local Caller", "10", "60", "GR"));
  for (const MessageCase& c : MessageCases(dir.Path())) {
    // The locked-speed line is written just before start-up clears the
    // screen, so a terminal never gets to show it; the log case below
    // checks it.
    if (!c.error) continue;
    SCOPED_TRACE(c.name);
    if (c.config) dir.Write("p.cfg", *c.config);
    Process door(Door(dir, Stdio::kConsole, c.commandLine));
    EXPECT_TRUE(ConsoleShows(door, kScreenSquare + c.message)) << e2e::Shown(door);
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(door.BellCount(), 2);
    // On a terminal the log stays quiet: the sysop has seen the message.
    EXPECT_EQ(door.ErrorOutput(), "");
    EXPECT_EQ(door.TerminalOutput().find("[started]"), std::string::npos);
    std::remove(dir.File("p.cfg").c_str());
  }
}

TEST(DoorStartUp, MessagesWithoutATerminalGoToTheLogNeverToTheCaller) {
  // --stdio comes first: options are not counted as parameters. Without
  // --stdio and with no terminal the console is headless too.
  TempDir dir;
  dir.Write("DOOR.SYS", DoorSys("COM0:", "0", "Local Caller", "10", "60", "GR"));
  for (bool onStdio : {true, false}) {
    for (const MessageCase& c : MessageCases(dir.Path())) {
      SCOPED_TRACE(std::string(c.name) + (onStdio ? " (--stdio)" : " (no terminal)"));
      if (c.config) dir.Write("p.cfg", *c.config);
      std::vector<std::string> commandLine = c.commandLine;
      if (onStdio) commandLine.insert(commandLine.begin(), "--stdio");
      harness::Options options = Door(dir, Stdio::kLinePipes, commandLine);
      options.lineInputClosed = !onStdio;
      Process door(options);
      EXPECT_EQ(door.WaitExit(), 0);
      const std::string reason = c.reason.empty() ? "" : kLogSquare + c.reason + "\n";
      EXPECT_EQ(harness::Printable(door.ErrorOutput()),
                harness::Printable(kLogSquare + c.message + "\n" + reason));
      // A caller on standard output gets the door's output once start-up
      // is through, and nothing of the message.
      const std::string line = c.error || !onStdio ? "" : "[started]" + e2e::kGrey;
      EXPECT_EQ(harness::Printable(door.LineOutput()), harness::Printable(line));
      std::remove(dir.File("p.cfg").c_str());
    }
  }
}

TEST(DoorStartUp, HelpListsEveryOptionAndTheParametersAndVersionNamesTheProgram) {
  TempDir dir;
  {
    Process door(Door(dir, Stdio::kLinePipes, {"--help"}));
    EXPECT_EQ(door.WaitExit(), 0);
    const std::string help = door.LineOutput();
    for (const char* word : {"--port=DEVICE", "--stdio", "--help", "--version", "CONFIG", "/L",
                             "IRQ", "0..15"})
      EXPECT_NE(help.find(word), std::string::npos) << word << " missing from:\n" << help;
    EXPECT_EQ(help.find("[started]"), std::string::npos);
    EXPECT_EQ(door.ErrorOutput(), "");
  }
  {
    Process door(Door(dir, Stdio::kLinePipes, {"p.cfg", "--version"}));
    EXPECT_EQ(door.WaitExit(), 0);
    const std::string version = door.LineOutput();
    EXPECT_EQ(version.rfind("pokerdoor ", 0), 0u) << version;
    EXPECT_NE(version.find_first_of("0123456789"), std::string::npos) << version;
    EXPECT_EQ(version.find('\n'), version.size() - 1) << version;
    EXPECT_EQ(door.ErrorOutput(), "");
  }
  {
    // An option the door does not know ends it with a pointer to --help,
    // before any configuration is read.
    Process door(Door(dir, Stdio::kLinePipes, {"--sockets", "p.cfg"}));
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_NE(door.ErrorOutput().find("--sockets"), std::string::npos) << door.ErrorOutput();
    EXPECT_NE(door.ErrorOutput().find("--help"), std::string::npos) << door.ErrorOutput();
    EXPECT_EQ(door.LineOutput(), "");
  }
}

TEST(DoorStartUp, LocalLogonAsksForANameUntilOneIsGiven) {
  TempDir dir;
  // No drop file: a local logon never looks for one.
  dir.Write("p.cfg", Config("GAP", dir.Path() + "/nowhere"));
  Process door(Door(dir, Stdio::kConsole, {"p.cfg", "/l"}, "caller,key"));
  ASSERT_TRUE(door.WaitForText(1, 1, kScreenSquare + "Local Logon")) << e2e::Shown(door);
  ASSERT_TRUE(door.WaitForText(1, 2, "Please enter your name: ")) << e2e::Shown(door);
  door.TypeKeys("\r");
  ASSERT_TRUE(door.WaitForText(1, 3, "Please enter your name: ")) << e2e::Shown(door);
  door.TypeKeys("Jane Q Sysop");
  ASSERT_TRUE(door.WaitForText(1, 3, "Please enter your name: Jane Q Sysop")) << e2e::Shown(door);
  door.TypeKeys("\r");
  ASSERT_TRUE(e2e::WaitUntilWaiting(door)) << e2e::Shown(door);
  ASSERT_TRUE(door.WaitForText(1, 1, "[started][Jane Q Sysop|0|0|60|0|ansi|Jane]"))
      << e2e::Shown(door);
  const harness::Screen screen = door.GetScreen();
  EXPECT_TRUE(screen.HasText(2, 24, "Jane Q Sysop")) << e2e::Shown(door);
  EXPECT_TRUE(screen.HasText(52, 25, "(LOCAL)")) << e2e::Shown(door);
  EXPECT_TRUE(screen.HasText(66, 25, "Time Left : 60")) << e2e::Shown(door);
  EXPECT_EQ(door.BellCount(), 0);
  door.TypeKeys("q");
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(door.ErrorOutput(), "");
}

std::string PcboardSys(const std::string& name, int16_t usersRecord, const std::string& speed,
                       uint8_t port) {
  std::string record(128, ' ');
  record[10] = '0';
  record[11] = 'Y';
  record.replace(18, speed.size(), speed);
  record[23] = static_cast<char>(usersRecord & 0xFF);
  record[24] = static_cast<char>((usersRecord >> 8) & 0xFF);
  record.replace(84, name.size(), name);
  record[109] = 50;  // minutes left, 16-bit little-endian
  record[110] = 0;
  record[111] = 3;
  record[125] = static_cast<char>(port);
  return record;
}

// USERS with the given number of 400-byte records; record 2 is the
// caller's.
std::string Users(int records) {
  std::string users(static_cast<size_t>(records) * 400, ' ');
  if (records >= 2) {
    users.replace(400 + 25, 6, "Boston");
    users.replace(400 + 61, 8, "555-0199");
    users[400 + 107] = 20;
  }
  return users;
}

struct DropFileCase {
  const char* type;                   // line 1 of the configuration
  const char* fileName;               // as the BBS spelled it
  std::string contents;
  const char* pathEnd;                // "" or "/" after the directory
  std::string caller;                 // the caller step's answer
  bool ansi;
};

TEST(DoorStartUp, EachKindOfDropFileIsFoundWhateverTheCaseOfItsName) {
  const DropFileCase cases[] = {
      {"GAP", "Door.Sys", DoorSys("COM1:", "19200", "John Smith", "30", "45", "GR"), "",
       "John Smith|19200|1|45|30|ansi|John", true},
      {"pcb", "pcboard.SYS", PcboardSys("Mary Jones", 2, "9600", '2'), "/",
       "Mary Jones|9600|2|50|20|ansi|Mary", true},
      // Linux BBS software often writes LF line ends.
      {"SF", "SFdoors.dat",
       Lines({"7", "Ann Lee", "secret", "Ann", "14400", "1", "33", "0", "0", "TRUE", "25"}, "\n"),
       "", "Ann Lee|14400|1|33|25|ansi|Ann", true},
      {"RBBS", "DorInfo1.Def",
       Lines({"Talvo BBS", "SAM", "SYSOP", "COM2", "2400 BAUD,N,8,1", "0", "JOHN", "SMITH",
              "Springfield", "1", "15", "25"}),
       "/", "JOHN SMITH|2400|2|25|15|ansi|JOHN", true},
      {"WC", "CallInfo.bbs",
       [] {
         std::vector<std::string> lines(35, "");
         lines[0] = "Bob Stone";
         lines[1] = "3";
         lines[2] = "Dallas";
         lines[3] = "40";
         lines[4] = "20";
         lines[5] = "COLOR";
         lines[28] = "COM1";
         lines[32] = "Normal Connection";
         lines[34] = "2";
         return Lines(lines);
       }(),
       "", "Bob Stone|9600|1|20|40|ansi|Bob", true},
      {"TriBBS", "tribbs.sys",
       Lines({"5", "Carl Webb", "secret", "50", "Y", "N", "10", "555-0102", "Austin", "0", "1",
              "3", "28800"}),
       "", "Carl Webb|28800|3|10|50|plain|Carl", false},
      {"wwiv", "Chain.TXT",
       Lines({"12", "Dee", "Dana Fox", "", "30", "F", "", "", "", "", "60", "", "", "1", "",
              "5400", "", "", "", "57600", "4"}),
       "", "Dana Fox|57600|4|90|60|ansi|Dana", true},
      // WWIV's own CHAIN.TXT of a local logon: the seconds as "%8ld.00",
      // "KB" for the speed, LF line ends.
      {"WWIV", "chain.txt",
       Lines({"1", "Dee", "Dana Fox", "", "30", "F", "      0.00", "12/31/26", "80", "25", "60",
              "0", "0", "1", "0", "    3540.00", "gfiles/", "data/", "temp/log.txt", "KB", "0"},
             "\n"),
       "", "Dana Fox|38400|0|59|60|ansi|Dana", true},
      // WWIV on Linux: a local comm type, and the time left as 60 x the
      // minutes (29), which a BBS whose number is above a day's minutes
      // gives too.
      {"DOOR32", "door32.sys",
       Lines({"0", "0", "38400", "WWIV 5.8.0.3500", "1", "Dana Fox", "Dee", "60", "1740", "1",
              "3"}, "\n"),
       "", "Dana Fox|38400|0|29|60|ansi|Dana", true},
      {"Door32", "DOOR32.SYS",
       Lines({"0", "-1", "38400", "Some BBS 1.0", "1", "", "Eve", "60", "5400", "0", "3"}),
       "", "Eve|38400|0|90|60|plain|Eve", false},
  };
  for (const DropFileCase& c : cases) {
    SCOPED_TRACE(c.type);
    TempDir dir;
    mkdir(dir.File("drop").c_str(), 0700);
    dir.Write(std::string("drop/") + c.fileName, c.contents);
    if (std::string(c.type) == "pcb") dir.Write("drop/users", Users(3));
    dir.Write("p.cfg", Config(c.type, dir.File("drop") + c.pathEnd));
    // On standard input and output the caller is remote whatever port the
    // drop file names.
    Process door(Door(dir, Stdio::kLinePipes, {"--stdio", "p.cfg"}, "caller"));
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(door.ErrorOutput(), "");
    EXPECT_EQ(harness::Printable(door.LineOutput()),
              harness::Printable("[started][" + c.caller + "]" + (c.ansi ? e2e::kGrey : "")));
  }
}

// The path as it is spelt: a Linux directory in other letters is another
// one.
TEST(DoorStartUp, MissingDropFileNamesItsPathAsItIsSpelt) {
  struct Case {
    const char* type;
    const char* present;  // a file that is there, or ""
    const char* missing;
  };
  const Case cases[] = {
      {"GAP", "", "DOOR.SYS"},         {"PCB", "", "PCBOARD.SYS"},
      {"PCB", "pcboard.sys", "USERS"}, {"SF", "", "SFDOORS.DAT"},
      {"RBBS", "", "DORINFO1.DEF"},    {"WC", "", "CALLINFO.BBS"},
      {"TRIBBS", "", "TRIBBS.SYS"},    {"WWIV", "", "CHAIN.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.missing);
    TempDir dir;
    mkdir(dir.File("Bbs").c_str(), 0700);
    if (*c.present) dir.Write(std::string("Bbs/") + c.present, PcboardSys("Mary", 1, "9600", '1'));
    // The directory is named without its closing "/".
    dir.Write("p.cfg", Config(c.type, dir.File("Bbs")));
    Process door(Door(dir, Stdio::kLinePipes, {"--stdio", "p.cfg"}, "caller"));
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(door.ErrorOutput(),
              kLogSquare + "ERROR: " + dir.File("Bbs") + "/" + c.missing + " not found!\n");
    EXPECT_EQ(door.LineOutput(), "");
  }
}

TEST(DoorStartUp, MissingDropFileOnTheLocalConsole) {
  TempDir dir;
  dir.Write("p.cfg", Config("GAP", dir.Path() + "/"));
  Process door(Door(dir, Stdio::kConsole, {"p.cfg", "0"}));
  EXPECT_TRUE(
      ConsoleShows(door, kScreenSquare + "ERROR: " + dir.Path() + "/DOOR.SYS not found!"))
      << e2e::Shown(door);
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(door.BellCount(), 2);
}

// Bad input through the real start-up: each gives the message the door has
// for it, or is taken as far as it can be; it never crashes or hangs.
TEST(DoorStartUp, BadInputGivesAMessageNeverACrash) {
  const std::string longLine(100000, 'A');
  std::string binary;
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n' && b != 0x1A) binary += static_cast<char>(b);
  // A name keeps no control character.
  std::string binaryName;
  for (char c : binary)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) binaryName += c;
  const std::string good19200 = "[started][John Smith|19200|1|45|30|ansi|John]" + e2e::kGrey;

  struct Case {
    const char* name;
    std::string config;  // "%" stands for the drop directory
    const char* dropName;
    std::string drop;  // "" for none
    std::string log;   // what the log gets ("" for nothing)
    std::string line;  // what the caller gets
  };
  const std::string readError = "ERROR: Could not read from file: %/DOOR.SYS";
  const Case cases[] = {
      {"binary bytes in the name line", Config("GAP", "%"), "DOOR.SYS",
       DoorSys("COM1:", "19200", binary, "30", "45", "GR"), "",
       "[started][" + binaryName + "|19200|1|45|30|ansi|" +
           binaryName.substr(0, binaryName.find(' ')) + "]" + e2e::kGrey},
      {"binary bytes in a number line", Config("GAP", "%"), "DOOR.SYS",
       DoorSys("COM1:", "19200", "John Smith", "\x01\xff\x80", "45", "GR"), readError, ""},
      {"Ctrl-Z ends the file", Config("GAP", "%"), "DOOR.SYS",
       Lines({"COM1:", "19200", "8", "1", "Y", "Y", "Y", "Y", "John Smith", "John Smith",
              "\x1a", "x", "x", "x", "77", "x", "x", "x", "77", "GR"}),
       "", "[started][John Smith|19200|1|0|0|plain|John]"},
      {"a 100,000-character name line", Config("GAP", "%"), "DOOR.SYS",
       DoorSys("COM1:", "19200", longLine, "30", "45", "GR"), "",
       "[started][" + longLine.substr(0, 255) + "|19200|1|45|30|ansi|" + longLine.substr(0, 255) +
           "]" + e2e::kGrey},
      {"a 100,000-digit number", Config("GAP", "%"), "DOOR.SYS",
       DoorSys("COM1:", "19200", "John Smith", std::string(100000, '9'), "45", "GR"), readError,
       ""},
      {"a time beyond 32 bits", Config("GAP", "%"), "DOOR.SYS",
       DoorSys("COM1:", "19200", "John Smith", "30", "4294967296", "GR"), readError, ""},
      // No name is no caller.
      {"missing lines", Config("GAP", "%"), "DOOR.SYS", Lines({"COM1:", "19200"}), readError, ""},
      {"an empty drop file", Config("GAP", "%"), "DOOR.SYS", "", readError, ""},
      {"a directory in place of the drop file", Config("GAP", "%"), "door.sys/", "",
       "ERROR: %/DOOR.SYS not found!", ""},
      {"PCBoard record number 0", Config("PCB", "%"), "PCBOARD.SYS",
       PcboardSys("Mary Jones", 0, "9600", '1'), "ERROR reading from file: %/USERS!", ""},
      {"PCBoard record beyond USERS", Config("PCB", "%"), "PCBOARD.SYS",
       PcboardSys("Mary Jones", 3, "9600", '1'), "ERROR reading from file: %/USERS!", ""},
      {"PCBoard record number 65535", Config("PCB", "%"), "PCBOARD.SYS",
       PcboardSys("Mary Jones", -1, "9600", '1'), "ERROR reading from file: %/USERS!", ""},
      {"a short PCBOARD.SYS", Config("PCB", "%"), "PCBOARD.SYS", std::string(60, ' '),
       "ERROR reading from file: %/PCBOARD.SYS!", ""},
      {"a configuration line of 100,000 characters",
       Lines({"GAP", "%", longLine, "Sam Sysop", "19200"}), "DOOR.SYS",
       DoorSys("COM1:", "19200", "John Smith", "30", "45", "GR"), "Serial port locked at: 19200",
       good19200},
      {"binary bytes in the BBS type", Config("G\xE1P\x01", "%"), "DOOR.SYS",
       DoorSys("COM1:", "19200", "John Smith", "30", "45", "GR"),
       // Control codes mean nothing in a log; the rest shows as its glyph.
       "Error in configuration--invalid BBS type 'G\xC3\x9FP'!", ""},
      {"binary bytes in the BBS name", Lines({"GAP", "%", binary, "Sam Sysop", "0"}), "DOOR.SYS",
       DoorSys("COM1:", "19200", "John Smith", "30", "45", "GR"), "", good19200},
      {"a locked speed beyond 32 bits", Config("GAP", "%", "4294967296"), "DOOR.SYS",
       DoorSys("COM1:", "19200", "John Smith", "30", "45", "GR"),
       "Error in configuration file 'p.cfg'!", ""},
      {"an empty configuration file", "", "DOOR.SYS",
       DoorSys("COM1:", "19200", "John Smith", "30", "45", "GR"),
       "Error in configuration--invalid BBS type ''!", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string drop = dir.File("drop");
    mkdir(drop.c_str(), 0700);
    auto fill = [](std::string text, const std::string& path) {
      for (size_t at; (at = text.find('%')) != std::string::npos;) text.replace(at, 1, path);
      return text;
    };
    std::string name = c.dropName;
    if (name.back() == '/')
      mkdir((drop + "/" + name).c_str(), 0700);
    else
      dir.Write("drop/" + name, c.drop);
    if (name == "PCBOARD.SYS") dir.Write("drop/USERS", Users(2));
    dir.Write("p.cfg", fill(c.config, drop));
    Process door(Door(dir, Stdio::kLinePipes, {"--stdio", "p.cfg"}, "caller"));
    EXPECT_EQ(door.WaitExit(), 0);
    const std::string log = c.log.empty() ? "" : kLogSquare + fill(c.log, drop) + "\n";
    EXPECT_EQ(harness::Printable(door.ErrorOutput()), harness::Printable(log));
    EXPECT_EQ(harness::Printable(door.LineOutput()), harness::Printable(c.line));
  }
}

TEST(DoorStartUp, NegativeTimeFromTheDropFileEndsTheCallAtTheFirstKeyWait) {
  TempDir dir;
  dir.Write("door.sys", DoorSys("COM1:", "19200", "John Smith", "30", "-5", "GR"));
  dir.Write("p.cfg", Config("GAP", dir.Path()));
  Process door(Door(dir, Stdio::kLinePipes, {"--stdio", "p.cfg"}, "caller,key,write:after"));
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(harness::Printable(door.LineOutput()),
            harness::Printable("[started][John Smith|19200|1|-5|30|ansi|John]" +
                               e2e::ExitMessageBytes("Sorry, your time has expired!") +
                               e2e::kGrey));
}

}  // namespace
