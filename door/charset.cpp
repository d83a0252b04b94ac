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
const std::array<platform::Utf8Glyph, 256>& TextForms() {
  static const std::array<platform::Utf8Glyph, 256> forms = [] {
    std::array<platform::Utf8Glyph, 256> table = platform::Utf8GlyphTable();
    for (size_t c = 0; c < 0x20; ++c)
      if (IsKeptControl(static_cast<uint8_t>(c))) table[c] = {1, {static_cast<char>(c)}};
    return table;
  }();
  return forms;
}

// The output is made in a buffer on the stack, a piece of the input at a
// time, and appended to out in one go: no byte costs an allocation.
constexpr size_t kPiece = 512;
// Each byte gives at most the clear-and-home of a form feed; a glyph's three
// bytes are copied whole, so a little room is left past the last.
constexpr size_t kPieceOutputMax = kPiece * kClearAndHomeSize + sizeof(platform::Utf8Glyph::bytes);

}  // namespace

void Cp437ToUtf8Stream(Utf8OutputState& state, std::string_view bytes, std::string& out) {
  const std::array<platform::Utf8Glyph, 256>& forms = TextForms();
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
  if (state.count == 0 && byte < 0x80) return byte;
  state.bytes[state.count++] = static_cast<char>(byte);
  const platform::Utf8Char c = platform::DecodeUtf8Char({state.bytes, state.count});
  if (c.length == 0) return -1;
  const bool whole = c.length == state.count;
  state = {};
  if (whole) return c.cp437;
  // The byte broke off the character begun before it, which is lost; it
  // is read anew.
  return Utf8ToCp437Byte(state, byte);
}
