// Runs the caller's character-set translators on the fuzzer's input. As
// UTF-8 from a caller, any bytes give code page 437 bytes or nothing, the
// same whether they come at once or split anywhere. As code page 437 text
// for a caller, any bytes give valid UTF-8, and every glyph outside an
// escape sequence comes back as its own byte when read as the caller's
// input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "door/charset.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_charset: %s\n", what);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

std::vector<int> ReadAsInput(std::string_view bytes) {
  Utf8InputState state;
  std::vector<int> out;
  for (char c : bytes) {
    const int b = Utf8ToCp437Byte(state, static_cast<uint8_t>(c));
    Check(b >= -1 && b <= 255, "a byte out of range");
    if (b >= 0) out.push_back(b);
  }
  return out;
}

// Strict UTF-8: shortest forms, no surrogates, nothing beyond U+10FFFF.
bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<uint8_t>(s[i]);
    size_t n = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    char32_t u = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      u = u << 6 | (c & 0x3F);
    }
    if ((n == 3 && u < 0x800) || (n == 4 && u < 0x10000) || (u >= 0xD800 && u <= 0xDFFF) ||
        u > 0x10FFFF)
      return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t split = data[0] % (bytes.size() + 1);

  const std::vector<int> whole = ReadAsInput(bytes);
  Utf8InputState state;
  std::vector<int> pieces;
  for (std::string_view part : {bytes.substr(0, split), bytes.substr(split)})
    for (char c : part)
      if (int b = Utf8ToCp437Byte(state, static_cast<uint8_t>(c)); b >= 0) pieces.push_back(b);
  Check(whole == pieces, "a split changed what the caller typed");

  Utf8OutputState out;
  std::string sent;
  Cp437ToUtf8Stream(out, bytes.substr(0, split), sent);
  Cp437ToUtf8Stream(out, bytes.substr(split), sent);
  Check(ValidUtf8(sent), "the caller was sent invalid UTF-8");
  std::string once;
  Utf8OutputState fresh;
  Cp437ToUtf8Stream(fresh, bytes, once);
  Check(once == sent, "a split changed what the caller was sent");

  // Glyphs alone (no ESC, no control codes kept as such) come back whole.
  std::string glyphs;
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b > 0x00 && b < 0xFF && b != 0x07 && b != 0x08 && b != 0x09 && b != 0x0A &&
        b != 0x0C && b != 0x0D && b != 0x1B)
      glyphs += c;
  }
  std::string encoded;
  Utf8OutputState plain;
  Cp437ToUtf8Stream(plain, glyphs, encoded);
  const std::vector<int> back = ReadAsInput(encoded);
  Check(back.size() == glyphs.size(), "a glyph was lost on the way back");
  for (size_t i = 0; i < back.size(); ++i)
    Check(back[i] == static_cast<uint8_t>(glyphs[i]), "a glyph came back as another byte");
  return 0;
}
