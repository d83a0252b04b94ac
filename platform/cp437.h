// Code page 437 glyphs and their Unicode code points.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The Unicode code point of a code page 437 byte shown as a glyph (control
// codes 01h..1Fh and 7Fh show their PC glyphs: 03h is the heart).
char32_t Cp437ToUnicode(uint8_t c);
// The UTF-8 bytes of that glyph.
const std::string& Cp437ToUtf8(uint8_t c);
// The code page 437 byte of a code point, or -1 when it has none.
int UnicodeToCp437(char32_t u);

}  // namespace platform
