// The store's reading of a damaged player file: whole records only, and
// cash that no game reaches read as damaged.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

}  // namespace
