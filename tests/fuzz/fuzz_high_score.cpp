// The high-score reader ("Hscore.dat") on the fuzzer's input: whatever it
// reads is written and read again unchanged.

#include <cstddef>
#include <cstdint>

#include "records/scores.h"
#include "tests/fuzz/fuzz_check.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const HighScore high = ParseHighScore(fuzz::Text(data, size));
  Check(fuzz::IsReadLine(high.Holder) && fuzz::IsReadLine(high.Date) &&
            fuzz::IsReadLine(high.AmountText),
        "a field is no line");
  const HighScore again = ParseHighScore(HighScoreContents(high));
  Check(again.Holder == high.Holder && again.Date == high.Date &&
            again.AmountText == high.AmountText && again.Amount == high.Amount,
        "the high score changed on the way through the file");
  Check(!BeatsHighScore(high, high.Amount), "the holder's own amount beats the high score");
  return 0;
}
