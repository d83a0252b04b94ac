// Sixteen bytes looked at together, in one vector register (SSE2 on x86-64,
// NEON on ARM): the local screen and the UTF-8 caller's translation look
// through runs of text this way, to the first byte that needs more than a
// copy.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

typedef uint8_t ByteLanes __attribute__((vector_size(16)));

// Whether the lanes' order in memory can be read off the halves below (a
// machine of the other byte order takes the bytes one by one).
inline constexpr bool kByteLanesInOrder = std::endian::native == std::endian::little;

inline ByteLanes LoadByteLanes(const char* p) {
  ByteLanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The first lane of a comparison's result that is set (all ones), 0 to
// 15, or 16 for none.
template <typename Mask>
inline unsigned FirstLaneSet(const Mask& mask) {
  static_assert(sizeof(Mask) == 16);
  uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  if (halves[0] != 0) return static_cast<unsigned>(std::countr_zero(halves[0])) / 8;
  if (halves[1] != 0) return 8 + static_cast<unsigned>(std::countr_zero(halves[1])) / 8;
  return 16;
}
