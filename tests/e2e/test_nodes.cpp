// Several nodes at once in one door directory: calls that end together,
// one name on two nodes, a node killed while it holds the lock, a node
// that cannot get it, and a call that straddles another node's weekly
// reset. Every node is a real door process on its own configuration file
// and drop file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/probe.h"
#include "tests/e2e/whole_call.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

const std::string kWednesday = "2026-01-07 12:00:00";

// A number from the test's environment (the long run sets them), or the
// default.
int Setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

// The door directory of the node tests: plays enough for every call of the
// longest run, 3 bets a play.
void UseNodeSettings(const Install& install) {
  install.Write("Sysop.cfg", "30000\r\n3\r\n" + install.AnsiBulletin() + "\r\n" +
                                 install.MonoBulletin() + "\r\n9\r\n2\r\n");
}

// The environment a door needs for the lock probe; the sanitizers' run
// time must not insist on coming first then.
std::vector<std::pair<std::string, std::string>> ProbeEnv(
    std::vector<std::pair<std::string, std::string>> more = {}) {
  more.emplace_back("LD_PRELOAD", LOCK_PROBE_PATH);
  more.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0");
  return more;
}

// The cash the game panel shows, right-aligned to column 68 of row 17.
std::optional<int64_t> CashShown(const Screen& s) {
  const std::string text = s.Text(35, 17, 34);
  std::string digits;
  bool negative = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
    if (c == '-') negative = true;
  }
  if (digits.empty()) return std::nullopt;
  const int64_t value = std::stoll(digits);
  return negative ? -value : value;
}

struct Record43 {
  std::string name;
  int64_t cash;
};

// The records of poker.dat after its first.
std::vector<Record43> PlayerRecords(const std::string& bytes) {
  std::vector<Record43> records;
  for (size_t at = 43; at + 43 <= bytes.size(); at += 43) {
    const size_t length = std::min<size_t>(static_cast<uint8_t>(bytes[at]), 20);
    uint64_t cash = 0;
    for (int i = 7; i >= 0; --i) cash = cash << 8 | static_cast<uint8_t>(bytes[at + 30 + i]);
    records.push_back({bytes.substr(at + 1, length), static_cast<int64_t>(cash)});
  }
  return records;
}

std::vector<std::pair<std::string, int64_t>> TopTenEntries(const std::string& text) {
  std::vector<std::pair<std::string, int64_t>> entries;
  std::istringstream in(text);
  std::string name, amount;
  while (std::getline(in, name) && std::getline(in, amount)) {
    if (!name.empty() && name.back() == '\r') name.pop_back();
    entries.emplace_back(name, static_cast<int64_t>(std::llround(std::stod(amount))));
  }
  return entries;
}

// A barrier that a node which fails drops out of, so that the others are
// not left waiting.
class Meeting {
 public:
  explicit Meeting(int nodes) : barrier_(nodes) {}
  void Arrive() { barrier_.arrive_and_wait(); }
  void Leave() { barrier_.arrive_and_drop(); }

 private:
  std::barrier<> barrier_;
};

// What one node's call came to.
struct NodeCall {
  explicit NodeCall(std::string who) : name(std::move(who)) {}
  std::string name;
  std::string failure;  // empty when the call went through
  int64_t endCash = 0;
  double closingMs = 0;  // from the last key to the high score's screen
};

// One whole call at a node: signs on, plays one turn with the wager, and
// quits; meets the other nodes before the key that ends the game (so that
// every node saves at once) and before the key that writes the bulletins.
void PlayNodeCall(const Install& install, int node, const std::string& when, int64_t wager,
                  NodeCall& result, Meeting* meeting,
                  const std::vector<std::pair<std::string, std::string>>& env = {}) {
  bool met = meeting == nullptr;
  const auto fail = [&](const std::string& why) {
    result.failure = why;
    if (!met) meeting->Leave();
    met = true;
  };
  Call call(install, when, {install.Node(node, result.name), env});
  const auto step = [&](const char* what, bool (*shown)(const Screen&), const std::string& keys) {
    if (!result.failure.empty()) return false;
    const testing::AssertionResult ok = call.WaitFor(what, shown);
    if (!ok) {
      fail(ok.message());
      return false;
    }
    call.Keys(keys);
    return true;
  };
  if (!step("the welcome screen", WelcomeShown, "\r") ||
      !step("yesterday's top hand", YesterdayShown, "\r") ||
      !step("the wager prompt", WagerPromptShown, std::to_string(wager) + "\r") ||
      !step("the deal", DealShown, "D") || !step("the result", ResultShown, "\r") ||
      !step("the next wager prompt", WagerPromptShown, "Q"))
    return;
  const std::optional<int64_t> cash = CashShown(call.Shown());
  if (!cash) return fail("no cash shown:\n" + call.Shown().Dump());
  result.endCash = *cash;
  if (!step("the round box", RoundBoxShown, "")) return;
  if (meeting != nullptr) meeting->Arrive();
  const Clock::time_point sent = Clock::now();
  call.Keys("N");
  if (!call.Door().WaitForLineOutput("View Top Ten Players? Y/N "))
    return fail("no high score screen; standard error: " + call.Errors());
  result.closingMs = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
  if (!step("the high score", HighScoreShown, "")) return;
  if (meeting != nullptr && !met) {
    met = true;
    meeting->Arrive();
  }
  call.Keys("N");
  if (!step("the goodbye", GoodbyeShown, "")) return;
  const std::optional<int> code = call.Exit();
  if (code != 0) return fail("exit code " + std::to_string(code.value_or(-1)));
  if (!call.Errors().empty()) fail("standard error: " + call.Errors());
}

// Rounds of calls at every node at once, each round's calls ending
// together; afterwards every player has one record with the cash of their
// last call, the top ten is theirs, and the high score the best end.
TEST(Nodes, CallsEndingTogetherLoseNoUpdate) {
  SKIP_WITHOUT_FAKETIME();
  const int nodes = Setting("TALVO_STRESS_NODES", 8);
  const int rounds = Setting("TALVO_STRESS_ROUNDS", 3);
  // Ten names at most make the top ten every player's; a longer run needs
  // one name a node.
  const int pool = std::max(10, nodes);
  Install install;
  UseNodeSettings(install);
  const std::string waits = install.dir.File("lock-waits.txt");
  // Other players' records first, as many as asked (none unless the long
  // run sets TALVO_STRESS_RECORDS), so that the callers' are at the end of
  // a big file.
  const int fillers = Setting("TALVO_STRESS_RECORDS", 0);
  const std::string kFiller = "Filler ";
  if (fillers > 0) {
    std::string file = kSentinel;
    file.reserve(static_cast<size_t>(fillers + 1) * 43);
    for (int i = 1; i <= fillers; ++i)
      file += RecordBytes({kFiller + std::to_string(i), "01/06/26", 1000, 3, 0});
    install.Write("poker.dat", file);
  }

  // One call alone first, to compare the end of a call with.
  NodeCall alone("Lone Caller");
  PlayNodeCall(install, 0, kWednesday, 5, alone, nullptr, ProbeEnv());
  ASSERT_EQ(alone.failure, "");

  std::map<std::string, int64_t> lastCash = {{alone.name, alone.endCash}};
  int64_t best = alone.endCash;
  std::vector<double> together;
  int calls = 1;
  for (int round = 0; round < rounds; ++round) {
    std::vector<NodeCall> results(static_cast<size_t>(nodes), NodeCall(""));
    Meeting meeting(nodes);
    std::vector<std::thread> threads;
    for (int node = 1; node <= nodes; ++node) {
      NodeCall& result = results[static_cast<size_t>(node - 1)];
      result.name = "Player " + std::to_string((round * nodes + node) % pool + 1);
      const int64_t wager = 1 + (node * 7 + round * 3) % 50;
      threads.emplace_back([&, node, wager] {
        PlayNodeCall(install, node, kWednesday, wager, result, &meeting,
                     ProbeEnv({{"TALVO_PROBE_LOCK_WAITS", waits}}));
      });
    }
    for (std::thread& t : threads) t.join();
    for (const NodeCall& r : results) {
      ASSERT_EQ(r.failure, "") << r.name << " in round " << round;
      lastCash[r.name] = r.endCash;
      best = std::max(best, r.endCash);
      together.push_back(r.closingMs);
      ++calls;
    }
  }

  // Every player once, with the cash their last call ended with.
  std::map<std::string, int> seen;
  for (const Record43& r : PlayerRecords(install.Read("poker.dat"))) {
    if (fillers > 0 && r.name.rfind(kFiller, 0) == 0) continue;
    EXPECT_EQ(++seen[r.name], 1) << "a second record of " << r.name;
    ASSERT_TRUE(lastCash.count(r.name)) << r.name;
    EXPECT_EQ(r.cash, lastCash[r.name]) << r.name;
  }
  EXPECT_EQ(seen.size(), lastCash.size());

  // The top ten: sorted, each entry the player's last cash; with ten names
  // or fewer every player is there.
  const auto entries = TopTenEntries(install.Read("TopTen.dat"));
  ASSERT_EQ(entries.size(), 10u);
  std::map<std::string, int> listed;
  for (size_t k = 0; k < entries.size(); ++k) {
    const auto& [name, amount] = entries[k];
    if (k > 0) {
      EXPECT_GE(entries[k - 1].second, amount) << "entry " << k + 1;
    }
    if (amount == 0) continue;
    EXPECT_EQ(++listed[name], 1) << name << " twice";
    ASSERT_TRUE(lastCash.count(name)) << name;
    EXPECT_EQ(amount, lastCash[name]) << name;
  }
  if (lastCash.size() <= 10) {
    EXPECT_EQ(listed.size(), lastCash.size());
  }

  // The high score: the best end of any call.
  const std::string high = install.Read("Hscore.dat");
  EXPECT_NE(high.find(ScoreText(best)), std::string::npos) << high;

  std::sort(together.begin(), together.end());
  double longestWaitMs = 0;
  // A wait that sleeps through gives up the processor once.
  long mostWakeUps = 0;
  std::ifstream waitFile(waits);
  for (double us = 0, switches = 0; waitFile >> us >> switches;) {
    longestWaitMs = std::max(longestWaitMs, us / 1000.0);
    mostWakeUps = std::max(mostWakeUps, static_cast<long>(switches) - 1);
  }
  std::cout << "[ figures  ] " << calls << " calls on " << nodes << " nodes";
  if (fillers > 0) std::cout << " (" << fillers + 1 + static_cast<int>(lastCash.size()) << " records)";
  std::cout << "; the end of a call alone " << alone.closingMs << " ms, " << nodes
            << " ending together: shortest " << together.front() << " ms, median "
            << together[together.size() / 2] << " ms, longest " << together.back()
            << " ms; longest wait for the lock " << longestWaitMs
            << " ms; most wake-ups while waiting " << mostWakeUps << "\n";
}

// One new name signing on at two nodes at once gets one record.
TEST(Nodes, OneNewNameAtTwoNodesAtOnceHasOneRecord) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  UseNodeSettings(install);
  std::vector<NodeCall> results = {NodeCall("Twin Caller"), NodeCall("Twin Caller")};
  Meeting meeting(2);
  std::thread a([&] { PlayNodeCall(install, 1, kWednesday, 10, results[0], &meeting); });
  std::thread b([&] { PlayNodeCall(install, 2, kWednesday, 20, results[1], &meeting); });
  a.join();
  b.join();
  for (const NodeCall& r : results) ASSERT_EQ(r.failure, "");
  const std::vector<Record43> records = PlayerRecords(install.Read("poker.dat"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, "Twin Caller");
  // The one that saved last holds the record.
  EXPECT_TRUE(records[0].cash == results[0].endCash || records[0].cash == results[1].endCash);
}

// Whether the process has stopped itself (state T in /proc).
bool Stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const size_t end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'T';
}

// A node killed while it holds the lock never holds up the next one: the
// kernel gives the lock back with the process.
TEST(Nodes, ANodeKilledHoldingTheLockDoesNotHoldUpTheNext) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  UseNodeSettings(install);
  {
    Call killed(install, kWednesday,
                {install.Node(1, "Killed Caller"), ProbeEnv({{"TALVO_PROBE_STOP_AT_LOCK", "1"}})});
    const Clock::time_point deadline = Clock::now() + harness::kTimeout;
    while (!Stopped(killed.Door().Pid()) && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(Stopped(killed.Door().Pid())) << "the door never took the lock";
    killed.Door().Signal(SIGKILL);
    EXPECT_EQ(killed.Exit(), 128 + SIGKILL);
  }
  NodeCall next("Next Caller");
  const Clock::time_point start = Clock::now();
  PlayNodeCall(install, 2, kWednesday, 10, next, nullptr);
  ASSERT_EQ(next.failure, "");  // standard error empty: no wait ran out
  // Well inside the time a held lock would have cost (several waits of
  // five seconds each).
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 5.0);
  const std::vector<Record43> records = PlayerRecords(install.Read("poker.dat"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, "Next Caller");
}

// Takes the door directory's lock as another node holds it: the descriptor
// that holds it, or -1.
int HoldTheLock(const Install& install) {
  const int fd = open(install.dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A node that cannot get the lock says so and writes nothing; it goes on
// with the files as they are.
TEST(Nodes, ANodeThatCannotGetTheLockWritesNothing) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  UseNodeSettings(install);
  const int held = HoldTheLock(install);
  ASSERT_GE(held, 0);
  Call call(install, kWednesday, {install.Node(1, "Patient Caller"), {}});
  ASSERT_TRUE(call.Door().WaitForErrorOutput("another node kept the game's files locked"));
  ASSERT_TRUE(call.WaitFor("the welcome screen", WelcomeShown));
  // Sign-on read the files as they were and made nothing.
  EXPECT_FALSE(install.Has("poker.dat"));
  EXPECT_FALSE(install.Has("reset.dat"));
  close(held);
  call.HangUp();
  EXPECT_EQ(call.Exit(), 0);
}

// The system call a process is blocked in (its number in
// /proc/PID/syscall), or -1.
long BlockedIn(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return in >> number ? number : -1;
}

// The system call the process is blocked in, once it is `call` or three
// seconds have gone by.
long BlockedInOnceIn(pid_t pid, long call) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
  while (BlockedIn(pid) != call && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return BlockedIn(pid);
}

// How often the process has given up the processor of its own accord.
long VoluntarySwitches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
  return -1;
}

// A node waiting for another to give the lock back sleeps in the kernel
// until it does: not one wake-up while it waits, and it goes on at once
// when the lock is free.
TEST(Nodes, ANodeWaitingForTheLockSleepsUntilItIsFree) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  UseNodeSettings(install);
  const int held = HoldTheLock(install);
  ASSERT_GE(held, 0);
  Call call(install, kWednesday, {install.Node(1, "Patient Caller"), {}});
  const pid_t door = call.Door().Pid();
  ASSERT_EQ(BlockedInOnceIn(door, SYS_flock), SYS_flock) << "the door never waited for the lock";
  const long before = VoluntarySwitches(door);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const long after = VoluntarySwitches(door);
  EXPECT_EQ(BlockedIn(door), SYS_flock);
  EXPECT_EQ(after - before, 0) << "wake-ups while waiting for the lock";
  close(held);
  ASSERT_TRUE(call.WaitFor("the welcome screen", WelcomeShown));
  EXPECT_TRUE(install.Has("poker.dat"));
  call.HangUp();
  EXPECT_EQ(call.Exit(), 0);
  EXPECT_EQ(call.Errors(), "");
}

// Nodes that wait for the lock together wait in line: the first for the
// lock, each of the others for the one ahead of it. None of them is woken
// while the lock stays held, and each wait ends with the one wake-up of its
// turn.
TEST(Nodes, NodesWaitingTogetherAreEachWokenOnceInTurn) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  UseNodeSettings(install);
  const std::string waits = install.dir.File("lock-waits.txt");
  const int held = HoldTheLock(install);
  ASSERT_GE(held, 0);
  std::vector<std::unique_ptr<Call>> calls;
  for (int node = 1; node <= 4; ++node) {
    calls.push_back(std::make_unique<Call>(
        install, kWednesday,
        CallStart{install.Node(node, "Caller " + std::to_string(node)),
                  ProbeEnv({{"TALVO_PROBE_LOCK_WAITS", waits}})}));
    // In turn: the first waits for the lock itself, the others in line.
    const long waitsIn = node == 1 ? SYS_flock : SYS_fcntl;
    ASSERT_EQ(BlockedInOnceIn(calls.back()->Door().Pid(), waitsIn), waitsIn)
        << "node " << node << " never waited";
  }
  std::vector<long> before;
  for (const auto& call : calls) before.push_back(VoluntarySwitches(call->Door().Pid()));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (size_t k = 0; k < calls.size(); ++k)
    EXPECT_EQ(VoluntarySwitches(calls[k]->Door().Pid()) - before[k], 0)
        << "node " << k + 1 << " woken while the lock was held";
  close(held);
  for (const auto& call : calls) ASSERT_TRUE(call->WaitFor("the welcome screen", WelcomeShown));
  // Every wait of the sign-ons (for the test's lock and for each other):
  // asleep once at most.
  std::ifstream waitFile(waits);
  int recorded = 0;
  for (double us = 0, switches = 0; waitFile >> us >> switches; ++recorded)
    EXPECT_LE(switches, 1) << "a wait of " << us << " us woken " << switches << " times";
  EXPECT_GE(recorded, 4);
  EXPECT_TRUE(install.Has("queue.lock"));
  for (const auto& call : calls) {
    call->HangUp();
    EXPECT_EQ(call->Exit(), 0);
  }
}

// A pipe where the line's file would be is no line: a waiting door waits
// for the lock itself and writes nothing into the pipe (whose writes would
// block once it is full).
TEST(Nodes, APipeNamedAsTheLineIsPassedBy) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  UseNodeSettings(install);
  const std::string line = install.dir.File("queue.lock");
  ASSERT_EQ(mkfifo(line.c_str(), 0600), 0);
  const int reader = open(line.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int held = HoldTheLock(install);
  ASSERT_GE(held, 0);
  Call call(install, kWednesday, {install.Node(1, "Patient Caller"), {}});
  EXPECT_EQ(BlockedInOnceIn(call.Door().Pid(), SYS_flock), SYS_flock)
      << "the door did not wait for the lock itself";
  close(held);
  ASSERT_TRUE(call.WaitFor("the welcome screen", WelcomeShown));
  char byte = 0;
  EXPECT_LE(read(reader, &byte, 1), 0) << "the door wrote into the pipe";
  close(reader);
  call.HangUp();
  EXPECT_EQ(call.Exit(), 0);
}

// A call that signed on in the old week and ends after another node has
// started the new one keeps nothing of the old week: its player is as the
// reset left them and stays out of the new week's top ten; the other
// node's own call is saved as usual.
TEST(Nodes, ACallStraddlingAnotherNodesWeeklyResetKeepsNothingOfTheOldWeek) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  UseNodeSettings(install);
  // Sunday night before Monday 12 January 2026.
  install.Write("reset.dat", "01/05/26");
  install.Write("poker.dat", kSentinel + RecordBytes({"Old Week", "01/11/26", 5000, 9, 0}));
  Call sunday(install, "2026-01-11 23:58:00", {install.Node(1, "Old Week"), {}});
  STEP(sunday, "the welcome screen", WelcomeShown, "\r");
  STEP(sunday, "yesterday's top hand", YesterdayShown, "\r");
  STEP(sunday, "the wager prompt", WagerPromptShown, "Q");
  ASSERT_TRUE(sunday.WaitFor("the round box", RoundBoxShown));

  NodeCall monday("New Week");
  PlayNodeCall(install, 2, "2026-01-12 00:02:00", 10, monday, nullptr);
  ASSERT_EQ(monday.failure, "");

  sunday.Keys("N");
  STEP(sunday, "the high score", HighScoreShown, "N");
  ASSERT_TRUE(sunday.WaitFor("the goodbye", GoodbyeShown));
  EXPECT_EQ(sunday.Exit(), 0);

  EXPECT_EQ(install.Read("reset.dat"), "01/12/26");
  EXPECT_EQ(install.Read("poker.dat"),
            RecordBytes({"KOV", "01/12/26", 1000, 30000, 0}) +
                RecordBytes({"Old Week", "01/12/26", 1000, 30000, 0}) +
                RecordBytes({"New Week", "01/12/26", monday.endCash, 29999, 0}));
  const auto entries = TopTenEntries(install.Read("TopTen.dat"));
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0], std::make_pair(std::string("New Week"), monday.endCash));
  for (const auto& [name, amount] : entries) EXPECT_NE(name, "Old Week");
}

// A call signed on and played for one turn with the wager, left at the
// round box (its end to come); the cash it has then.
int64_t PlayToTheRoundBox(Call& call, int64_t wager) {
  int64_t cash = 0;
  [&] {
    STEP(call, "the welcome screen", WelcomeShown, "\r");
    STEP(call, "yesterday's top hand", YesterdayShown, "\r");
    STEP(call, "the wager prompt", WagerPromptShown, std::to_string(wager) + "\r");
    STEP(call, "the deal", DealShown, "D");
    STEP(call, "the result", ResultShown, "\r");
    ASSERT_TRUE(call.WaitFor("the next wager prompt", WagerPromptShown));
    const std::optional<int64_t> shown = CashShown(call.Shown());
    ASSERT_TRUE(shown.has_value()) << call.Shown().Dump();
    cash = *shown;
    call.Keys("Q");
    ASSERT_TRUE(call.WaitFor("the round box", RoundBoxShown));
  }();
  return cash;
}

// The end of a call left at the round box: no more rounds, no top ten
// (the high score is shown when there is one).
void EndAtTheRoundBox(Call& call) {
  call.Keys("N");
  ASSERT_TRUE(call.WaitFor("the high score or the goodbye",
                           [](const Screen& s) { return HighScoreShown(s) || GoodbyeShown(s); }));
  if (HighScoreShown(call.Shown())) call.Keys("N");
  ASSERT_TRUE(call.WaitFor("the goodbye", GoodbyeShown));
  EXPECT_EQ(call.Exit(), 0) << call.Errors();
}

std::vector<std::string> PendingFiles(const Install& install) {
  std::vector<std::string> pending;
  for (const std::string& name : install.Files())
    if (name.rfind("pending-", 0) == 0) pending.push_back(name);
  return pending;
}

// A node stopped while it holds the lock (a hung disk, SIGSTOP) costs the
// other nodes one wait each, and no result: each keeps its caller's result
// as a pending update, and the next node to take the lock applies them in
// the order they were made, before its own caller signs on, and logs it.
TEST(Nodes, ANodeStoppedHoldingTheLockLosesNoResult) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  UseNodeSettings(install);
  Call ann(install, kWednesday, {install.Node(2, "Waiting Ann"), {}});
  Call bob(install, kWednesday, {install.Node(3, "Waiting Bob"), {}});
  const int64_t annCash = PlayToTheRoundBox(ann, 10);
  const int64_t bobCash = PlayToTheRoundBox(bob, 20);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  const std::string signedOn = install.Read("poker.dat");

  Call stuck(install, kWednesday,
             {install.Node(1, "Stuck Caller"), ProbeEnv({{"TALVO_PROBE_STOP_AT_LOCK", "1"}})});
  const Clock::time_point deadline = Clock::now() + harness::kTimeout;
  while (!Stopped(stuck.Door().Pid()) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(Stopped(stuck.Door().Pid())) << "the door never took the lock";

  for (Call* call : {&ann, &bob}) {
    EndAtTheRoundBox(*call);
    // The high score is shown as the call will leave it.
    EXPECT_NE(call->Bytes().find("Alltime High Score By"), std::string::npos);
    const std::string errors = call->Errors();
    EXPECT_NE(errors.find("another node kept the game's files locked"), std::string::npos) << errors;
    EXPECT_NE(errors.find(" is kept in pending-"), std::string::npos) << errors;
  }
  // Nothing was written but the pending updates.
  EXPECT_EQ(install.Read("poker.dat"), signedOn);
  ASSERT_EQ(PendingFiles(install).size(), 2u);

  stuck.Door().Signal(SIGKILL);
  EXPECT_EQ(stuck.Exit(), 128 + SIGKILL);

  const std::string log = install.dir.File("door.log");
  CallStart start(install.Node(4, "Next Caller"));
  start.shellFirst = "set -- \"$@\" --log=" + log;
  Call next(install, kWednesday, start);
  PlayShortCall(next, {});
  EXPECT_EQ(next.Errors(), "");
  EXPECT_EQ(PendingFiles(install), std::vector<std::string>{});

  std::map<std::string, int64_t> cash;
  for (const Record43& r : PlayerRecords(install.Read("poker.dat"))) cash[r.name] = r.cash;
  EXPECT_EQ(cash, (std::map<std::string, int64_t>{
                      {"Waiting Ann", annCash}, {"Waiting Bob", bobCash}, {"Next Caller", 1000}}));
  std::map<std::string, int64_t> listed;
  for (const auto& [name, amount] : TopTenEntries(install.Read("TopTen.dat")))
    if (amount != 0) listed[name] = amount;
  EXPECT_EQ(listed, (std::map<std::string, int64_t>{
                        {"Waiting Ann", annCash}, {"Waiting Bob", bobCash}, {"Next Caller", 1000}}));

  // The log names each update applied, Ann's (made first) first.
  const std::string logged = install.Read("door.log");
  const size_t first = logged.find("pending result of Waiting Ann");
  const size_t second = logged.find("pending result of Waiting Bob");
  ASSERT_NE(first, std::string::npos) << logged;
  ASSERT_NE(second, std::string::npos) << logged;
  EXPECT_LT(first, second) << logged;
  EXPECT_LT(second, logged.find("end,")) << logged;
}

// pokerutil's new start while callers play: a call that signed on before it
// saves nothing of the old season when it ends, neither before anybody
// has signed on since (no file comes back) nor after (the files of the new
// season keep only its own calls).
TEST(Nodes, ANewStartWhileNodesPlayKeepsNothingOfTheOldSeason) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  UseNodeSettings(install);
  install.Write("reset.dat", "01-05-26");
  install.Write("poker.dat", kSentinel + RecordBytes({"Old Timer", "01/06/26", 5000, 9, 0}));
  install.Write("Hscore.dat", "Old Timer\r\n01/06/26\r\n" + ScoreText(5000) + "\r\n");
  Call first(install, kWednesday, {install.Node(1, "Straddler One"), {}});
  Call second(install, kWednesday, {install.Node(2, "Straddler Two"), {}});
  PlayToTheRoundBox(first, 10);
  PlayToTheRoundBox(second, 10);
  ASSERT_FALSE(testing::Test::HasFatalFailure());

  harness::Options options;
  options.program = POKERUTIL_PATH;
  options.workdir = install.dir.Path();
  options.stdio = harness::Stdio::kLinePipes;
  harness::Process util(options);
  util.SendLine("1\nY\n4\n");
  ASSERT_EQ(util.WaitExit(), 0) << util.ErrorOutput();
  ASSERT_FALSE(install.Has("poker.dat"));

  EndAtTheRoundBox(first);
  for (const char* name : {"poker.dat", "TopTen.dat", "Hscore.dat", "reset.dat"})
    EXPECT_FALSE(install.Has(name)) << name << " came back:\n" << install.Read(name);

  NodeCall fresh("New Season");
  PlayNodeCall(install, 3, kWednesday, 10, fresh, nullptr);
  ASSERT_EQ(fresh.failure, "");
  EndAtTheRoundBox(second);

  EXPECT_EQ(install.Read("poker.dat"),
            kSentinel + RecordBytes({"New Season", "01/07/26", fresh.endCash, 29999, 0}));
  for (const auto& [name, amount] : TopTenEntries(install.Read("TopTen.dat"))) {
    if (amount != 0) {
      EXPECT_EQ(name, "New Season");
    }
  }
  EXPECT_EQ(install.Read("Hscore.dat").rfind("New Season\r\n", 0), 0u) << install.Read("Hscore.dat");
}

}  // namespace
