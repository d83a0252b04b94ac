// The key decoder on the fuzzer's input. The first byte gives the size of
// the pieces the rest is fed in and whether the timeout comes between them.
// Without timeouts the pieces give the same keys as the whole input at once
// and as single bytes; with or without, every extended key is whole (00h
// and its scan code come together), and after a timeout nothing waits.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/keydecode.h"
#include "tests/fuzz/fuzz_check.h"

using fuzz::Check;

namespace {

// Keys as they are taken: an extended key is two entries, never split.
void CheckWhole(const std::deque<uint8_t>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != 0) continue;
    Check(i + 1 < keys.size(), "an extended key without its scan code");
    Check(keys[i + 1] != 0, "an extended key with scan code 0");
    ++i;
  }
}

std::deque<uint8_t> Decode(const uint8_t* data, size_t size, size_t piece, bool timeouts) {
  platform::KeyDecoder decoder;
  for (size_t at = 0; at < size; at += piece) {
    const size_t n = size - at < piece ? size - at : piece;
    decoder.Feed(data + at, n);
    CheckWhole(decoder.Keys());
    if (timeouts) {
      decoder.Timeout();
      Check(!decoder.Pending(), "something waits after the timeout");
      CheckWhole(decoder.Keys());
    }
  }
  decoder.Timeout();
  Check(!decoder.Pending(), "something waits after the last timeout");
  CheckWhole(decoder.Keys());
  return decoder.Keys();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  ++data;
  --size;
  const size_t piece = 1 + (control & 0x3F);
  const std::deque<uint8_t> whole = Decode(data, size, size == 0 ? 1 : size, false);
  Check(Decode(data, size, piece, false) == whole, "pieces give other keys than the whole");
  Check(Decode(data, size, 1, false) == whole, "single bytes give other keys than the whole");
  if (control & 0x40) Decode(data, size, piece, true);
  return 0;
}
