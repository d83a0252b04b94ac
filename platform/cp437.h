// Code page 437 glyphs and their Unicode code points, and the one UTF-8
// codec of the system: code page 437 text to the UTF-8 of its glyphs, and
// UTF-8 back to code page 437 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point of a code page 437 byte shown as a glyph (control
// codes 01h..1Fh and 7Fh show their PC glyphs: 03h is the heart).
char32_t Cp437ToUnicode(uint8_t c);
// The UTF-8 bytes of that glyph.
const std::string& Cp437ToUtf8(uint8_t c);
// The code page 437 byte of a code point, or -1 when it has none.
int UnicodeToCp437(char32_t u);

// The UTF-8 of a glyph as a batch loop copies it: all four bytes at once,
// `length` of the three glyph bytes used (the length lands past the glyph
// and is written over by what follows).
struct Utf8Glyph {
  char bytes[3] = {};
  uint8_t length = 0;
};
static_assert(sizeof(Utf8Glyph) == 4);
// The glyphs of all 256 bytes.
const std::array<Utf8Glyph, 256>& Utf8GlyphTable();

// Appends code page 437 text to out as the UTF-8 of its glyphs, every byte
// a glyph (control codes too).
void AppendUtf8FromCp437(std::string_view cp437, std::string& out);
std::string Utf8FromCp437(std::string_view cp437);

// The UTF-8 character at the start of a text.
struct Utf8Char {
  // The bytes it takes; 0 when the text ends before the character does.
  // A character broken off by a byte that cannot continue it takes the
  // bytes before that byte, which is read anew.
  size_t length = 0;
  // Its code page 437 byte, or -1: no character (a byte that begins none,
  // one broken off, an overlong form, a surrogate, beyond U+10FFFF) or one
  // code page 437 has no byte for.
  int cp437 = -1;
  // A whole, well-formed character (whether code page 437 has it or not).
  bool valid = false;
};
// text is not empty.
Utf8Char DecodeUtf8Char(std::string_view text);
// Whether the text is UTF-8 throughout: no byte that begins or goes on no
// character, none cut short, overlong, a surrogate or beyond U+10FFFF.
bool IsUtf8(std::string_view text);

// What becomes of the bytes of what is no code page 437 character.
enum class Undecoded {
  kDropped,
  // Each byte stays as it is: text given in code page 437 rather than
  // UTF-8 (a name in a script, a terminal set to the PC's code page) still
  // reads as those bytes.
  kKeptAsBytes,
};
// UTF-8 text as code page 437 bytes; an unfinished character at the end is
// undecoded too.
std::string Cp437FromUtf8(std::string_view utf8, Undecoded undecoded = Undecoded::kDropped);

}  // namespace platform
