#include "door/charset.h"

#include <array>
#include <cstring>

#include "platform/cp437.h"

namespace {

constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kCancel = 0x18;
constexpr char kClearAndHome[] = "\x1b[H\x1b[2J";
constexpr size_t kClearAndHomeSize = sizeof kClearAndHome - 1;

// Bytes a terminal acts on, sent as they are.
constexpr bool IsKeptControl(uint8_t c) {
  return c == 0x00 || c == 0x07 || c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0D ||
         c == kAnsiEsc;
}

// What a byte of text is sent as: the glyph's UTF-8, or the control code
// itself (the form feed apart).
struct TextForm {
  uint8_t length = 0;
  char bytes[3] = {};
};

const std::array<TextForm, 256>& TextForms() {
  static const std::array<TextForm, 256> forms = [] {
    std::array<TextForm, 256> table;
    for (int c = 0; c < 256; ++c) {
      TextForm& form = table[static_cast<size_t>(c)];
      const std::string glyph = IsKeptControl(static_cast<uint8_t>(c))
                                    ? std::string(1, static_cast<char>(c))
                                    : platform::Cp437ToUtf8(static_cast<uint8_t>(c));
      form.length = static_cast<uint8_t>(glyph.size());
      std::memcpy(form.bytes, glyph.data(), glyph.size());
    }
    return table;
  }();
  return forms;
}

// The output is made in a buffer on the stack, a piece of the input at a
// time, and appended to out in one go: no byte costs an allocation.
constexpr size_t kPiece = 512;
// Each byte gives at most the clear-and-home of a form feed; a glyph's three
// bytes are copied whole, so a little room is left past the last.
constexpr size_t kPieceOutputMax = kPiece * kClearAndHomeSize + sizeof(TextForm);

}  // namespace

void Cp437ToUtf8Stream(Utf8OutputState& state, std::string_view bytes, std::string& out) {
  const std::array<TextForm, 256>& forms = TextForms();
  char piece[kPieceOutputMax];
  while (!bytes.empty()) {
    const std::string_view input = bytes.substr(0, kPiece);
    bytes.remove_prefix(input.size());
    size_t n = 0;
    for (char ch : input) {
      const auto c = static_cast<uint8_t>(ch);
      switch (AnsiStep(state.ansi, c)) {
        case AnsiByte::kText:
          if (c == kFormFeed) {
            std::memcpy(piece + n, kClearAndHome, kClearAndHomeSize);
            n += kClearAndHomeSize;
          } else {
            std::memcpy(piece + n, forms[c].bytes, sizeof forms[c].bytes);
            n += forms[c].length;
          }
          break;
        case AnsiByte::kFinal:
          piece[n++] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : static_cast<char>(kCancel);
          break;
        case AnsiByte::kEscape:
        case AnsiByte::kOpen:
        case AnsiByte::kParameter:
          piece[n++] = static_cast<char>(c);
          break;
      }
    }
    out.append(piece, n);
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
