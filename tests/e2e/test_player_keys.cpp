// A caller whose BBS gives a stable user key (BBSDEV.DRP) keeps their
// record when they change their name: at one node, at two nodes at once,
// and not when the new name is another player's; pokerutil's removal and
// new start take the keys with them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/probe.h"
#include "tests/e2e/whole_call.h"

namespace {

using namespace e2e;

const std::string kWednesday = "2026-01-07 12:00:00";
const std::string kKey = "550e8400-e29b-41d4-a716-446655440000";

std::string Bbsdev(const std::string& alias, const std::string& key) {
  const std::string lines[] = {"1.0", "stdio", "", alias, key, "80", "25", "Y", "N", "", "",
                               "IBM437", "en-US", "Synchronet 3.21", kBbs, "Sysop", "20", "1",
                               "N"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A node of its own whose caller BBSDEV.DRP describes.
std::string BbsdevNode(const Install& install, int node, const std::string& alias,
                       const std::string& key) {
  const std::string where = "node" + std::to_string(node);
  std::filesystem::create_directories(install.dir.File(where));
  install.Write(where + "/BBSDEV.DRP", Bbsdev(alias, key));
  install.Write(where + ".cfg",
                "BBSDEV\r\n" + install.dir.File(where) + "\r\n" + kBbs + "\r\nSysop\r\n0\r\n");
  return where + ".cfg";
}

std::string TopTen(const std::vector<std::pair<std::string, int64_t>>& entries) {
  std::string text;
  for (size_t i = 0; i < 10; ++i)
    text += i < entries.size() ? entries[i].first + "\r\n" + ScoreText(entries[i].second) + "\r\n"
                               : " \r\n" + ScoreText(0) + "\r\n";
  return text;
}

// The week of the 5th, and Deuce with $5,000, a play left today of two and
// a makeup day banked, first on the list.
void Season(const Install& install, const std::string& keys) {
  install.Write("reset.dat", "01-05-26");
  install.Write("poker.dat", kSentinel + RecordBytes({"Deuce", "01/07/26", 5000, 2, 1}) +
                                 RecordBytes({"Other Player", "01/07/26", 3000, 2, 0}));
  install.Write("TopTen.dat", TopTen({{"Deuce", 5000}, {"Other Player", 3000}}));
  install.Write("keys.dat", keys);
}

struct Found {
  std::string name;
  int64_t cash;
  int16_t playsLeft;
  uint16_t makeupDays;
};

std::vector<Found> Records(const std::string& bytes) {
  std::vector<Found> records;
  auto number = [&](size_t at, size_t count) {
    uint64_t value = 0;
    for (size_t i = count; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
  };
  for (size_t at = 43; at + 43 <= bytes.size(); at += 43)
    records.push_back({bytes.substr(at + 1, static_cast<uint8_t>(bytes[at])),
                       static_cast<int64_t>(number(at + 30, 8)),
                       static_cast<int16_t>(number(at + 38, 2)),
                       static_cast<uint16_t>(number(at + 41, 2))});
  return records;
}

// Signs on (the banked makeup day declined) and leaves at the first wager.
// Without quiet, standard error may say what the call finished of one
// before (a journal's record write).
void RenamedCall(const Install& install, const std::string& config, bool quiet = true) {
  Call call(install, kWednesday, CallStart(config));
  ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {"N", true}));
  if (quiet) {
    EXPECT_EQ(call.Errors(), "");
  }
}

// Deuce's one record after the renaming calls, under the new name, with
// its cash and the banked day (the makeup offer came and was declined); in
// the top ten and keys.dat by the new name.
void ExpectDeuceRenamed(const Install& install) {
  const std::vector<Found> records = Records(install.Read("poker.dat"));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "Deuce Bigalow");
  EXPECT_EQ(records[0].cash, 5000);
  EXPECT_EQ(records[0].makeupDays, 1);
  EXPECT_EQ(records[1].name, "Other Player");
  EXPECT_EQ(install.Read("TopTen.dat"), TopTen({{"Deuce Bigalow", 5000}, {"Other Player", 3000}}));
  EXPECT_EQ(install.Read("keys.dat"), kKey + "\tDeuce Bigalow\r\n");
}

TEST(PlayerKeys, ARenamedCallerKeepsTheirRecord) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  Season(install, kKey + "\tDeuce\r\n");
  {
    CallStart start(BbsdevNode(install, 1, "Deuce Bigalow", kKey));
    start.options = {"--log=" + install.dir.File("door.log")};
    Call call(install, kWednesday, start);
    ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {"N", true}));
    EXPECT_EQ(call.Errors(), "");
  }
  EXPECT_NE(install.Read("door.log").find(
                "the record of Deuce renamed Deuce Bigalow by the caller's user key"),
            std::string::npos)
      << install.Read("door.log");
  ASSERT_NO_FATAL_FAILURE(ExpectDeuceRenamed(install));
  EXPECT_EQ(Records(install.Read("poker.dat"))[0].playsLeft, 1);
}

TEST(PlayerKeys, ARenameAtTwoNodesAtOnceKeepsOneRecord) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  Season(install, kKey + "\tDeuce\r\n");
  const std::string one = BbsdevNode(install, 1, "Deuce Bigalow", kKey);
  const std::string two = BbsdevNode(install, 2, "Deuce Bigalow", kKey);
  std::thread a([&] { RenamedCall(install, one); });
  std::thread b([&] { RenamedCall(install, two); });
  a.join();
  b.join();
  ASSERT_NO_FATAL_FAILURE(ExpectDeuceRenamed(install));
}

TEST(PlayerKeys, ANewKeyIsKeptAndAnotherPlayersNameIsNotTaken) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  // The key is new to the door: the caller's record is found by name and
  // the key is kept for it.
  Season(install, "");
  RenamedCall(install, BbsdevNode(install, 1, "Deuce", kKey));
  EXPECT_EQ(install.Read("keys.dat"), kKey + "\tDeuce\r\n");

  // Now the caller signs on as Other Player, whose record is another's:
  // both records stay as they are, and the caller plays on their own.
  {
    Call call(install, kWednesday, CallStart(BbsdevNode(install, 1, "Other Player", kKey)));
    // The first call used a play: none is left for another round.
    ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {"N", false}));
    EXPECT_NE(call.Errors().find("Other Player is another player's name"), std::string::npos)
        << call.Errors();
  }
  const std::vector<Found> records = Records(install.Read("poker.dat"));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "Deuce");
  EXPECT_EQ(records[1].name, "Other Player");
  EXPECT_EQ(records[1].cash, 3000);
  EXPECT_EQ(install.Read("keys.dat"), kKey + "\tDeuce\r\n");
}

// Signs on with the door killed right after file operation n of its
// sign-on (no kill for 0), until the welcome screen; the operations it
// counted.
size_t SignOnKilledAt(const Install& install, const std::string& config, long n) {
  TempDir scratch;
  CallStart start(config);
  start.env = {{"LD_PRELOAD", FAULT_SHIM_PATH},
               {"ASAN_OPTIONS", "verify_asan_link_order=0"},
               {"TALVO_FAULT_LOG", scratch.File("operations")},
               {"TALVO_FAULT_AT", std::to_string(n)}};
  if (n > 0) start.env.emplace_back("TALVO_FAULT_KILL", "1");
  Call call(install, kWednesday, start);
  const bool welcomed = call.WaitFor("the welcome screen", WelcomeShown);
  if (n == 0) {
    EXPECT_TRUE(welcomed);
  }
  call.HangUp();
  call.Exit();
  std::ifstream log(scratch.File("operations"));
  size_t count = 0;
  for (std::string line; std::getline(log, line);) ++count;
  return count;
}

void KilledRenameLosesNothing(const std::function<std::string(const Install&)>& prepare, long n,
                              size_t operations);

// A kill at any file operation of a rename's sign-on loses nothing: the
// next call finds the one record, renamed, with its cash and its makeup
// day, the top ten's entry and the key under the new name.
TEST(PlayerKeys, AKillAtEachOperationOfARenameLosesNothing) {
  SKIP_WITHOUT_FAKETIME();
  auto prepare = [](const Install& install) {
    Season(install, kKey + "\tDeuce\r\n");
    return BbsdevNode(install, 1, "Deuce Bigalow", kKey);
  };
  size_t operations = 0;
  {
    Install install;
    operations = SignOnKilledAt(install, prepare(install), 0);
  }
  ASSERT_GT(operations, 5u);
  std::atomic<long> next{1};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      for (long n; (n = next++) <= static_cast<long>(operations);) {
        KilledRenameLosesNothing(prepare, n, operations);
        if (::testing::Test::HasFailure()) return;
      }
    });
  for (std::thread& worker : workers) worker.join();
}

void KilledRenameLosesNothing(const std::function<std::string(const Install&)>& prepare, long n,
                              size_t operations) {
  {
    SCOPED_TRACE("killed after operation " + std::to_string(n) + " of " + std::to_string(operations));
    Install install;
    const std::string config = prepare(install);
    SignOnKilledAt(install, config, n);
    RenamedCall(install, config, false);
    ASSERT_NO_FATAL_FAILURE(ExpectDeuceRenamed(install));
  }
}

TEST(PlayerKeys, AKeysFileOutOfFormIsSetAsideAndStartedAnew) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  Season(install, "a line without its tab\r\n");
  Call call(install, kWednesday, CallStart(BbsdevNode(install, 1, "Deuce", kKey)));
  ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {"N", true}));
  EXPECT_NE(call.Errors().find("keys.dat cannot be read; it is kept as keys.dat.bad"),
            std::string::npos)
      << call.Errors();
  EXPECT_EQ(install.Read("keys.dat.bad"), "a line without its tab\r\n");
  EXPECT_EQ(install.Read("keys.dat"), kKey + "\tDeuce\r\n");
  EXPECT_EQ(Records(install.Read("poker.dat"))[0].cash, 5000);
}

TEST(PlayerKeys, RemovingAPlayerAndANewStartTakeTheirKeys) {
  Install install;
  Season(install, kKey + "\tDeuce\r\nother-key\tOther Player\r\n");
  harness::Options options;
  options.program = POKERUTIL_PATH;
  options.args = {"--remove-player", "deuce"};
  options.stdio = harness::Stdio::kLinePipes;
  options.workdir = install.dir.Path();
  {
    harness::Process util(options);
    EXPECT_EQ(util.WaitExit(), 0) << util.ErrorOutput();
  }
  EXPECT_EQ(install.Read("keys.dat"), "other-key\tOther Player\r\n");
}

}  // namespace
