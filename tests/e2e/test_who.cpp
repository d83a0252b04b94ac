// Who is playing now: pokerutil --who lists the nodes in play in the door
// directory from the status files the running doors keep, tells a file a
// killed door left from a node in play, and says so when nobody plays;
// pokerutil --watch shows a node's screen as the caller sees it, to several
// watchers, and one that stops reading never holds up the call.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <sstream>

#include <optional>
#include <string>

#include "tests/e2e/probe.h"
#include "tests/e2e/run_program.h"
#include "tests/e2e/whole_call.h"

namespace {

using namespace e2e;

const std::string kWednesday = "2026-01-07 12:00:00";
const std::string kNobody = "Nobody is playing: no node is in play in this directory.\n";

// A node of its own whose DOOR.SYS names that node.
std::string NodeOf(const Install& install, int node, const std::string& name) {
  const std::string config = install.Node(node, name);
  std::string doorSys = Install::DoorSys(name);
  doorSys.replace(doorSys.find("\r\n1\r\n"), 5, "\r\n" + std::to_string(node) + "\r\n");
  install.Write("node" + std::to_string(node) + "/DOOR.SYS", doorSys);
  return config;
}

Outcome Who(const Install& install) {
  return RunProgram(POKERUTIL_PATH, {"--who"}, install.dir.Path());
}

// The listing's line of a node, or "" when it has none.
std::string LineOf(const std::string& listing, const std::string& start) {
  for (size_t at = 0; at < listing.size();) {
    const size_t end = listing.find('\n', at);
    const std::string line = listing.substr(at, end - at);
    if (line.rfind(start, 0) == 0) return line;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "";
}

void SignOnToTheTable(Call& call) {
  STEP(call, "the welcome screen", WelcomeShown, "\r");
  STEP(call, "yesterday's top hand", YesterdayShown, "\r");
  ASSERT_TRUE(call.WaitFor("the wager prompt", WagerPromptShown));
}

TEST(WhoIsPlaying, NodesInPlayAKilledOneAndNone) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  install.Write("Sysop.cfg", "30\r\n3\r\n" + install.AnsiBulletin() + "\r\n" +
                                 install.MonoBulletin() + "\r\n9\r\n2\r\n");
  {
    const Outcome none = Who(install);
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.out, kNobody);
  }

  // New status files of writers: one of a process that has ended (no
  // process id is that high) goes at the next sign-on on its node; one of
  // a process that runs stays.
  const std::string abandoned = "node1.status.4194305.new";
  const std::string running = "node1.status." + std::to_string(getpid()) + ".new";
  install.Write(abandoned, "Talvo Poker node status\n");
  install.Write(running, "Talvo Poker node status\n");

  Call first(install, kWednesday, {NodeOf(install, 1, "Ann Caller")});
  Call second(install, kWednesday, {NodeOf(install, 7, "Bob Player")});
  ASSERT_NO_FATAL_FAILURE(SignOnToTheTable(first));
  ASSERT_NO_FATAL_FAILURE(SignOnToTheTable(second));
  EXPECT_FALSE(install.Has(abandoned));
  EXPECT_TRUE(install.Has(running));
  // Node 7 plays a hand: the list has its cash after it.
  second.Keys("25\r");
  STEP(second, "the deal", DealShown, "D");
  STEP(second, "the result", ResultShown, "\r");
  ASSERT_TRUE(second.WaitFor("the next wager prompt", WagerPromptShown));
  const std::string row17 = second.Shown().Text(35, 17, 34);
  const size_t dollar = row17.find('$');
  ASSERT_NE(dollar, std::string::npos) << row17;
  const std::string cashAfterHand = row17.substr(dollar, row17.find(' ', dollar) - dollar);

  {
    // The game's files locked by another process for the whole time: the
    // list does not wait for them.
    const int held = open(install.dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const Outcome both = Who(install);
    close(held);
    EXPECT_EQ(both.code, 0);
    EXPECT_EQ(both.err, "");
    EXPECT_EQ(LineOf(both.out, "Node  Caller"), "Node  Caller      Since                Cash") << both.out;
    const std::string one = LineOf(both.out, "   1  ");
    const std::string seven = LineOf(both.out, "   7  ");
    EXPECT_EQ(one.substr(0, 35), "   1  Ann Caller  2026-01-07 12:00:") << both.out;
    EXPECT_EQ(one.substr(37), "  $1,000") << both.out;
    EXPECT_EQ(seven.substr(0, 35), "   7  Bob Player  2026-01-07 12:00:") << both.out;
    EXPECT_EQ(seven.substr(37), "  " + cashAfterHand) << both.out;
  }

  // Node 7's door is killed: its file stays, and is told from a node in play.
  const pid_t killed = second.Door().Pid();
  second.Door().Signal(SIGKILL);
  EXPECT_EQ(second.Exit(), 128 + SIGKILL);
  ASSERT_TRUE(install.Has("node7.status"));
  const std::string staleNote = "Node 7: not in play; its door ended without removing "
                                "node7.status (process " + std::to_string(killed) + ", killed?).";
  {
    const Outcome after = Who(install);
    EXPECT_EQ(after.code, 0);
    EXPECT_NE(LineOf(after.out, "   1  Ann Caller  "), "") << after.out;
    EXPECT_EQ(LineOf(after.out, "   7  "), "") << after.out;
    EXPECT_EQ(LineOf(after.out, "Node 7: "), staleNote) << after.out;
  }

  // Node 1 ends its call: its file goes with it, and nobody is in play.
  first.Keys("Q");
  STEP(first, "the round box", RoundBoxShown, "N");
  STEP(first, "the high score", HighScoreShown, "N");
  ASSERT_TRUE(first.WaitFor("the goodbye", GoodbyeShown));
  EXPECT_EQ(first.Exit(), 0);
  EXPECT_EQ(first.Errors(), "");
  EXPECT_FALSE(install.Has("node1.status"));
  const Outcome end = Who(install);
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(end.out, kNobody + staleNote + "\n");
}

// ---------------------------------------------------------------------------
// --watch

// The cells of rows 1 to 23 that differ between a watcher's terminal and
// the caller's (glyph, colours, blink), a few of them; "" when none.
std::string WindowDifferences(const Screen& watcher, const Screen& caller) {
  std::ostringstream out;
  int reported = 0;
  for (int y = 1; y <= 23 && reported < 8; ++y)
    for (int x = 1; x <= harness::kColumns && reported < 8; ++x) {
      const harness::Cell& w = watcher.At(x, y);
      const harness::Cell& c = caller.At(x, y);
      if (w.code != c.code || BrightForeground(w) != BrightForeground(c) || w.bg != c.bg ||
          w.blink != c.blink) {
        out << "cell " << x << "," << y << " differs\n";
        ++reported;
      }
    }
  return out.str();
}

std::unique_ptr<harness::Process> StartWatcher(const Install& install, const std::string& node) {
  harness::Options options;
  options.program = POKERUTIL_PATH;
  options.args = {"--watch", node};
  options.workdir = install.dir.Path();
  options.stdio = harness::Stdio::kConsole;
  return std::make_unique<harness::Process>(options);
}

// Waits until the watcher's terminal shows what the caller's screen shows.
testing::AssertionResult ShowsTheCallersScreen(harness::Process& watcher, Call& call,
                                               const std::string& what) {
  const Screen caller = call.Shown();
  if (watcher.WaitForScreen(
          [&](const Screen& shown) { return WindowDifferences(shown, caller).empty(); }))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << what << ": the watcher's screen differs:\n"
                                     << WindowDifferences(watcher.GetScreen(), caller)
                                     << "watcher:\n" << watcher.GetScreen().Dump()
                                     << "caller:\n" << caller.Dump();
}

void ExpectTerminalGivenBack(harness::Process& watcher) {
  const termios before = watcher.TerminalModeBefore();
  const termios after = watcher.TerminalMode();
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST(WatchNode, WatchersSeeWhatTheCallerSeesUntilAKeyOrTheCallsEnd) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  // No node in play, or no node at all: a plain refusal.
  for (const auto& [node, code, says] :
       {std::tuple{"1", 1, "node 1 is not in play here"}, std::tuple{"0", 2, "a node from 1 to 255"},
        std::tuple{"x", 2, "a node from 1 to 255"}}) {
    const Outcome refused = RunProgram(POKERUTIL_PATH, {"--watch", node}, install.dir.Path());
    EXPECT_EQ(refused.code, code) << node;
    EXPECT_NE(refused.err.find(says), std::string::npos) << refused.err;
  }

  Call call(install, kWednesday);
  STEP(call, "the welcome screen", WelcomeShown, "\r");
  ASSERT_TRUE(call.WaitFor("yesterday's top hand", YesterdayShown));
  {
    // Without a terminal to show it on.
    const Outcome piped = RunProgram(POKERUTIL_PATH, {"--watch", "1"}, install.dir.Path());
    EXPECT_EQ(piped.code, 1);
    EXPECT_NE(piped.err.find("--watch needs a terminal"), std::string::npos) << piped.err;
  }
  std::unique_ptr<harness::Process> first = StartWatcher(install, "1");
  ASSERT_TRUE(ShowsTheCallersScreen(*first, call, "yesterday's top hand"));
  // The door's status line, below the caller's rows, is the watcher's too.
  EXPECT_TRUE(first->GetScreen().RowContains(24, kPlayer)) << first->GetScreen().Dump();
  call.Keys("\r");
  ASSERT_TRUE(call.WaitFor("the wager prompt", WagerPromptShown));
  std::unique_ptr<harness::Process> second = StartWatcher(install, "1");
  ASSERT_TRUE(ShowsTheCallersScreen(*first, call, "the wager prompt"));
  ASSERT_TRUE(ShowsTheCallersScreen(*second, call, "the wager prompt"));
  call.Keys("5\r");
  ASSERT_TRUE(call.WaitFor("the deal", DealShown));
  ASSERT_TRUE(ShowsTheCallersScreen(*first, call, "the deal"));
  ASSERT_TRUE(ShowsTheCallersScreen(*second, call, "the deal"));
  // Keys typed at a watcher never reach the game: "D" would draw.
  second->TypeKeys("D");
  EXPECT_EQ(second->WaitExit(), 0);
  ExpectTerminalGivenBack(*second);
  ASSERT_TRUE(call.WaitFor("the deal", DealShown));
  call.Keys("D");
  ASSERT_TRUE(call.WaitFor("the result", ResultShown));
  ASSERT_TRUE(ShowsTheCallersScreen(*first, call, "the result"));
  call.Keys("\r");
  STEP(call, "the next wager prompt", WagerPromptShown, "Q");
  STEP(call, "the round box", RoundBoxShown, "N");
  ASSERT_TRUE(call.WaitFor("the high score", HighScoreShown));
  ASSERT_TRUE(ShowsTheCallersScreen(*first, call, "the high score"));
  call.Keys("N");
  EXPECT_EQ(call.Exit(), 0);
  EXPECT_EQ(call.Errors(), "");
  // The call's end ends the watch.
  EXPECT_EQ(first->WaitExit(), 0);
  ExpectTerminalGivenBack(*first);
  EXPECT_NE(first->TerminalOutput().find("The call on node 1 has ended."), std::string::npos);
  EXPECT_FALSE(install.Has("node1.screen"));
}

// A socket connected to the node's screen that is never read.
int StalledWatcher(const Install& install) {
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = install.dir.File("node1.screen");
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(WatchNode, AWatcherThatStopsReadingNeverHoldsUpTheCall) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  Call call(install, kWednesday);
  STEP(call, "the welcome screen", WelcomeShown, "\r");
  ASSERT_TRUE(call.WaitFor("yesterday's top hand", YesterdayShown));
  struct stat socketFile{};
  ASSERT_EQ(stat(install.dir.File("node1.screen").c_str(), &socketFile), 0);
  EXPECT_TRUE(S_ISSOCK(socketFile.st_mode));
  EXPECT_EQ(socketFile.st_mode & 0777, 0600u);
  const int stalled = StalledWatcher(install);
  ASSERT_GE(stalled, 0);
  std::unique_ptr<harness::Process> reading = StartWatcher(install, "1");
  call.Keys("\r");
  // A play's three hands: many more screens than the stalled watcher's
  // socket holds.
  for (int hand = 0; hand < 3; ++hand) {
    STEP(call, "the wager prompt", WagerPromptShown, "5\r");
    STEP(call, "the deal", DealShown, "D");
    ASSERT_TRUE(call.WaitFor("the result", ResultShown));
    ASSERT_TRUE(ShowsTheCallersScreen(*reading, call, "the result"));
    call.Keys("\r");
  }
  STEP(call, "the round box", RoundBoxShown, "N");
  STEP(call, "the high score", HighScoreShown, "N");
  EXPECT_EQ(call.Exit(), 0);
  EXPECT_EQ(call.Errors(), "");
  EXPECT_EQ(reading->WaitExit(), 0);
  // What the stalled watcher was sent is whole screens, then the end.
  char packet[8192];
  int screens = 0;
  ssize_t n = 0;
  while ((n = recv(stalled, packet, sizeof packet, 0)) > 0) {
    EXPECT_EQ(n, 4016);
    ++screens;
  }
  close(stalled);
  EXPECT_EQ(n, 0);
  EXPECT_GE(screens, 1);
}

}  // namespace
