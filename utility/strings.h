// Text and number helpers of the UTILITY library. Texts are byte strings of
// at most 255 characters (code page 437); numbers are 16-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A text of n spaces (n from 0 to 255; below 0 gives the empty text, above
// 255 is held to 255).
std::string Spaces(int n);
// Padded with spaces or cut to exactly width characters; NUL bytes become
// spaces.
std::string FitText(const std::string& text, int width);
// a..z made A..Z; every other byte unchanged.
std::string UpperText(const std::string& text);
// Outer spaces removed; with squeeze every inner run of spaces made one.
std::string TrimText(const std::string& text, bool squeeze);
// Forgiving 16-bit conversion: spaces removed, a fraction dropped, 0 for
// what is no number or is above "32767" in byte order with 5 or more
// characters; any other decimal number (optional sign) gives its low 16
// bits, so "100000" wraps to -31072.
int16_t TextToInt(const std::string& text);
// Decimal text right-aligned in width (never cut), at most 80 characters.
std::string IntToText(int16_t value, int width);
// '0' to '9'.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Moves i past a run of decimal digits; true when there was at least one.
bool SkipDigits(std::string_view text, size_t& i);
// A directory as a file name is put after it: "/" added unless it ends in
// one, so that an empty directory is the root (as an empty DOS path was
// "\\").
std::string WithTrailingSlash(std::string directory);
