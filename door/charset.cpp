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
// itself (the form feed apart), each copied as its four bytes whole.
using TextForm = platform::Utf8Glyph;

const std::array<TextForm, 256>& TextForms() {
  static const std::array<TextForm, 256> forms = [] {
    std::array<TextForm, 256> table = platform::Utf8GlyphTable();
    for (size_t c = 0; c < 0x20; ++c)
      if (IsKeptControl(static_cast<uint8_t>(c))) table[c] = {{static_cast<char>(c)}, 1};
    return table;
  }();
  return forms;
}

// Whether eight bytes are all printable ASCII (20h..7Eh), their own UTF-8:
// no byte has its top bit, none is below 20h (taking 20h off sets the top
// bit of such a byte, or of one after it), and none is 7Fh (adding 1 sets
// its top bit). A false "no" costs only the slower way.
constexpr bool PrintableAscii(uint64_t eight) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kTops = 0x8080808080808080ull;
  return ((eight | (eight - 0x20 * kOnes) | (eight + kOnes)) & kTops) == 0;
}

// The output is made in a buffer on the stack, a piece of the input at a
// time, and appended to out in one go: no byte costs an allocation.
constexpr size_t kPiece = 512;
// Each byte gives at most the clear-and-home of a form feed; a glyph's three
// bytes are copied whole, so a little room is left past the last.
constexpr size_t kPieceOutputMax = kPiece * kClearAndHomeSize + sizeof(TextForm) + 8;

}  // namespace

void Cp437ToUtf8Stream(Utf8OutputState& state, std::string_view bytes, std::string& out) {
  const std::array<TextForm, 256>& forms = TextForms();
  char piece[kPieceOutputMax];
  while (!bytes.empty()) {
    const std::string_view input = bytes.substr(0, kPiece);
    bytes.remove_prefix(input.size());
    size_t n = 0;
    for (size_t i = 0; i < input.size(); ++i) {
      // Outside a sequence each byte but ESC and the form feed is its text
      // form: the loop goes on through them without a branch of its own.
      if (state.ansi == AnsiState::Ground) {
        bool special = false;
        while (i < input.size() && !special) {
          // Eight bytes of ASCII at once; otherwise those eight (or what
          // is left) one by one, up to an ESC or a form feed.
          size_t stop = input.size();
          if (i + 8 <= input.size()) {
            uint64_t eight;
            std::memcpy(&eight, input.data() + i, 8);
            if (PrintableAscii(eight)) {
              std::memcpy(piece + n, &eight, 8);
              n += 8;
              i += 8;
              continue;
            }
            stop = i + 8;
          }
          for (; i < stop; ++i) {
            const auto c = static_cast<uint8_t>(input[i]);
            if (c == kAnsiEsc || c == kFormFeed) {
              special = true;
              break;
            }
            std::memcpy(piece + n, &forms[c], sizeof(TextForm));
            n += forms[c].length;
          }
        }
        if (i == input.size()) break;
      }
      const auto c = static_cast<uint8_t>(input[i]);
      switch (AnsiStep(state.ansi, c)) {
        case AnsiByte::kText:
          if (c == kFormFeed) {
            std::memcpy(piece + n, kClearAndHome, kClearAndHomeSize);
            n += kClearAndHomeSize;
          } else {
            std::memcpy(piece + n, &forms[c], sizeof(TextForm));
            n += forms[c].length;
          }
          break;
        case AnsiByte::kFinal:
          piece[n++] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : static_cast<char>(kCancel);
          break;
        case AnsiByte::kEscape:
        case AnsiByte::kOpen:
          piece[n++] = static_cast<char>(c);
          break;
        case AnsiByte::kParameter:
          // The parameters pass unchanged: their whole run at once.
          piece[n++] = static_cast<char>(c);
          while (i + 1 < input.size() &&
                 (IsAnsiDigit(static_cast<uint8_t>(input[i + 1])) || input[i + 1] == ';'))
            piece[n++] = input[++i];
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
