// The terminals a program changes are put back however it ends: the local
// console's terminal, and a pseudo-terminal handed over as the caller's line.
#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include "tests/e2e/probe.h"

using harness::Process;

namespace {

void ExpectSameMode(const termios& before, const termios& after) {
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
}

// The last of the two sequences in the bytes is the one that turns the
// mode on.
void ExpectLastTurnsOn(const std::string& bytes, const std::string& off, const std::string& on) {
  const size_t lastOn = bytes.rfind(on);
  const size_t lastOff = bytes.rfind(off);
  ASSERT_NE(lastOn, std::string::npos) << harness::Printable(on) << " never sent";
  if (lastOff != std::string::npos) {
    EXPECT_GT(lastOn, lastOff) << harness::Printable(off);
  }
}

TEST(TerminalRestore, ConsoleIsBackInItsModeHoweverTheProgramEnds) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    void (*end)(Process&);
    int code;
  };
  const Case cases[] = {
      {"normal end", {"write:x"}, nullptr, 0},
      {"halt", {"halt:7"}, nullptr, 7},
      {"run-time error", {"runerror:5"}, nullptr, 5},
      {"F9", {"write:ready", "keys"}, [](Process& p) { p.TypeKeys("\x1b[20~"); }, 0},
      // The utility takes no start time: a long time limit keeps its key
      // wait from ending on it.
      {"break in the utility",
       {"--utility", "--time=9999", "write:ready", "key"},
       [](Process& p) {
         p.TypeKeys("\x03");
         ASSERT_TRUE(p.WaitForRowContains(19, "Program Terminated by Operator !"));
         p.TypeKeys(" ");
       },
       255},
      {"SIGTERM", {"write:ready", "key"}, [](Process& p) { p.Signal(SIGTERM); }, 0},
      {"SIGHUP", {"write:ready", "key"}, [](Process& p) { p.Signal(SIGHUP); }, 0},
      {"SIGINT", {"write:ready", "key"}, [](Process& p) { p.Signal(SIGINT); }, 0},
      {"SIGABRT", {"write:ready", "key"}, [](Process& p) { p.Signal(SIGABRT); }, 128 + SIGABRT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Process door(e2e::OnConsole(c.args));
    if (c.end != nullptr) {
      // What was written shows once the program waits for a key.
      ASSERT_TRUE(door.WaitForText(1, 1, "ready")) << e2e::Shown(door);
      c.end(door);
    }
    EXPECT_EQ(door.WaitExit(), c.code) << e2e::Shown(door);
    ExpectSameMode(door.TerminalModeBefore(), door.TerminalMode());
    const std::string shown = door.TerminalOutput();
    ExpectLastTurnsOn(shown, "\x1b[?25l", "\x1b[?25h");
    ExpectLastTurnsOn(shown, "\x1b[?7l", "\x1b[?7h");
    EXPECT_TRUE(door.GetScreen().cursorVisible);
  }
}

TEST(TerminalRestore, PseudoTerminalLineIsRawWhileTheDoorRunsAndRestoredAfter) {
  // A cooked line with echo would echo the caller's keys, hold them until a
  // line end, turn CR into LF and LF into CR LF.
  harness::Options options = e2e::OnLine({"write:ready", "keys", "writeln:bye"});
  options.stdio = harness::Stdio::kLinePty;
  Process door(options);
  ASSERT_TRUE(door.WaitForLineOutput("ready")) << harness::Printable(door.LineOutput());
  EXPECT_FALSE(door.LineMode().c_lflag & (ICANON | ECHO));
  door.SendLine("a");
  ASSERT_TRUE(door.WaitForLineOutput("[61]")) << harness::Printable(door.LineOutput());
  door.SendLine("\r");
  door.SendLine("q");
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(harness::Printable(door.LineOutput()),
            harness::Printable("ready[61][0D][71]bye" + e2e::kGrey + "\r\n" + e2e::kGrey +
                               e2e::kGrey));
  ExpectSameMode(door.LineModeBefore(), door.LineMode());
}

TEST(TerminalRestore, PseudoTerminalLineIsRestoredAfterAHangUpSignal) {
  harness::Options options = e2e::OnLine({"write:ready", "key"});
  options.stdio = harness::Stdio::kLinePty;
  Process door(options);
  ASSERT_TRUE(door.WaitForLineOutput("ready")) << harness::Printable(door.LineOutput());
  door.Signal(SIGHUP);
  EXPECT_EQ(door.WaitExit(), 0);
  ExpectSameMode(door.LineModeBefore(), door.LineMode());
}

}  // namespace
