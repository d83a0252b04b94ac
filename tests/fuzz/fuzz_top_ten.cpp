// The top-ten reader ("TopTen.dat") on the fuzzer's input. A list it reads
// is written and read again: the same names and amounts must come back, and
// entering a caller into it keeps it sorted.

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/scores.h"
#include "tests/fuzz/fuzz_check.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TopTenList list;
  if (!ParseTopTen(fuzz::Text(data, size), list)) return 0;
  for (const TopTenEntry& entry : list) Check(fuzz::IsReadLine(entry.Name), "a name is no line");

  TopTenList again;
  Check(ParseTopTen(TopTenContents(list), again), "a written top ten does not read back");
  for (size_t k = 0; k < list.size(); ++k) {
    Check(again[k].Name == list[k].Name, "a name changed on the way through the file");
    Check(fuzz::SameAmount(list[k].Amount, again[k].Amount),
          "an amount changed on the way through the file");
  }

  // A caller named as the first entry, with the last entry's amount plus
  // one: the list stays sorted and holds the caller once with that amount.
  // (An amount of 0 takes the caller off instead.)
  const std::string name = list[0].Name;
  const Money cash = list[9].Amount == INT64_MAX ? 1 : list[9].Amount + 1;
  EnterTopTen(again, name, cash);
  bool listed = false;
  for (size_t k = 0; k < again.size(); ++k) {
    if (k > 0) Check(again[k - 1].Amount >= again[k].Amount, "the top ten is not sorted");
    if (again[k].Name == name && again[k].Amount == cash) listed = true;
  }
  Check(cash == 0 || listed, "the caller is not in the top ten");
  return 0;
}
