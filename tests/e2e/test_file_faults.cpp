// File faults and kills in a call's end. A preloaded shim makes the Nth
// file operation of the closing sequence fail (an I/O error, or a write
// that stops half-way on a full disk), or kills the door right after it,
// for every N up to the last operation. Afterwards each data file is its old
// version or its new one byte for byte, no temporary file is left, the exit
// code is the one the failure maps to, and the next call works.
#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/probe.h"
#include "tests/e2e/run_program.h"
#include "tests/e2e/whole_call.h"

namespace {

using namespace e2e;

const std::string kWednesday = "2026-01-07 12:00:00";
// The node's files for pokerutil --who and --watch, which no data file is.
const std::set<std::string> kNodeFiles = {"node1.status", "node1.screen"};
// The line of those waiting for the lock, which only orders the waits: a
// door that cannot open it takes the lock without it.
const std::string kLockLine = "queue.lock";

// The door directory as the call's end finds it: a returning player with
// $5,000, last week's top ten, a high score the call beats and bulletins of
// before, so that the closing sequence writes every one of them.
void PrepareDoorDirectory(const Install& install) {
  install.Write("Sysop.cfg", "30000\r\n3\r\n" + install.AnsiBulletin() + "\r\n" +
                                 install.MonoBulletin() + "\r\n9\r\n2\r\n");
  install.Write("reset.dat", "01-05-26");
  install.Write("poker.dat", kSentinel + RecordBytes({"Old Timer", "01/05/26", 700, 3, 0}) +
                                 RecordBytes({kPlayer, "01/06/26", 5000, 3, 0}));
  std::string topTen = "Old Timer\r\n" + ScoreText(700) + "\r\n";
  for (int k = 1; k < 10; ++k) topTen += " \r\n" + ScoreText(0) + "\r\n";
  install.Write("TopTen.dat", topTen);
  install.Write("Hscore.dat", "Someone\r\n01/01/26\r\n" + ScoreText(2000) + "\r\n");
  install.Write("poker.ans", "the ANSI bulletin of before\r\n");
  install.Write("poker.asc", "the plain bulletin of before\r\n");
}

const char* const kDataFiles[] = {"poker.dat", "TopTen.dat", "Hscore.dat", "reset.dat",
                                  "poker.ans", "poker.asc"};

using Files = std::map<std::string, std::string>;

Files DataFiles(const Install& install) {
  Files files;
  for (const char* name : kDataFiles)
    files[name] = install.Has(name) ? install.Read(name) : "<missing>";
  return files;
}

// How the shim treats the call's end.
struct Fault {
  long at = 0;         // 0: nothing fails, the operations are only logged
  int error = EIO;
  bool half = false;
  long shortBytes = -1;  // a write cut short at that many bytes, then none
  bool kill = false;
  bool noTmpfile = false;
};

struct CallOutcome {
  std::optional<int> exitCode;
  std::string errors;
  // The counted operations, one line each: "N name kind what".
  std::vector<std::string> operations;
};

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// A call that signs on, quits at the first wager and says no at the round
// box; the shim counts from that answer on, so that what it counts is the
// closing sequence.
CallOutcome EndACall(const Install& install, const Fault& fault) {
  TempDir scratch;
  const std::string arm = scratch.File("arm");
  const std::string log = scratch.File("operations");
  CallStart start;
  start.env = {{"LD_PRELOAD", FAULT_SHIM_PATH},
               {"ASAN_OPTIONS", "verify_asan_link_order=0"},
               {"TALVO_FAULT_ARM", arm},
               {"TALVO_FAULT_LOG", log},
               {"TALVO_FAULT_AT", std::to_string(fault.at)},
               {"TALVO_FAULT_ERRNO", std::to_string(fault.error)}};
  if (fault.half) start.env.emplace_back("TALVO_FAULT_HALF", "1");
  if (fault.shortBytes >= 0)
    start.env.emplace_back("TALVO_FAULT_SHORT", std::to_string(fault.shortBytes));
  if (fault.kill) start.env.emplace_back("TALVO_FAULT_KILL", "1");
  if (fault.noTmpfile) start.env.emplace_back("TALVO_FAULT_NO_TMPFILE", "1");
  Call call(install, kWednesday, start);
  CallOutcome outcome;
  auto finish = [&] {
    outcome.exitCode = call.Exit();
    outcome.errors = call.Errors();
    outcome.operations = Lines(log);
    return outcome;
  };
  if (!call.WaitFor("the welcome screen", WelcomeShown)) return finish();
  call.Keys("\r");
  if (!call.WaitFor("yesterday's top hand", YesterdayShown)) return finish();
  call.Keys("\r");
  if (!call.WaitFor("the wager prompt", WagerPromptShown)) return finish();
  call.Keys("Q");
  if (!call.WaitFor("the round box", RoundBoxShown)) return finish();
  std::ofstream(arm) << "armed";
  call.Keys("N");
  // The high score comes between the saves and the bulletins, unless a
  // fault ended the call before.
  const auto deadline = std::chrono::steady_clock::now() + harness::kTimeout;
  while (call.Door().Running() && !HighScoreShown(call.Shown()) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (call.Door().Running()) call.Keys("N");
  return finish();
}

// The code the door ends with when operation `line` fails: a read's error,
// a write's, or (the directory's lock cannot be taken) a reported call
// without the lock that goes on.
bool ExitCodeFits(const std::string& line, const CallOutcome& outcome) {
  std::istringstream fields(line);
  long n = 0;
  std::string name, kind, what;
  fields >> n >> name >> kind >> what;
  // A node file that cannot be removed: the call ends as it would, the
  // file left as a stale one; so it does without the line of waiters.
  if (kNodeFiles.count(what) != 0 || what == kLockLine) return outcome.exitCode == 0;
  if (kind == "r") return outcome.exitCode == 100;
  if (kind == "d" && outcome.exitCode == 0)
    return outcome.errors.find("cannot be locked here") != std::string::npos;
  return outcome.exitCode == 101;
}

// The journal of a record of poker.dat written in place, which a write
// that failed half-way leaves for the next lock to finish.
const char* const kJournal = "poker.dat.journal";

// What a program that takes the lock and changes nothing makes of the files
// (the journal finished): pokerutil listing the players.
void TakeTheLock(const Install& install) {
  const e2e::Outcome listed = e2e::RunProgram(POKERUTIL_PATH, {"--players=csv"}, install.dir.Path());
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_FALSE(install.Has(kJournal)) << listed.err;
}

// Names in the door directory after a call: the data files, the sysop's
// files, and nothing else (no temporary file, nothing set aside).
std::set<std::string> Unexpected(const Install& install) {
  const std::set<std::string> expected = {"poker.dat", "TopTen.dat", "Hscore.dat", "reset.dat",
                                          "poker.ans", "poker.asc",  "Sysop.cfg",  "Poker.cfg",
                                          "DOOR.SYS",  "ptable.dat", "wpoker.dat", "1.dat",
                                          "2.dat",     "3.dat",      "4.dat",      "5.dat",
                                          "6.dat",     "7.dat"};
  std::set<std::string> unexpected;
  for (const std::string& name : install.Files())
    if (expected.count(name) == 0) unexpected.insert(name);
  return unexpected;
}

// The files of a call's end without a fault, and how many operations it
// counts.
struct Reference {
  Files before, after;
  long operations = 0;
};

Reference Measure(const Fault& mode) {
  Reference reference;
  Install install;
  PrepareDoorDirectory(install);
  reference.before = DataFiles(install);
  Fault plain = mode;
  plain.at = 0;
  plain.kill = false;
  const CallOutcome outcome = EndACall(install, plain);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  reference.after = DataFiles(install);
  reference.operations = static_cast<long>(outcome.operations.size());
  return reference;
}

// Every data file is its old version or its new one.
void ExpectOldOrNew(const Reference& reference, const Files& now, const std::string& what) {
  for (const auto& [name, bytes] : now)
    EXPECT_TRUE(bytes == reference.before.at(name) || bytes == reference.after.at(name))
        << what << ": " << name << " is torn:\n"
        << bytes;
}

// The call's end with the fault at operation n, and what it leaves.
void CheckOneOperation(const Reference& reference, const Fault& mode, long n) {
  Install install;
  PrepareDoorDirectory(install);
  Fault fault = mode;
  fault.at = n;
  const CallOutcome outcome = EndACall(install, fault);
  const bool counted = n <= static_cast<long>(outcome.operations.size());
  const std::string what =
      "operation " + std::to_string(n) + " of " + std::to_string(reference.operations) +
      (counted ? " (" + outcome.operations[static_cast<size_t>(n - 1)] + ")" : std::string());
  SCOPED_TRACE(what);
  ASSERT_TRUE(counted) << outcome.errors;
  if (mode.kill) {
    EXPECT_EQ(outcome.exitCode, 128 + SIGKILL);
  } else {
    EXPECT_TRUE(ExitCodeFits(outcome.operations[static_cast<size_t>(n - 1)], outcome))
        << "exit code " << outcome.exitCode.value_or(-1) << "\n"
        << outcome.errors;
  }
  // A journal left behind is finished by whoever takes the lock next: the
  // files are judged as they are then.
  if (install.Has(kJournal)) {
    if (!mode.kill) {
      EXPECT_EQ(Unexpected(install), std::set<std::string>{kJournal});
    }
    TakeTheLock(install);
  }
  ExpectOldOrNew(reference, DataFiles(install), what);
  if (!mode.kill) {
    std::set<std::string> left;
    for (const std::string& name : kNodeFiles)
      if (outcome.operations[static_cast<size_t>(n - 1)].ends_with(" " + name)) left.insert(name);
    EXPECT_EQ(Unexpected(install), left);
  }

  // The next call goes through, and clears what a killed one left.
  Call next(install, kWednesday);
  PlayShortCall(next, {});
  EXPECT_EQ(Unexpected(install), std::set<std::string>{}) << next.Errors();
}

// Runs the call's end once for every operation of it, with the fault
// there, a few calls at a time.
void SweepTheCallsEnd(const Fault& mode) {
  const Reference reference = Measure(mode);
  ASSERT_GT(reference.operations, 10);
  std::printf("the call's end counts %ld file operations\n", reference.operations);
  // The call's end does write every data file it may write.
  for (const char* name : {"poker.dat", "TopTen.dat", "Hscore.dat", "poker.ans", "poker.asc"})
    EXPECT_NE(reference.before.at(name), reference.after.at(name)) << name;
  std::atomic<long> next{1};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      for (long n; (n = next++) <= reference.operations;) {
        CheckOneOperation(reference, mode, n);
        if (::testing::Test::HasFailure()) return;
      }
    });
  for (std::thread& worker : workers) worker.join();
}

TEST(FileFaults, AnIoErrorAtEachOperationOfTheCallsEnd) {
  SKIP_WITHOUT_FAKETIME();
  SweepTheCallsEnd({.error = EIO});
}

TEST(FileFaults, AFullDiskAtEachOperationOfTheCallsEnd) {
  SKIP_WITHOUT_FAKETIME();
  SweepTheCallsEnd({.error = ENOSPC, .half = true});
}

TEST(FileFaults, AKillAfterEachOperationOfTheCallsEnd) {
  SKIP_WITHOUT_FAKETIME();
  SweepTheCallsEnd({.kill = true});
}

// Where the file system makes no unnamed file, the named temporary files a
// kill leaves go with the next call.
TEST(FileFaults, AKillAfterEachOperationWithoutUnnamedFiles) {
  SKIP_WITHOUT_FAKETIME();
  SweepTheCallsEnd({.kill = true, .noTmpfile = true});
}

// The caller's record written in place stops after K of its 43 bytes and
// every later write fails (a disk that gives out): the call ends with a
// write error, and the next program to take the lock finishes the record
// from its journal, whatever K was.
TEST(FileFaults, ARecordWriteCutShortAtEachByteIsFinishedByTheNextLock) {
  SKIP_WITHOUT_FAKETIME();
  const Reference reference = Measure({});
  // The record's write in place is the closing sequence's first pwrite.
  Install probe;
  PrepareDoorDirectory(probe);
  const CallOutcome logged = EndACall(probe, {});
  long at = 0;
  for (const std::string& line : logged.operations)
    if (line.find(" pwrite ") != std::string::npos) {
      at = std::stol(line);
      break;
    }
  ASSERT_GT(at, 0);
  std::atomic<long> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      for (long bytes; (bytes = next++) < 43;) {
        SCOPED_TRACE("the record cut short after " + std::to_string(bytes) + " bytes");
        Install install;
        PrepareDoorDirectory(install);
        const CallOutcome outcome = EndACall(install, {.at = at, .shortBytes = bytes});
        EXPECT_EQ(outcome.exitCode, 101) << outcome.errors;
        // The rest of the call's end is not done.
        EXPECT_EQ(install.Read("TopTen.dat"), reference.before.at("TopTen.dat"));
        TakeTheLock(install);
        EXPECT_EQ(harness::Printable(install.Read("poker.dat")),
                  harness::Printable(reference.after.at("poker.dat")));
        EXPECT_EQ(Unexpected(install), std::set<std::string>{});
      }
    });
  for (std::thread& worker : workers) worker.join();
}

// Kills at random operations of the closing sequence, the unnamed files
// there or not: the files torn, the temporary files the next call still
// finds, and those it cleared. TALVO_KILL_RUNS sets the number of kills
// (scripts/kill_test.sh runs 300), TALVO_KILL_SEED the random choice.
TEST(FileFaults, RandomKillsInTheClosingSequenceTearNothingAndLeaveNothing) {
  SKIP_WITHOUT_FAKETIME();
  auto setting = [](const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atol(value) : fallback;
  };
  const long runs = setting("TALVO_KILL_RUNS", 12);
  std::mt19937 random(static_cast<unsigned>(setting("TALVO_KILL_SEED", 1)));
  const Reference withTmpfile = Measure({});
  const Reference withoutTmpfile = Measure({.noTmpfile = true});
  struct Plan {
    long at;
    bool noTmpfile;
  };
  std::vector<Plan> plans;
  for (long k = 0; k < runs; ++k) {
    const bool noTmpfile = random() % 2 == 1;
    const long operations = (noTmpfile ? withoutTmpfile : withTmpfile).operations;
    plans.push_back({1 + static_cast<long>(random() % static_cast<unsigned long>(operations)),
                     noTmpfile});
  }
  std::mutex mutex;
  long torn = 0, leftBehind = 0, cleared = 0, killed = 0;
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      for (size_t k; (k = next++) < plans.size();) {
        const Plan plan = plans[k];
        const Reference& reference = plan.noTmpfile ? withoutTmpfile : withTmpfile;
        Install install;
        PrepareDoorDirectory(install);
        const CallOutcome outcome =
            EndACall(install, {.at = plan.at, .kill = true, .noTmpfile = plan.noTmpfile});
        long tornHere = 0;
        for (const auto& [name, bytes] : DataFiles(install))
          if (bytes != reference.before.at(name) && bytes != reference.after.at(name)) {
            ++tornHere;
            ADD_FAILURE() << name << " torn by a kill after operation " << plan.at;
          }
        const long beforeNext = static_cast<long>(Unexpected(install).size());
        Call call(install, kWednesday);
        PlayShortCall(call, {});
        const long afterNext = static_cast<long>(Unexpected(install).size());
        EXPECT_EQ(afterNext, 0) << "after a kill after operation " << plan.at;
        const std::lock_guard<std::mutex> hold(mutex);
        killed += outcome.exitCode == 128 + SIGKILL ? 1 : 0;
        torn += tornHere;
        leftBehind += afterNext;
        cleared += beforeNext - afterNext;
      }
    });
  for (std::thread& worker : workers) worker.join();
  std::printf("random kills: %ld of %ld runs; torn files: %ld; files left behind: %ld "
              "(temporary files a kill left and the next call cleared: %ld)\n",
              killed, runs, torn, leftBehind, cleared);
  EXPECT_EQ(killed, runs);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(leftBehind, 0);
}

}  // namespace
