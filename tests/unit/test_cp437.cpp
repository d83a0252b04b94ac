/*
 * Checks the code page 437 conversions in both directions: byte to code point, code point back to
 * byte, and byte to UTF-8 text. Glyphs picked by hand fix the byte-to-code-point table first; the
 * later tests then use that table as the reference for the round trip and the UTF-8 strings.
 * DecodeOne is a separate small decoder, so the UTF-8 check does not lean on the code under test.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

// The code point of one UTF-8 character, or 0xFFFFFFFF when s is not exactly one.
char32_t DecodeOne(const std::string& s) {
  if (s.empty()) return 0xFFFFFFFF;
  const auto lead = static_cast<uint8_t>(s[0]);
  const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (s.size() != length) return 0xFFFFFFFF;
  // The mask strips the length bits from the lead byte. For C3 A9 the length is 2, the mask 1Fh,
  // and 3 << 6 | 29h gives E9h.
  char32_t u = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) u = u << 6 | (static_cast<uint8_t>(s[k]) & 0x3F);
  return u;
}

using platform::Cp437ToUnicode;
using platform::Cp437ToUtf8;
using platform::UnicodeToCp437;

TEST(Cp437, GlyphsOfTheControlCodesAndTheUpperHalf) {
  struct Case {
    uint8_t c;
    char32_t u;
  };
  const Case cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x03, U'♥'}, {0x04, U'♦'}, {0x05, U'♣'},
      {0x06, U'♠'}, {0x07, U'•'}, {0x0D, U'♪'}, {0x1B, U'←'}, {0x1F, U'▼'},
      {'A', U'A'},  {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x82, U'é'}, {0x9E, U'₧'},
      {0xB0, U'░'}, {0xB3, U'│'}, {0xBA, U'║'}, {0xC4, U'─'}, {0xC9, U'╔'},
      {0xCD, U'═'}, {0xDB, U'█'}, {0xDF, U'▀'}, {0xE1, U'ß'}, {0xE6, U'µ'},
      {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.c));
    EXPECT_EQ(Cp437ToUnicode(c.c), c.u);
  }
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndComesBack) {
  // Only 00h and FFh share the space with 20h.
  std::set<char32_t> seen;
  for (int c = 0; c < 256; ++c) seen.insert(Cp437ToUnicode(static_cast<uint8_t>(c)));
  EXPECT_EQ(seen.size(), 254u);
  // 00h and FFh stay out because their space comes back as 20h.
  for (int c = 0x01; c <= 0xFE; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c))), c);
  }
}

TEST(Cp437, ReverseLookupForInput) {
  EXPECT_EQ(UnicodeToCp437(U'\x1b'), 0x1B);  // ASCII is itself, controls too
  EXPECT_EQ(UnicodeToCp437(U'z'), 'z');
  EXPECT_EQ(UnicodeToCp437(U'\u00A0'), 0xFF);
  // Two code points reach E1h, but going out it gives ß alone.
  EXPECT_EQ(UnicodeToCp437(U'β'), 0xE1);
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\U0001F0A1'), -1);
}

TEST(Cp437, Utf8Bytes) {
  EXPECT_EQ(Cp437ToUtf8(0x03), "\xE2\x99\xA5");
  EXPECT_EQ(Cp437ToUtf8(0x82), "\xC3\xA9");
  EXPECT_EQ(Cp437ToUtf8('A'), "A");
  EXPECT_EQ(Cp437ToUtf8(0x00), " ");
  // The same string every time: the renderer appends it without copying.
  EXPECT_EQ(&Cp437ToUtf8(0xC9), &Cp437ToUtf8(0xC9));
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(DecodeOne(Cp437ToUtf8(static_cast<uint8_t>(c))), Cp437ToUnicode(static_cast<uint8_t>(c)));
  }
}

}  // namespace
