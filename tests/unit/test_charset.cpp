/*
 * Checks the conversion between code page 437 and UTF-8 both ways: output as a stream of text
 * pieces, input byte by byte. Each direction keeps its place in a state object that the caller
 * passes in, so a sequence or character may be split between calls. The two helpers start from a
 * fresh state each time, and the round-trip test joins them.
 */
#include "door/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

std::string ToUtf8(const std::vector<std::string>& pieces) {
  // One state serves all the pieces, so an escape sequence begun in one can be finished in the
  // next.
  Utf8OutputState state;
  std::string out;
  for (const std::string& piece : pieces) Cp437ToUtf8Stream(state, piece, out);
  return out;
}

std::string FromUtf8(const std::string& bytes) {
  Utf8InputState state;
  std::string out;
  // A negative result means that no character is ready or that one was dropped; only 0 and up is a
  // byte to keep.
  for (char c : bytes)
    if (int b = Utf8ToCp437Byte(state, static_cast<uint8_t>(c)); b >= 0)
      out += static_cast<char>(b);
  return out;
}

TEST(Charset, OutputIsTheConsolesGlyphsWithControlsAndSequencesKept) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string utf8;
  };
  // Literals split as in "\x0C" "b" end the hex escape there; otherwise the b would be read as
  // another digit.
  const Case cases[] = {
      {"the four suits", {"\x03\x04\x05\x06"}, "\u2665\u2666\u2663\u2660"},
      {"box and block characters", {"\xC9\xCD\xBB\xB3\xDB\xB0"}, "\u2554\u2550\u2557\u2502\u2588\u2591"},
      {"7Fh and the upper half", {"\x7F\x80\x82\xE1\xFE"}, "\u2302\u00C7\u00E9\u00DF\u25A0"},
      {"ASCII as it is", {"Your wager? 250"}, "Your wager? 250"},
      {"BEL BS TAB LF CR and NUL stay controls", {std::string("\x07\x08\x09\x0A\x0D\x00", 6)},
       std::string("\x07\x08\x09\x0A\x0D\x00", 6)},
      {"other control codes are glyphs", {"\x01\x13\x1A"}, "\u263A\u203C\u2192"},
      {"a form feed clears and homes", {"a\x0C" "b"}, "a\x1b[H\x1b[2Jb"},
      {"colour and cursor sequences", {"\x1b[0;1;33;40m\x03\x1b[12;40H\x1b[2J\x1b[K"},
       "\x1b[0;1;33;40m\u2665\x1b[12;40H\x1b[2J\x1b[K"},
      {"the ANSI probe", {"\x1b[6n\b \b"}, "\x1b[6n\b \b"},
      {"a sequence split between writes", {"\x1b", "[0;5", ";1;31;40m\x04"},
       "\x1b[0;5;1;31;40m\u2666"},
      {"ESC and one character", {"\x1b" "7\xC4"}, "\x1b" "7\u2500"},
      {"a high byte breaks a sequence off", {"\x1b[1;\xC4"}, "\x1b[1;\u2500"},
      {"ESC ESC", {"\x1b\x1b[m"}, "\x1b\x1b[m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToUtf8(c.pieces), c.utf8);
  }
}

TEST(Charset, EveryGlyphComesBackAsItsOwnByte) {
  for (int b = 0x01; b <= 0xFE; ++b) {
    // Control codes stay controls, 0Ch turns into home and clear, and 1Bh opens a sequence, so
    // none of these goes out as a glyph.
    if (b == 0x07 || b == 0x08 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x1B)
      continue;
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(FromUtf8(ToUtf8({one})), one) << "byte " << b;
  }
}

TEST(Charset, InputTakesCharactersBackAndDropsWhatIsNoCharacter) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp437;
  };
  // A character broken off is dropped, but the byte that broke it still counts: after E2 99, C3
  // starts afresh and C3 A9 gives 82h.
  const Case cases[] = {
      {"ASCII keys and an arrow key's sequence", "q\r\x1b[A", "q\r\x1b[A"},
      {"letters with accents", "\u00E9\u00C7\u00F1", "\x82\x80\xA4"},
      {"a heart", "\u2665", "\x03"},
      {"a character code page 437 lacks", "a\u20ACb\U0001F600c", "abc"},
      {"a lone continuation byte", "a\x80" "b", "ab"},
      {"a lead byte broken off by ASCII", "\xC3" "A", "A"},
      {"a lead byte broken off by another character", "\xE2\x99\xC3\xA9", "\x82"},
      {"an overlong slash", "\xC0\xAF\xE0\x80\xAF/", "/"},
      {"a surrogate", "\xED\xA0\x80x", "x"},
      {"beyond Unicode", "\xF4\x90\x80\x80\xF5\xFF" "y", "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FromUtf8(c.utf8), c.cp437);
  }
}

TEST(Charset, ACharacterSplitAcrossReadsIsTakenWhole) {
  Utf8InputState state;
  EXPECT_EQ(Utf8ToCp437Byte(state, 0xE2), -1);
  EXPECT_EQ(Utf8ToCp437Byte(state, 0x99), -1);
  // E2 99 A6 is U+2666, the diamond, so the third byte completes 04h.
  EXPECT_EQ(Utf8ToCp437Byte(state, 0xA6), 0x04);
  EXPECT_EQ(Utf8ToCp437Byte(state, 'k'), 'k');
}

}  // namespace
