#include "door/charset.h"

#include "platform/cp437.h"

namespace {

constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kCancel = 0x18;

// Bytes a terminal acts on, sent as they are.
constexpr bool IsKeptControl(uint8_t c) {
  return c == 0x00 || c == 0x07 || c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0D ||
         c == kAnsiEsc;
}

void PutText(uint8_t c, std::string& out) {
  if (c == kFormFeed)
    out += "\x1b[H\x1b[2J";
  else if (IsKeptControl(c))
    out += static_cast<char>(c);
  else
    out += platform::Cp437ToUtf8(c);
}

}  // namespace

void Cp437ToUtf8Stream(Utf8OutputState& state, std::string_view bytes, std::string& out) {
  for (char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    switch (AnsiStep(state.ansi, c)) {
      case AnsiByte::kText:
        PutText(c, out);
        break;
      case AnsiByte::kFinal:
        out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : static_cast<char>(kCancel);
        break;
      case AnsiByte::kEscape:
      case AnsiByte::kOpen:
      case AnsiByte::kParameter:
        out += static_cast<char>(c);
        break;
    }
  }
}

int Utf8ToCp437Byte(Utf8InputState& state, uint8_t byte) {
  if (state.needed > 0 && (byte & 0xC0) == 0x80) {
    state.code = state.code << 6 | (byte & 0x3F);
    if (--state.needed > 0) return -1;
    const char32_t u = state.code;
    const uint8_t length = state.length;
    state = {};
    // Overlong forms, surrogates and code points beyond Unicode are no
    // characters.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (u < least || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return -1;
    return platform::UnicodeToCp437(u);
  }
  // Any byte but a continuation ends an unfinished character, which is lost.
  state = {};
  if (byte < 0x80) return byte;
  if (byte >= 0xC2 && byte <= 0xDF) {
    state = {static_cast<char32_t>(byte & 0x1F), 1, 2};
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    state = {static_cast<char32_t>(byte & 0x0F), 2, 3};
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    state = {static_cast<char32_t>(byte & 0x07), 3, 4};
  }
  return -1;
}
