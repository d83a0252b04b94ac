#include "door/charset.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "door/byte_lanes.h"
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

// Where the text that begins at `from` ends: at the first ESC or form feed
// (the bytes the translation acts on as more than text), or the end.
size_t TextEnd(std::string_view text, size_t from) {
  size_t at = from;
  if constexpr (kByteLanesInOrder) {
    while (at + 16 <= text.size()) {
      const ByteLanes v = LoadByteLanes(text.data() + at);
      const unsigned first = FirstLaneSet((v == kAnsiEsc) | (v == kFormFeed));
      at += first;
      if (first < 16) return at;
    }
  }
  while (at < text.size() && text[at] != static_cast<char>(kAnsiEsc) &&
         text[at] != static_cast<char>(kFormFeed))
    ++at;
  return at;
}

// A sequence's final byte as it is sent: CAN in place of one a terminal
// would not take as a final byte.
char SentFinal(uint8_t c) {
  return c >= 0x20 && c < 0x7F ? static_cast<char>(c) : static_cast<char>(kCancel);
}

// One byte by the rule, as AnsiStep said it is: written at `out` (room for
// the clear-and-home of a form feed, or a form's four bytes); returns how
// many bytes it is.
size_t AppendByRule(const std::array<TextForm, 256>& forms, AnsiByte kind, uint8_t c, char* out) {
  switch (kind) {
    case AnsiByte::kText:
      if (c == kFormFeed) {
        std::memcpy(out, kClearAndHome, kClearAndHomeSize);
        return kClearAndHomeSize;
      }
      std::memcpy(out, &forms[c], sizeof(TextForm));
      return forms[c].length;
    case AnsiByte::kFinal:
      *out = SentFinal(c);
      return 1;
    case AnsiByte::kEscape:
    case AnsiByte::kOpen:
    case AnsiByte::kParameter:
      break;
  }
  *out = static_cast<char>(c);
  return 1;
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
  // The state in a local, which the bytes written cannot alias: it stays in
  // a register.
  AnsiState ansi = state.ansi;
  char piece[kPieceOutputMax];
  while (!bytes.empty()) {
    const std::string_view input = bytes.substr(0, kPiece);
    bytes.remove_prefix(input.size());
    const char* const text = input.data();
    const size_t size = input.size();
    size_t n = 0;
    size_t i = 0;
    while (i < size) {
      if (ansi == AnsiState::Ground) {
        // Text, up to the ESC or form feed that ends it, a byte at a time
        // through its form, without a branch.
        for (const size_t stop = TextEnd(input, i); i < stop; ++i) {
          const auto c = static_cast<uint8_t>(text[i]);
          std::memcpy(piece + n, &forms[c], sizeof(TextForm));
          n += forms[c].length;
        }
        if (i == size) break;
        // A sequence whole in the piece passes in one go, its final byte
        // checked; one the piece cuts short goes the way below.
        if (text[i] == static_cast<char>(kAnsiEsc) && i + 1 < size && text[i + 1] == '[') {
          size_t j = i + 2;
          size_t m = n;
          piece[m++] = static_cast<char>(kAnsiEsc);
          piece[m++] = '[';
          if (j < size && IsAnsiDigit(static_cast<uint8_t>(text[j]))) {
            do {
              piece[m++] = text[j++];
            } while (j < size && (IsAnsiDigit(static_cast<uint8_t>(text[j])) || text[j] == ';'));
          }
          if (j < size) {
            piece[m++] = SentFinal(static_cast<uint8_t>(text[j]));
            n = m;
            i = j + 1;
            continue;
          }
        }
      }
      // One byte by the rule, as the sequence's state says.
      const auto c = static_cast<uint8_t>(text[i]);
      n += AppendByRule(forms, AnsiStep(ansi, c), c, piece + n);
      ++i;
    }
    out.append(piece, n);
  }
  state.ansi = ansi;
}

void Utf8Writer::Flush() {
  out_.append(buffer_, size_);
  size_ = 0;
}

char* Utf8Writer::Room(size_t most) {
  if (size_ + most > sizeof buffer_) Flush();
  return buffer_ + size_;
}

void Utf8Writer::Text(const char* bytes, size_t count) {
  const std::array<TextForm, 256>& forms = TextForms();
  while (count > 0) {
    // A piece that fits the buffer at three bytes each, and the four a
    // form is copied as.
    const size_t piece = std::min(count, (sizeof buffer_ - sizeof(TextForm)) / 3);
    char* out = Room(piece * 3 + sizeof(TextForm));
    size_t n = 0;
    for (size_t i = 0; i < piece; ++i) {
      const auto c = static_cast<uint8_t>(bytes[i]);
      std::memcpy(out + n, &forms[c], sizeof(TextForm));
      n += forms[c].length;
    }
    size_ += n;
    bytes += piece;
    count -= piece;
  }
}

void Utf8Writer::Sequence(const char* bytes, size_t count, bool complete) {
  if (count > sizeof buffer_) {
    // Only an endless sequence is this long: the bytes one by one.
    for (size_t i = 0; i < count; ++i)
      Byte(complete && i + 1 == count ? AnsiByte::kFinal : AnsiByte::kParameter,
           static_cast<uint8_t>(bytes[i]));
    return;
  }
  char* out = Room(count);
  std::memcpy(out, bytes, count);
  if (complete) out[count - 1] = SentFinal(static_cast<uint8_t>(bytes[count - 1]));
  size_ += count;
}

void Utf8Writer::Byte(AnsiByte kind, uint8_t c) {
  size_ += AppendByRule(TextForms(), kind, c, Room(kClearAndHomeSize + sizeof(TextForm)));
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
