// The store's reading of a damaged player file: whole records only, and
// cash that no game reaches read as damaged.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

}  // namespace
