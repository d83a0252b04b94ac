#include "door/line_ends.h"

#include <cstring>

namespace {

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;

}  // namespace

size_t FilterLineEnds(LineEndFilter& filter, uint8_t* bytes, size_t count) {
  if (count == 0) return 0;
  const bool lastIsCr = bytes[count - 1] == kCr;
  // Keys arrive a few at a time and seldom hold an LF: those pass as they
  // are.
  const auto* lf = static_cast<const uint8_t*>(std::memchr(bytes, kLf, count));
  if (lf == nullptr) {
    filter.AfterCr = lastIsCr;
    return count;
  }
  size_t out = static_cast<size_t>(lf - bytes);
  // Whether the caller's byte before the current one was CR: kept apart
  // from the buffer, where an LF may already have become CR.
  bool afterCr = out == 0 ? filter.AfterCr : bytes[out - 1] == kCr;
  for (size_t in = out; in < count; ++in) {
    const uint8_t c = bytes[in];
    if (c == kLf) {
      if (!afterCr) bytes[out++] = kCr;
    } else {
      bytes[out++] = c;
    }
    afterCr = c == kCr;
  }
  filter.AfterCr = lastIsCr;
  return out;
}
