// The store's reading of a damaged player file: whole records only, and
// cash that no game reaches read as damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "records/call_end.h"
#include "records/money.h"
#include "records/player.h"
#include "records/store.h"
#include "support/data_dir.h"

namespace {

class PlayerFileReading : public DataDirTest {};

std::string Rec(const std::string& name, Money cash) {
  return EncodePlayerRecord({name, "03/06/95", cash, 3, 0, 0});
}

TEST_F(PlayerFileReading, CashBeyondAnyGameReadsAsTheWeeksCashAndATornTailIsLeftOut) {
  const std::string file = SentinelPlayerRecord() + Rec("Max", INT64_MAX) +
                           Rec("Min", INT64_MIN) + Rec("Rich", kMoneyLimit) +
                           Rec("Poor", -kMoneyLimit) + Rec("Over", kMoneyLimit + 1) +
                           std::string(20, '\x7f');
  Write("poker.dat", file);
  const std::string contents = store::ReadPlayerFile();
  ASSERT_EQ(contents.size(), 6 * kPlayerRecordSize);
  const Money expected[] = {0, kWeeklyCash, kWeeklyCash, kMoneyLimit, -kMoneyLimit, kWeeklyCash};
  for (size_t k = 0; k < 6; ++k)
    EXPECT_EQ(DecodePlayerRecord(contents.substr(k * kPlayerRecordSize, kPlayerRecordSize)).Cash,
              expected[k])
        << k;
  // Reading changes nothing in the file.
  EXPECT_EQ(Read("poker.dat"), file);
}

// A pending update's text gives back every field, whatever bytes a name
// holds; a text that is not whole (cut short, a field missing or out of
// range) is refused.
TEST(PendingUpdate, ItsTextGivesTheResultBackAndADamagedOneIsRefused) {
  CallResult result;
  result.SignOn.PlayerName = "Ann % = Caller\r\n\x1b";
  result.SignOn.Today = "01/07/26";
  result.SignOn.ResetMarker = "01-05-26";
  result.SignOn.ResetStamp = "1234:1767787200.5";
  result.SignOn.PreviousPlayDate = "01/06/26";
  result.SignOn.MakeupAvailable = 2;
  result.SignOn.MakeupTaken = true;
  result.Cash = -kMoneyLimit;
  result.PlaysLeft = -1;
  result.TopTenName = "ANN";
  result.Holder = "Ann %41";
  result.TopHandWeekday = 3;
  result.TopHand = {"Ann", 2500, {"1", "14", "", "40", "52"}};
  const std::string text = PendingUpdateText(result);
  CallResult back;
  ASSERT_TRUE(ParsePendingUpdate(text, back));
  EXPECT_EQ(PendingUpdateText(back), text);
  EXPECT_EQ(back.SignOn.PlayerName, result.SignOn.PlayerName);
  EXPECT_EQ(back.Holder, "Ann %41");
  EXPECT_EQ(back.Cash, -kMoneyLimit);
  EXPECT_EQ(back.TopHand.Cards, result.TopHand.Cards);
  EXPECT_TRUE(back.SignOn.MakeupTaken);

  for (size_t length = 0; length < text.size(); ++length)
    EXPECT_FALSE(ParsePendingUpdate(text.substr(0, length), back)) << length;
  const std::pair<std::string, std::string> damaged[] = {
      {"cash=" + std::to_string(-kMoneyLimit), "cash=" + std::to_string(kMoneyLimit + 1)},
      {"handDay=3", "handDay=8"},
      {"makeupTaken=1", "makeupTaken=yes"},
      {"playsLeft=-1", "playsLeft=40000"},
      {"player=Ann %25", "player=Ann %2"},
      {"holder=Ann %2541\r\n", ""},
  };
  for (const auto& [from, to] : damaged) {
    std::string bad = text;
    const size_t at = bad.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bad.replace(at, from.size(), to);
    EXPECT_FALSE(ParsePendingUpdate(bad, back)) << to;
  }
}

// Sign-on's one pass finds every record of the name, wherever it lies
// among the blocks it reads the file in, each with its cash checked as
// ReadPlayerFile checks it; the file is not changed.
TEST_F(PlayerFileReading, TheCallersRecordsAreFoundInOnePassWithTheirCashChecked) {
  const size_t perBlock = platform::kRecordBlockBytes / kPlayerRecordSize;
  const std::vector<size_t> janeAt = {perBlock - 1, perBlock, 2 * perBlock + 3};
  std::string file = SentinelPlayerRecord();
  for (size_t i = 1; i < 2 * perBlock + 5; ++i) {
    const bool jane = std::find(janeAt.begin(), janeAt.end(), i) != janeAt.end();
    file += jane ? Rec(i == perBlock ? "JANE caller" : "Jane Caller", i == perBlock ? INT64_MAX : 500)
                 : Rec("Player " + std::to_string(i), 100);
  }
  file += "torn";
  Write("poker.dat", file);
  const store::CallerRecords found = store::FindCallerRecords("Jane Caller");
  ASSERT_EQ(found.indexes, (std::vector<int64_t>{janeAt.begin(), janeAt.end()}));
  ASSERT_EQ(found.records.size(), 3u);
  EXPECT_EQ(found.records[1].Name, "JANE caller");
  EXPECT_EQ(found.records[0].Cash, 500);
  EXPECT_EQ(found.records[1].Cash, kWeeklyCash);
  EXPECT_TRUE(store::FindCallerRecords("Nobody").indexes.empty());
  // The sentinel is searched as any record.
  EXPECT_EQ(store::FindCallerRecords("kov").indexes, std::vector<int64_t>{0});
  EXPECT_EQ(Read("poker.dat"), file);
}

class PlayerFileUpdate : public DataDirTest {};

// The call's end writes the records where sign-on found them while they
// are there; when they have gone from there (removed, moved, the file
// replaced) it looks again, writes every record of the name, and keeps
// where they are now.
TEST_F(PlayerFileUpdate, TheRecordsAreWrittenWhereTheyAreAndLookedForWhenGone) {
  const std::string base = SentinelPlayerRecord() + Rec("Ann", 1) + Rec("Jane", 2) + Rec("Bob", 3);
  struct Case {
    const char* what;
    std::vector<int64_t> where;
    std::vector<int64_t> after;
    std::string expected;
  };
  const std::string jane = Rec("Jane", 77);
  const Case cases[] = {
      {"still there", {2}, {2}, SentinelPlayerRecord() + Rec("Ann", 1) + jane + Rec("Bob", 3)},
      {"moved", {3}, {2}, SentinelPlayerRecord() + Rec("Ann", 1) + jane + Rec("Bob", 3)},
      {"past the end", {9}, {2}, SentinelPlayerRecord() + Rec("Ann", 1) + jane + Rec("Bob", 3)},
      {"never found", {}, {2}, SentinelPlayerRecord() + Rec("Ann", 1) + jane + Rec("Bob", 3)},
  };
  for (const Case& c : cases) {
    Write("poker.dat", base);
    std::vector<int64_t> where = c.where;
    EXPECT_TRUE(store::UpdatePlayers("JANE", where, [](PlayerRecord& r) { r.Cash = 77; })) << c.what;
    EXPECT_EQ(where, c.after) << c.what;
    EXPECT_EQ(Read("poker.dat"), c.expected) << c.what;
  }
  // Two records of the name, one of them moved: both are written.
  Write("poker.dat", SentinelPlayerRecord() + Rec("Jane", 2) + Rec("Bob", 3) + Rec("jane", 4));
  std::vector<int64_t> where = {1, 2};
  EXPECT_TRUE(store::UpdatePlayers("Jane", where, [](PlayerRecord& r) { r.Cash = 77; }));
  EXPECT_EQ(where, (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(Read("poker.dat"), SentinelPlayerRecord() + jane + Rec("Bob", 3) + Rec("jane", 77));
  // Nobody of the name: nothing written, and nowhere kept.
  where = {1};
  EXPECT_FALSE(store::UpdatePlayers("Zed", where, [](PlayerRecord& r) { r.Cash = 77; }));
  EXPECT_TRUE(where.empty());
  EXPECT_EQ(Read("poker.dat"), SentinelPlayerRecord() + jane + Rec("Bob", 3) + Rec("jane", 77));
}

}  // namespace
