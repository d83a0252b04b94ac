// Who is playing now: pokerutil --who lists the nodes in play in the door
// directory from the status files the running doors keep, tells a file a
// killed door left from a node in play, and says so when nobody plays.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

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

  Call first(install, kWednesday, {NodeOf(install, 1, "Ann Caller")});
  Call second(install, kWednesday, {NodeOf(install, 7, "Bob Player")});
  ASSERT_NO_FATAL_FAILURE(SignOnToTheTable(first));
  ASSERT_NO_FATAL_FAILURE(SignOnToTheTable(second));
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

}  // namespace
