// The top-hand reader (1.dat .. 7.dat) on the fuzzer's input: a record it
// reads is written and read again with the same name, payoff and cards.

#include <cstddef>
#include <cstdint>

#include "records/top_hand.h"
#include "tests/fuzz/fuzz_check.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TopHandRecord hand;
  if (!ParseTopHand(fuzz::Text(data, size), hand)) return 0;
  Check(fuzz::IsReadLine(hand.Name), "the name is no line");
  for (const std::string& card : hand.Cards) Check(fuzz::IsReadLine(card, 2), "a card is no line of two");

  TopHandRecord again;
  Check(ParseTopHand(TopHandContents(hand), again), "a written top hand does not read back");
  Check(again.Name == hand.Name && again.Cards == hand.Cards,
        "the name or the cards changed on the way through the file");
  Check(fuzz::SameAmount(hand.Payoff, again.Payoff), "the payoff changed on the way through the file");
  return 0;
}
