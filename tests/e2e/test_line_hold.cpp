// The caller's XOFF during long output: it holds the output from the next
// batch on, the held door uses no processor time, keeps a local key for the
// next key read, and still ends at its limits and on a hang-up.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/caller_line.h"
#include "tests/e2e/hang_ups.h"
#include "tests/e2e/probe.h"
#include "tests/e2e/whole_call.h"

using harness::Process;
using harness::Stdio;
using harness::TempDir;
using namespace std::literals;

namespace {

constexpr int kFileLines = 3000;
// One batch of output, the most that may still reach a caller after XOFF.
constexpr size_t kBatch = 4096;

// A text file of 3000 numbered lines of 78 characters, about 240 KB.
std::string WriteLongFile(const TempDir& dir) {
  std::string text;
  for (int i = 1; i <= kFileLines; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "Line %04d ", i);
    text += number + std::string(68, static_cast<char>('a' + i % 26)) + "\r\n";
  }
  dir.Write("long.txt", text);
  return dir.File("long.txt");
}

// Every line of the long file arrived, in order.
testing::AssertionResult HasAllLinesInOrder(const std::string& bytes) {
  size_t at = 0;
  for (int i = 1; i <= kFileLines; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "Line %04d ", i);
    at = bytes.find(number, at);
    if (at == std::string::npos) return testing::AssertionFailure() << number << "missing";
  }
  return testing::AssertionSuccess();
}

// Waits until the bytes have not grown for the given quiet time.
template <typename Bytes>
std::string SettledBytes(Bytes bytes, std::chrono::milliseconds quiet = 700ms) {
  std::string last = bytes();
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(quiet);
    std::string now = bytes();
    if (now == last) return now;
    last = now;
  }
  return last;
}

// The processor time (user and system) the process has used, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), {});
  // The fields after the command's name, which is in parentheses.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stol(field);
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A door configuration and a DOOR.SYS for a caller on COM1 at the speed.
void WriteCall(const TempDir& dir, const std::string& speed, const std::string& minutes = "45") {
  e2e::WriteProbeConfig(dir, "GAP");
  dir.Write("DOOR.SYS", "COM1:\r\n" + speed +
                            "\r\n8\r\n1\r\nY\r\nY\r\nY\r\nY\r\nJohn Smith\r\nJohn Smith\r\n"
                            "Springfield\r\n555-0100\r\n555-0101\r\nsecret\r\n30\r\n12\r\n"
                            "01-01-26\r\n3600\r\n" +
                            minutes + "\r\nGR\r\n");
}

// The door kit's probe started as the door, its caller on a pty device.
harness::Options DoorOnDevice(const TempDir& dir, const e2e::CallerLine& caller,
                              const std::string& steps) {
  harness::Options options;
  options.program = DOORKIT_PROBE_PATH;
  options.args = {"--door", "--steps=" + steps, "--port=" + caller.Name(), "Poker.cfg"};
  options.stdio = Stdio::kConsole;
  options.workdir = dir.Path();
  return options;
}

TEST(LineHold, XoffSentAsAFileDisplayStartsHoldsItFromTheFirstBatch) {
  // The XOFF arrives while the door pauses, when nothing reads the line,
  // so only the display's own batches can see it.
  TempDir dir;
  const std::string file = WriteLongFile(dir);
  Process door(e2e::OnLine({"write:ready", "delay:2000", "show:" + file, "key"}));
  ASSERT_TRUE(door.WaitForLineOutput("ready")) << harness::Printable(door.LineOutput());
  door.SendLine("\x13");
  std::this_thread::sleep_for(2500ms);
  const std::string held = SettledBytes([&] { return door.LineOutput(); });
  EXPECT_LE(held.size() - 5, kBatch) << "bytes that reached the caller after XOFF";
  RecordProperty("BytesAfterXoff", static_cast<int>(held.size() - 5));
  EXPECT_TRUE(door.Running());

  door.SendLine("\x11");
  ASSERT_TRUE(door.WaitForLineOutput("Line 3000 ")) << harness::Printable(door.LineOutput());
  door.SendLine("q");
  EXPECT_EQ(door.WaitExit(), 0);
  const std::string all = door.LineOutput();
  EXPECT_EQ(all.compare(0, held.size(), held), 0) << "the held bytes came first, once";
  EXPECT_TRUE(HasAllLinesInOrder(all));
  EXPECT_NE(all.find("[71]" + e2e::kGrey), std::string::npos);
}

TEST(LineHold, HeldOutputUsesNoProcessorTimeAndKeepsALocalKeyForTheNextRead) {
  TempDir dir;
  WriteCall(dir, "19200");
  const std::string file = WriteLongFile(dir);
  e2e::CallerLine caller;
  Process door(DoorOnDevice(dir, caller, "write:ready,key,show:" + file + ",key"));
  ASSERT_TRUE(caller.WaitFor("ready")) << harness::Printable(caller.Bytes());
  // A key and XOFF together: the display that the key starts is held.
  caller.Send("x\x13");
  std::this_thread::sleep_for(2500ms);
  const std::string held = SettledBytes([&] { return caller.Bytes(); });
  ASSERT_LE(held.size(), kBatch + 100) << "the display was not held";
  // A key typed at the console while nobody reads keys.
  door.TypeKeys("a");
  std::this_thread::sleep_for(200ms);
  const double before = CpuSeconds(door.Pid());
  std::this_thread::sleep_for(1s);
  const double used = CpuSeconds(door.Pid()) - before;
  RecordProperty("CpuMillisecondsPerHeldSecond", static_cast<int>(used * 1000));
  EXPECT_LT(used, 0.05) << "seconds of processor time in one held second";
  EXPECT_EQ(caller.Bytes(), held) << "output went on while XOFF held it";

  caller.Send("\x11");
  ASSERT_TRUE(caller.WaitFor("Line 3000 ")) << harness::Printable(caller.Bytes().substr(0, 300));
  // The key typed during the hold is the next key read.
  EXPECT_TRUE(caller.WaitFor("[61]")) << harness::Printable(caller.Bytes().substr(held.size()));
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_TRUE(HasAllLinesInOrder(caller.Bytes()));
}

TEST(LineHold, XoffAndThenSilenceEndTheCallAtItsLimits) {
  SKIP_WITHOUT_FAKETIME();
  TempDir dir;
  const std::string file = WriteLongFile(dir);
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    double leastFakeSeconds;
    double mostFakeSeconds;
  };
  const Case cases[] = {
      // The key's echo and the display are held; three idle periods pass.
      {"display, inactivity", {"write:ready", "key", "show:" + file, "key"}, 180, 200},
      // Two minutes run out before the idle limit does.
      {"display, time", {"--time=2", "write:ready", "key", "show:" + file, "key"}, 120, 179},
      // The echo is held at the next key wait, whose own idle count goes on.
      {"key wait, inactivity", {"write:ready", "key", "key"}, 180, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Process door(e2e::WithClock(e2e::OnLine(c.steps), "2026-12-21 12:00:00", 50));
    ASSERT_TRUE(door.WaitForLineOutput("ready")) << harness::Printable(door.LineOutput());
    door.SendLine("x\x13");
    ASSERT_EQ(door.WaitExit(), 0) << "the caller's XOFF held the node";
    EXPECT_GE(door.FakeSecondsElapsed(), c.leastFakeSeconds);
    EXPECT_LE(door.FakeSecondsElapsed(), c.mostFakeSeconds);
    // XOFF still holds at the end: the held output and the exit message
    // are dropped.
    EXPECT_EQ(harness::Printable(door.LineOutput()), "ready");
  }
}

TEST(LineHold, HangUpWhileAFileDisplayIsHeldEndsTheCallAtOnce) {
  // No limit is near: an end within the harness's timeout comes from the
  // hang-up, before the rest of the file.
  TempDir dir;
  const std::string file = WriteLongFile(dir);
  for (const e2e::HangUp& h : e2e::kLineHangUps) {
    SCOPED_TRACE(h.name);
    Process door(e2e::OnLine({"write:ready", "key", "show:" + file, "key"}));
    ASSERT_TRUE(door.WaitForLineOutput("ready")) << harness::Printable(door.LineOutput());
    door.SendLine("x\x13");
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(door.LineOutput(), "ready");
    h.act(door);
    EXPECT_EQ(door.WaitExit(std::chrono::milliseconds(5000)), 0);
    const std::string bytes = door.LineOutput();
    EXPECT_EQ(bytes.find("Line 3000 "), std::string::npos) << "the display went on";
    const std::string end = e2e::ExitMessageBytes(e2e::kCarrierMessage) + e2e::kGrey;
    ASSERT_GE(bytes.size(), end.size());
    EXPECT_EQ(harness::Printable(bytes.substr(bytes.size() - end.size())),
              harness::Printable(end));
  }
}

TEST(LineHold, HangUpWhileNobodyReadsTheOutputEndsTheCallAtOnce) {
  // Standard output is a FIFO the test opens and never reads, with room for
  // one batch; no limit is near.
  TempDir dir;
  const std::string file = WriteLongFile(dir);
  const std::string fifo = dir.File("out");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const e2e::HangUp& h : e2e::kLineHangUps) {
    SCOPED_TRACE(h.name);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096);
    harness::Options options = e2e::OnLine({"show:" + file, "key"});
    options.args.insert(options.args.begin(), {"-c", "exec \"$0\" \"$@\" >" + fifo, DOORKIT_PROBE_PATH});
    options.program = "/bin/sh";
    Process door(options);
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(door.Running());
    h.act(door);
    EXPECT_EQ(door.WaitExit(std::chrono::milliseconds(5000)), 0);
    std::string bytes(8192, '\0');
    const ssize_t n = read(reader, bytes.data(), bytes.size());
    EXPECT_GT(n, 0);
    EXPECT_LE(n, 4096) << "more than the pipe could take";
    close(reader);
  }
}

TEST(LineHold, TypeAheadDoesNotCarryACallerWithNoTimeLeftPastTheFirstKeyWait) {
  SKIP_WITHOUT_FAKETIME();
  e2e::Install install;
  std::string dropFile = e2e::Install::DoorSys(e2e::kPlayer);
  const size_t minutes = dropFile.find("3600\r\n60\r\n");
  ASSERT_NE(minutes, std::string::npos);
  dropFile.replace(minutes, 10, "0\r\n0\r\n");
  install.Write("DOOR.SYS", dropFile);
  e2e::Call call(install, "2026-03-02 12:00:00");
  // Enter for every prompt, typed before the door has started.
  call.Keys("\r\r\r\r");
  EXPECT_EQ(call.Exit(), 0);
  const std::string bytes = call.Bytes();
  EXPECT_NE(bytes.find("Sorry, your time has expired!"), std::string::npos)
      << harness::Printable(bytes);
  EXPECT_EQ(bytes.find("Yesterday's Top"), std::string::npos) << "past the welcome screen";
}

}  // namespace

// A wait whose poll cannot run at all (here: the process may hold no
// descriptor any more) sleeps out its time instead of failing again at once.
TEST(LineHold, AWaitWhosePollFailsDoesNotSpin) {
  TempDir dir;
  e2e::WriteProbeConfig(dir, "GAP");
  harness::Options options;
  options.program = POKERDOOR_PATH;
  options.args = {"Poker.cfg", "/L"};
  options.workdir = dir.Path();
  Process door(options);
  ASSERT_TRUE(door.WaitForScreen(
      [](const harness::Screen& s) { return s.RowContains(s.cursorY, "Please enter your name: "); }));
  const rlimit none{0, 0};
  ASSERT_EQ(prlimit(door.Pid(), RLIMIT_NOFILE, &none, nullptr), 0);
  // A key wakes the wait, and every poll from then on fails.
  door.TypeKeys("a");
  std::this_thread::sleep_for(300ms);
  const double before = CpuSeconds(door.Pid());
  std::this_thread::sleep_for(1s);
  EXPECT_LT(CpuSeconds(door.Pid()) - before, 0.2) << "seconds of processor time in one second";
  EXPECT_TRUE(door.Running());
}
