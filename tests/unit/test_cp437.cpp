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

using platform::Cp437FromUtf8;
using platform::Cp437ToUnicode;
using platform::Cp437ToUtf8;
using platform::DecodeUtf8Char;
using platform::Undecoded;
using platform::UnicodeToCp437;
using platform::Utf8FromCp437;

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

TEST(Cp437, TextIsEncodedGlyphByGlyphAfterWhatIsThere) {
  std::string all;
  std::string expected = "kept ";
  for (int c = 0; c < 256; ++c) {
    all += static_cast<char>(c);
    expected += Cp437ToUtf8(static_cast<uint8_t>(c));
  }
  std::string out = "kept ";
  platform::AppendUtf8FromCp437(all, out);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(Utf8FromCp437(""), "");
  EXPECT_EQ(Utf8FromCp437("\x03 K\xC9"), "\u2665 K\u2554");
}

// The decoder's rules, one character at the start of a text: how many bytes
// it takes (0: the text ends inside it) and the code page 437 byte, or -1.
TEST(Cp437, OneUtf8CharacterAtTheStartOfAText) {
  struct Case {
    const char* name;
    std::string text;
    size_t length;
    int cp437;
  };
  const Case cases[] = {
      {"ASCII", "Ab", 1, 'A'},
      {"NUL", std::string("\0a", 2), 1, 0x00},
      {"two bytes", "\xC3\xA9x", 2, 0x82},
      {"three bytes", "\xE2\x99\xA5", 3, 0x03},
      {"an alias", "\xCE\xB2", 2, 0xE1},
      {"no code page 437 glyph", "\xE2\x82\xAC", 3, -1},
      {"four bytes, no glyph", "\xF0\x9F\x82\xA1", 4, -1},
      {"overlong two bytes", "\xC1\x81", 1, -1},
      {"overlong three bytes", "\xE0\x81\x81", 3, -1},
      {"overlong three bytes of a glyph", "\xE0\x83\x87", 3, -1},
      {"overlong four bytes", "\xF0\x80\x81\x81", 4, -1},
      {"a surrogate", "\xED\xA0\x80", 3, -1},
      {"the last surrogate", "\xED\xBF\xBF", 3, -1},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4, -1},
      {"a lead byte beyond Unicode", "\xF5\x80\x80\x80", 1, -1},
      {"a lone continuation", "\x80" "a", 1, -1},
      {"FFh", "\xFF", 1, -1},
      {"truncated after the lead", "\xE2", 0, -1},
      {"truncated after a continuation", "\xE2\x99", 0, -1},
      {"broken off by ASCII", "\xE2\x99" "a", 2, -1},
      {"broken off by a new lead", "\xC3\xC3\xA9", 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::Utf8Char decoded = DecodeUtf8Char(c.text);
    EXPECT_EQ(decoded.length, c.length);
    EXPECT_EQ(decoded.cp437, c.cp437);
  }
}

// A whole text: what is no character is dropped, or kept byte for byte.
TEST(Cp437, Utf8TextDropsOrKeepsWhatIsNoCharacter) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string dropped;
    std::string kept;
  };
  const Case cases[] = {
      {"valid", "Ren\xC3\xA9 \xE2\x99\xA5", "Ren\x82 \x03", "Ren\x82 \x03"},
      {"code page 437 as it is", "Ren\x82", "Ren", "Ren\x82"},
      {"no glyph", "1\xE2\x82\xAC", "1", "1\xE2\x82\xAC"},
      {"overlong", "\xE0\x81\x81" "B", "B", "\xE0\x81\x81" "B"},
      {"a surrogate", "\xED\xA0\x80" "c", "c", "\xED\xA0\x80" "c"},
      {"broken off", "\xE2\x99" "d\xC3\xA9", "d\x82", "\xE2\x99" "d\x82"},
      {"truncated at the end", "e\xE2\x99", "e", "e\xE2\x99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cp437FromUtf8(c.utf8), c.dropped);
    EXPECT_EQ(Cp437FromUtf8(c.utf8, Undecoded::kKeptAsBytes), c.kept);
  }
}

}  // namespace

// A text is UTF-8 only when every character in it is whole and well formed,
// whether code page 437 has a byte for it or not.
TEST(Cp437, IsUtf8TakesWholeWellFormedTextsOnly) {
  struct Case {
    const char* text;
    bool utf8;
  };
  const Case cases[] = {
      {"", true},
      {"Ann Caller", true},
      {"Caf\xC3\xA9 \xE2\x99\xA5", true},  // é and ♥, both in code page 437
      {"\xE2\x82\xAC", true},              // €, which code page 437 lacks
      {"\xF0\x9F\x83\x8F", true},          // a playing card, beyond the BMP
      {"\xC3", false},                     // cut short
      {"a\x80z", false},                   // a continuation without a lead
      {"\xC0\xAF", false},                 // overlong
      {"\xED\xA0\x80", false},             // a surrogate
      {"\xF4\x90\x80\x80", false},         // beyond U+10FFFF
      {"\xFF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::IsUtf8(c.text), c.utf8);
  }
}
