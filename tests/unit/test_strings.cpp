/*
 * Pins down the small text helpers with tables of input and expected result. The limits matter
 * most: texts are held to 255 characters, number widths to 80, and numbers to 16 bits. The "s"
 * literals keep NUL bytes inside a text, where a plain literal would end at the first one.
 */
#include "utility/strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace std::string_literals;

TEST(Spaces, GivesCountSpacesHeldToTextLength) {
  struct Case {
    int n;
    size_t length;
  };
  // The count is held to 0..255: -1 gives no spaces and 256 gives 255.
  const Case cases[] = {{0, 0}, {1, 1}, {30, 30}, {255, 255}, {-1, 0}, {256, 255}, {1000, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(Spaces(c.n), std::string(c.length, ' '));
  }
}

// A NUL becomes a blank and still counts towards the width. "AB", two NULs and "CD" at width 3
// therefore give "AB" and one blank, not "ABC".
TEST(FitText, PadsCutsAndBlanksNuls) {
  struct Case {
    std::string text;
    int width;
    std::string expected;
  };
  const Case cases[] = {
      {"Johnny Appel", 30, "Johnny Appel" + std::string(18, ' ')},
      {std::string(30, 'x') + "abcde", 30, std::string(30, 'x')},
      {"exact", 5, "exact"},
      {"", 0, ""},
      {"", 3, "   "},
      {"abc", 0, ""},
      {"A\0B"s, 3, "A B"},
      {"\0\0"s, 4, "    "},
      {"AB\0\0CD"s, 3, "AB "},
      {"\xB0\xDB", 3, "\xB0\xDB "},
      // Outside what a text holds: held to 0..255.
      {"abc", -5, ""},
      {"abc", 300, "abc" + std::string(252, ' ')},
  };
  for (const Case& c : cases) {
    // PrintToString escapes NULs and high bytes, so a failing case can be read in the output.
    SCOPED_TRACE(testing::PrintToString(c.text) + " width " + std::to_string(c.width));
    EXPECT_EQ(FitText(c.text, c.width), c.expected);
  }
}

// Bytes from 80 up, hexadecimal, pass unchanged, so accented letters of a DOS code page are not
// raised. The characters next to the letter ranges, such as ` and {, guard the bounds.
TEST(UpperText, RaisesOnlyAsciiLetters) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"q", "Q"},
      {"", ""},
      {"Play again? y/n", "PLAY AGAIN? Y/N"},
      {"az AZ 09 `{@[", "AZ AZ 09 `{@["},
      {"\x81\x82\xA4\xE1 \x80", "\x81\x82\xA4\xE1 \x80"},
      {"a\0b"s, "A\0B"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(UpperText(c.text), c.expected);
  }
}

// Only spaces are trimmed or squeezed; a tab counts as text. In the case with tabs and outer
// spaces, the outer spaces go and the single ones beside the A stay.
TEST(TrimText, RemovesOuterSpacesAndSqueezesRuns) {
  struct Case {
    std::string text;
    bool squeeze;
    std::string expected;
  };
  const Case cases[] = {
      {"   ", false, ""},
      {"   ", true, ""},
      {"", true, ""},
      {"  Two Pair  ", false, "Two Pair"},
      {"Royal   Flush", false, "Royal   Flush"},
      {"Royal   Flush", true, "Royal Flush"},
      {"  Full  House    ", true, "Full House"},
      {"a b  c   d", true, "a b c d"},
      {"\tA\t", true, "\tA\t"},
      {" \t A \t ", true, "\t A \t"},
      {"x", false, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + (c.squeeze ? " squeezed" : ""));
    EXPECT_EQ(TrimText(c.text, c.squeeze), c.expected);
  }
}

// Blanks are dropped wherever they stand, so "3 2 1" is 321, and the text is cut at the first
// point. What remains must be a whole number, or the result is 0. The cut comes before the
// comparison with "32767", which is why "32767.9" is still read.
TEST(TextToInt, ReadsForgivingSixteenBitNumbers) {
  struct Case {
    std::string text;
    int16_t expected;
  };
  const Case cases[] = {
      {"12", 12},
      {" 5", 5},
      {"5 ", 5},
      {"3 2 1", 321},
      {"12.7", 12},
      {"-1.9", -1},
      {"1.2.3", 1},
      {".5", 0},
      {"-5", -5},
      {"+5", 5},
      {"007", 7},
      {"1-", 0},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"+", 0},
      {"+-5", 0},
      {"12a", 0},
      {"\t5", 0},
      {"5\0"s, 0},
      {"0x10", 0},
      // Five or more characters above "32767" byte by byte give 0.
      {"32767", 32767},
      {"32768", 0},
      {"40000", 0},
      {"99999", 0},
      {"327670", 0},
      {"3 2 7 6 8", 0},
      {"32767.9", 32767},
      // Below "32767" byte by byte they are read, keeping the low 16 bits.
      {"-32768", -32768},
      {"-40000", 25536},
      {"100000", -31072},
      {"032768", -32768},
      {"0065535", -1},
      {"123456789", -13035},
      {"-123456789", 13035},
      {"12345678901234567890", 2770},
      {"-12345678901234567890", -2770},
      {"000000000000000000000000000000000000000042", 42},
  };
  // The comparison goes by bytes and not by value. "100000" passes because 1 sorts before 3, and
  // 100000 - 131072 is -31072; "40000" is smaller but sorts after and gives 0. A minus sign sorts
  // before the digits, so "-40000" is read too and wraps to 25536.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(TextToInt(c.text), c.expected);
  }
}

// The width is a minimum: 1995 at width 2 keeps its four digits, unlike FitText, which cuts.
// Widths above 80 count as 80, so 5 at width 200 gets 79 blanks, and a negative width adds none.
TEST(IntToText, RightAlignsWithoutCutting) {
  struct Case {
    int16_t value;
    int width;
    std::string expected;
  };
  const Case cases[] = {
      {5, 2, " 5"},
      {12, 2, "12"},
      {1995, 2, "1995"},
      {1995, 4, "1995"},
      {-999, 2, "-999"},
      {7, 4, "   7"},
      {0, 0, "0"},
      {0, 1, "0"},
      {-1, 3, " -1"},
      {32767, 0, "32767"},
      {-32768, 0, "-32768"},
      {12, -3, "12"},
      {5, 80, std::string(79, ' ') + "5"},
      {5, 200, std::string(79, ' ') + "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " width " + std::to_string(c.width));
    EXPECT_EQ(IntToText(c.value, c.width), c.expected);
  }
}

}  // namespace
