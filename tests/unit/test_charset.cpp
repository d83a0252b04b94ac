#include "door/charset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "door/ansi.h"
#include "platform/cp437.h"
#include "platform/screen.h"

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
      // The local screen takes the byte that ends a sequence as its final
      // byte, whatever it is, and shows nothing of it: a terminal is sent
      // CAN in place of one it would not take as a final byte.
      {"a high byte ends a sequence", {"\x1b[1;\xC4" "a"}, "\x1b[1;\x18" "a"},
      {"a control code ends a sequence", {"\x1b[5\x03\x1b[\x0C" "b"}, "\x1b[5\x18\x1b[\x18" "b"},
      {"ESC ends a sequence", {"\x1b[2\x1b[m"}, "\x1b[2\x18[m"},
      {"ESC ESC", {"\x1b\x1b[m"}, "\x1b\x1b[m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToUtf8(c.pieces), c.utf8);
  }
}

TEST(Charset, AWholeWriteIsSentAsTheSameBytesOneByOneAre) {
  // Every byte at every place of text long enough to be looked through
  // sixteen bytes at a time, and of a sequence: written whole and byte by
  // byte, the caller is sent the same.
  const std::string text = "Deal \x03\x04 \xb3\xc4 ok\r\n\x1b[1;33mYou win \x0b\x7f\x1b[0m!\r\n";
  for (int c = 0; c < 256; ++c) {
    for (size_t at = 0; at < text.size(); ++at) {
      std::string bytes = text;
      bytes[at] = static_cast<char>(c);
      std::vector<std::string> single;
      for (const char b : bytes) single.emplace_back(1, b);
      ASSERT_EQ(ToUtf8({bytes}), ToUtf8(single)) << "byte " << c << " at " << at;
    }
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

namespace {

// The glyph bytes a UTF-8 caller is sent as characters of two or three
// bytes, so that the translation's output tells them from the bytes of a
// sequence: the suits and the upper half.
bool IsTellingGlyph(uint8_t c) { return (c >= 0x01 && c <= 0x06) || (c >= 0x80 && c <= 0xFE); }

// A random stream of the door's output: text, lone ESCs and sequences whose
// final byte may be anything at all, but none that moves the cursor, clears
// or scrolls, so that the local screen keeps every character shown, in
// order, from its first cell.
std::string RandomOutput(std::mt19937& random) {
  static const std::string kText = "ab \x03\x04\x05\x06\x80\xB3\xC4\xDB\xE1\xFE\x1b";
  static const std::string kParameters = "0123456789;";
  static const std::string kMoves = "ABCDFHJKu";
  std::string out;
  const int tokens = std::uniform_int_distribution<int>(1, 40)(random);
  for (int t = 0; t < tokens; ++t) {
    const int kind = std::uniform_int_distribution<int>(0, 2)(random);
    if (kind == 0) {
      for (int n = std::uniform_int_distribution<int>(1, 4)(random); n > 0; --n)
        out += kText[std::uniform_int_distribution<size_t>(0, kText.size() - 1)(random)];
      // A lone ESC is followed by a glyph, never by a byte the console
      // acts on.
      if (out.back() == '\x1b') out += 'c';
      continue;
    }
    // Parameters begin with a digit (a ";" right after ESC "[" would end
    // the sequence, and the final byte after it would be text).
    out += "\x1b[";
    if (std::uniform_int_distribution<int>(0, 1)(random) == 1) {
      out += static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random));
      for (int n = std::uniform_int_distribution<int>(0, 4)(random); n > 0; --n)
        out += kParameters[std::uniform_int_distribution<size_t>(0, kParameters.size() - 1)(random)];
    }
    uint8_t final;
    do {
      final = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(random));
    } while (kMoves.find(static_cast<char>(final)) != std::string::npos ||
             kParameters.find(static_cast<char>(final)) != std::string::npos);
    out += static_cast<char>(final);
    // An ESC that ends a sequence begins none: a glyph after it keeps the
    // next token's ESC "[" a sequence.
    if (final == 0x1B) out += 'c';
  }
  return out;
}

// The telling glyphs of a UTF-8 stream, taken back to their bytes; a byte
// that is no whole UTF-8 character is a failure.
std::string TellingGlyphsOfUtf8(const std::string& utf8) {
  std::string glyphs;
  Utf8InputState state;
  for (char c : utf8) {
    const auto byte = static_cast<uint8_t>(c);
    const bool lone = byte >= 0x80 && state.count == 0 && (byte & 0xC0) == 0x80;
    EXPECT_FALSE(lone) << "a byte of 80h or more sent on its own";
    const int b = Utf8ToCp437Byte(state, byte);
    if (b >= 0 && IsTellingGlyph(static_cast<uint8_t>(b))) glyphs += static_cast<char>(b);
  }
  return glyphs;
}

// The same streams through the local screen and through a UTF-8 caller's
// translation: every glyph the local screen shows is a character the caller
// is sent, in the same order, and no byte of a sequence is either.
TEST(Charset, TheCallerIsSentAsTextWhatTheLocalScreenShows) {
  std::mt19937 random(20261231);
  for (int stream = 0; stream < 20000; ++stream) {
    const std::string output = RandomOutput(random);
    AnsiInterpreter interpreter;
    platform::Screen screen;
    screen.SetWindow(1, 1, platform::kScreenColumns, kOutputWindowRows);
    AnsiWrite(interpreter, screen, output.data(), output.size());
    std::string shown;
    const int cells = (screen.y - 1) * platform::kScreenColumns + (screen.x - 1);
    for (int i = 0; i < cells; ++i) {
      const uint8_t c = screen.At(i % platform::kScreenColumns + 1, i / platform::kScreenColumns + 1).ch;
      if (IsTellingGlyph(c)) shown += static_cast<char>(c);
    }
    Utf8OutputState state;
    std::string sent;
    Cp437ToUtf8Stream(state, output, sent);
    ASSERT_EQ(TellingGlyphsOfUtf8(sent), shown) << "stream " << stream << ": " << testing::PrintToString(output);
  }
}

// The local screen's pass that writes the caller's UTF-8 as it goes sends
// what the translation alone sends, over the same random streams cut into
// random pieces (a sequence carried from one piece to the next).
TEST(Charset, TheLocalScreensPassSendsWhatTheTranslationSends) {
  std::mt19937 random(20270101);
  for (int stream = 0; stream < 5000; ++stream) {
    const std::string output = RandomOutput(random) + RandomOutput(random);
    AnsiInterpreter interpreter;
    platform::Screen screen;
    screen.SetWindow(1, 1, platform::kScreenColumns, kOutputWindowRows);
    std::string passed;
    for (size_t at = 0; at < output.size();) {
      const size_t piece = std::min<size_t>(output.size() - at,
                                            std::uniform_int_distribution<size_t>(1, 64)(random));
      Utf8Writer writer(passed);
      AnsiWrite(interpreter, screen, output.data() + at, piece, writer);
      at += piece;
    }
    Utf8OutputState state;
    std::string translated;
    Cp437ToUtf8Stream(state, output, translated);
    ASSERT_EQ(passed, translated) << "stream " << stream << ": " << testing::PrintToString(output);
    EXPECT_EQ(state.ansi, interpreter.state);
  }
}

}  // namespace
