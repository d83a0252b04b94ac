// The caller's line through the door's real start-up: a serial device
// (here a pseudo-terminal named with --port) and standard input and output
// (--stdio), with XON/XOFF flow control, a caller who types ahead, and
// hang-ups while the door waits.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e/caller_line.h"
#include "tests/e2e/hang_ups.h"
#include "tests/e2e/probe.h"

using harness::Process;
using harness::Stdio;
using harness::TempDir;
using namespace std::literals;

namespace {

// A door configuration and a DOOR.SYS for a caller on COM1 at the speed.
void WriteCall(const TempDir& dir, const std::string& speed, const std::string& locked = "0") {
  dir.Write("Poker.cfg",
            "GAP\r\n" + dir.Path() + "\r\nTalvo BBS\r\nSam Sysop\r\n" + locked + "\r\n");
  dir.Write("DOOR.SYS", "COM1:\r\n" + speed +
                            "\r\n8\r\n1\r\nY\r\nY\r\nY\r\nY\r\nJohn Smith\r\nJohn Smith\r\n"
                            "Springfield\r\n555-0100\r\n555-0101\r\nsecret\r\n30\r\n12\r\n"
                            "01-01-26\r\n3600\r\n45\r\nGR\r\n");
}

harness::Options Door(const TempDir& dir, Stdio stdio, std::vector<std::string> commandLine,
                      const std::string& steps) {
  harness::Options options;
  options.program = DOORKIT_PROBE_PATH;
  options.args = {"--door", "--steps=" + steps};
  options.args.insert(options.args.end(), commandLine.begin(), commandLine.end());
  options.stdio = stdio;
  options.workdir = dir.Path();
  // Without a terminal the local console's input is closed, like a door
  // started with its standard input on /dev/null.
  options.lineInputClosed = stdio == Stdio::kLinePipes;
  return options;
}

bool ConsoleShows(Process& door, const std::string& text) {
  return door.WaitForScreen([&text](const harness::Screen& s) { return s.Contains(text); });
}

TEST(DeviceLine, CallerGetsExactlyTheDoorsBytesOnARawLineThatIsNeverHungUp) {
  struct Case {
    const char* name;
    Stdio console;
    const char* dropSpeed;
    const char* locked;
    speed_t speed;
    std::string log;
  };
  const Case cases[] = {
      {"on the console", Stdio::kConsole, "19200", "0", B19200, ""},
      // A locked speed programs the line whatever the drop file says.
      {"locked, without a terminal", Stdio::kLinePipes, "2400", "38400", B38400,
       "\xE2\x96\xA0 Serial port locked at: 38400\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteCall(dir, c.dropSpeed, c.locked);
    e2e::CallerLine caller(e2e::CallerLine::Prepared::kLikeASerialPort);
    ASSERT_TRUE(caller.ModeBefore().c_cflag & HUPCL);
    ASSERT_TRUE(caller.ModeBefore().c_lflag & ICANON);
    Process door(Door(dir, c.console, {"--port=" + caller.Name(), "Poker.cfg"},
                      "caller,keys,writeln:bye"));
    const std::string started =
        "[started][John Smith|" + std::string(c.dropSpeed) + "|1|45|30|ansi|John]";
    ASSERT_TRUE(caller.WaitFor(started)) << harness::Printable(caller.Bytes());

    const termios mode = caller.Mode();
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(mode.c_oflag & OPOST, 0u);
    EXPECT_EQ(mode.c_iflag & (ICRNL | INLCR | IXON | IXOFF | ISTRIP), 0u);
    EXPECT_EQ(mode.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(mode.c_cflag & HUPCL, 0u) << "the door would hang up the caller on its way out";
    EXPECT_EQ(cfgetospeed(&mode), c.speed);

    // CR LF is one Enter, an LF alone another; the door's own CR LF goes
    // out as it is.
    caller.Send("a\r\n\n");
    ASSERT_TRUE(caller.WaitFor("[61][0D][0D]")) << harness::Printable(caller.Bytes());
    caller.Send("q");
    EXPECT_EQ(door.WaitExit(), 0);
    ASSERT_TRUE(caller.WaitFor("bye" + e2e::kGrey + "\r\n" + e2e::kGrey + e2e::kGrey))
        << harness::Printable(caller.Bytes());
    EXPECT_EQ(harness::Printable(caller.Bytes()),
              harness::Printable(started + "[61][0D][0D][71]bye" + e2e::kGrey + "\r\n" +
                                 e2e::kGrey + e2e::kGrey));
    EXPECT_EQ(caller.Mode().c_cflag & HUPCL, 0u) << "HUPCL put back at exit";
    // The caller's bytes go to the device only.
    if (c.console == Stdio::kLinePipes) {
      EXPECT_EQ(door.LineOutput(), "");
    }
    EXPECT_EQ(door.ErrorOutput(), c.log);
  }
}

TEST(DeviceLine, CallerHangingUpEndsAKeyWaitAtOnce) {
  // The idle limit is three real minutes away: an end within the harness's
  // timeout comes from the hang-up.
  TempDir dir;
  WriteCall(dir, "19200");
  e2e::CallerLine caller(e2e::CallerLine::Prepared::kLikeASerialPort);
  Process door(Door(dir, Stdio::kConsole, {"--port=" + caller.Name(), "Poker.cfg"},
                    "write:ready,key,write:after"));
  ASSERT_TRUE(caller.WaitFor("ready")) << harness::Printable(caller.Bytes());
  ASSERT_TRUE(door.WaitForRowContains(1, "ready")) << e2e::Shown(door);
  caller.HangUp();
  EXPECT_TRUE(ConsoleShows(door, e2e::kCarrierMessage)) << e2e::Shown(door);
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(door.TerminalOutput().find("after"), std::string::npos);
}

// The caller on standard input and output.

TEST(StdioLine, XoffHoldsTheDoorsOutputUntilXonOrAnyOtherByte) {
  struct Case {
    const char* name;
    std::string release;
    std::string output;  // what the caller has once released
  };
  const Case cases[] = {
      {"XON", "\x11", "ready[78]"},
      // The releasing byte is a key as well.
      {"another byte", "y", "ready[78][79]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Process door(e2e::OnLine({"write:ready", "key", "key"}));
    ASSERT_TRUE(door.WaitForLineOutput("ready")) << harness::Printable(door.LineOutput());
    // One write: the key and the XOFF arrive together, so the key's echo
    // is the first output to meet the XOFF.
    door.SendLine("x\x13");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(harness::Printable(door.LineOutput()), "ready");
    door.SendLine(c.release);
    ASSERT_TRUE(door.WaitForLineOutput(c.output)) << harness::Printable(door.LineOutput());
    if (c.release != "y") door.SendLine("y");
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(harness::Printable(door.LineOutput()),
              harness::Printable("ready[78][79]" + e2e::kGrey));
  }
}

TEST(StdioLine, XonAndXoffNeverReachAKeyRead) {
  Process door(e2e::OnLine({"write:ready", "keys"}));
  ASSERT_TRUE(door.WaitForLineOutput("ready")) << harness::Printable(door.LineOutput());
  door.SendLine("a\x13\x11" "b");
  door.SendLine("\x11\x13\x11q");
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(harness::Printable(door.LineOutput()),
            harness::Printable("ready[61][62][71]" + e2e::kGrey));
}

TEST(StdioLine, NoneOfAFastTypistsBytesIsLostWhileTheDoorIsBusy) {
  // Five times the receive ring, typed while the door does not read.
  std::string bytes;
  long sum = 0;
  for (int i = 0; bytes.size() < 5000; ++i) {
    const auto b = static_cast<uint8_t>(i % 256);
    if (b == 0x11 || b == 0x13) continue;
    bytes.push_back(static_cast<char>(b));
    // An LF that follows no CR is the Enter key.
    sum += b == 0x0A ? 0x0D : b;
  }
  Process door(e2e::OnLine({"write:ready", "delay:2000", "drain:5000"}));
  ASSERT_TRUE(door.WaitForLineOutput("ready")) << harness::Printable(door.LineOutput());
  door.SendLine(bytes);
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(harness::Printable(door.LineOutput()),
            harness::Printable("ready[got 5000 sum " + std::to_string(sum) + "]" + e2e::kGrey));
}

TEST(StdioLine, HangUpWhileXoffHoldsTheOutputEndsTheCall) {
  // The held output goes once the carrier is gone; then the next key wait
  // finds no carrier.
  for (const e2e::HangUp& h : e2e::kLineHangUps) {
    SCOPED_TRACE(h.name);
    Process door(e2e::OnLine({"write:ready", "key", "key"}));
    ASSERT_TRUE(door.WaitForLineOutput("ready")) << harness::Printable(door.LineOutput());
    door.SendLine("x\x13");
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(harness::Printable(door.LineOutput()), "ready");
    h.act(door);
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(harness::Printable(door.LineOutput()),
              harness::Printable("ready[78]" + e2e::ExitMessageBytes(e2e::kCarrierMessage) +
                                 e2e::kGrey));
  }
}

TEST(StdioLine, HangUpDuringATimedWaitEndsItAtOnce) {
  // A pause of 100 seconds: an end within the harness's timeout comes from
  // the hang-up. The key wait after it finds no carrier.
  for (const e2e::HangUp& h : e2e::kLineHangUps) {
    SCOPED_TRACE(h.name);
    Process door(e2e::OnLine({"write:ready", "delay:100000", "key"}));
    ASSERT_TRUE(door.WaitForLineOutput("ready")) << harness::Printable(door.LineOutput());
    h.act(door);
    EXPECT_EQ(door.WaitExit(), 0) << "the door went on waiting";
    EXPECT_EQ(harness::Printable(door.LineOutput()),
              harness::Printable("ready" + e2e::ExitMessageBytes(e2e::kCarrierMessage) +
                                 e2e::kGrey));
  }
}

TEST(StdioLine, NoCarrierAtTheFirstKeyWaitAfterTheRealStartUp) {
  TempDir dir;
  WriteCall(dir, "19200");
  // The caller's input is closed before the door starts.
  Process door(
      Door(dir, Stdio::kLinePipes, {"--stdio", "Poker.cfg"}, "write:hello,key,write:after"));
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(harness::Printable(door.LineOutput()),
            harness::Printable("[started]hello" + e2e::ExitMessageBytes(e2e::kCarrierMessage) +
                               e2e::kGrey));
  EXPECT_EQ(door.ErrorOutput(), "");
}

}  // namespace
