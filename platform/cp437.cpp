#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The glyph of every code page 437 byte. 00h and FFh (no-break space) show
// as a space; the control codes show the PC's symbols.
constexpr std::array<char32_t, 256> kGlyphs = {
    // 00h..0Fh
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    // 10h..1Fh
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 20h..7Fh: ASCII, then the house at 7Fh
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
    0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47,
    0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57,
    0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67,
    0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77,
    0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x2302,
    // 80h..8Fh
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 90h..9Fh
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // A0h..AFh
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // B0h..BFh
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // C0h..CFh
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // D0h..DFh
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // E0h..EFh
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // F0h..FFh
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020,
};

// Code points that other fonts and keyboards use for the same PC glyph.
constexpr std::pair<char32_t, uint8_t> kAliases[] = {
    {0x00A0, 0xFF},  // no-break space
    {0x03B2, 0xE1},  // Greek beta for the German sharp s
    {0x2126, 0xEA},  // ohm sign
    {0x2211, 0xE4},  // n-ary summation
    {0x2208, 0xEE},  // element of
    {0x03D5, 0xED},  // phi symbol
    {0x2205, 0xED},  // empty set
};

std::string EncodeUtf8(char32_t u) {
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

const std::array<std::string, 256>& Utf8Glyphs() {
  static const std::array<std::string, 256> glyphs = [] {
    std::array<std::string, 256> table;
    for (size_t i = 0; i < table.size(); ++i) table[i] = EncodeUtf8(kGlyphs[i]);
    return table;
  }();
  return glyphs;
}

// The forms of UTF-8 characters of two to four bytes: the lead bytes that
// begin one, the lead byte's bits of the code point, and the least code
// point that needs that many bytes (a smaller one is an overlong form).
struct Utf8Form {
  uint8_t lowLead, highLead;
  size_t length;
  uint8_t leadBits;
  char32_t least;
};
constexpr Utf8Form kUtf8Forms[] = {
    {0xC2, 0xDF, 2, 0x1F, 0x80},
    {0xE0, 0xEF, 3, 0x0F, 0x800},
    {0xF0, 0xF4, 4, 0x07, 0x10000},
};

constexpr bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }
constexpr bool IsSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }
constexpr char32_t kLastCodePoint = 0x10FFFF;

using ReverseEntry = std::pair<char32_t, uint8_t>;

// The glyphs above 7Fh and of the control codes, sorted by code point.
const std::vector<ReverseEntry>& ReverseTable() {
  static const std::vector<ReverseEntry> table = [] {
    std::vector<ReverseEntry> entries;
    for (int c = 0x01; c <= 0xFE; ++c)
      if (c < 0x20 || c >= 0x7F) entries.emplace_back(kGlyphs[c], static_cast<uint8_t>(c));
    for (const auto& alias : kAliases) entries.push_back(alias);
    std::sort(entries.begin(), entries.end());
    return entries;
  }();
  return table;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t c) { return kGlyphs[c]; }

const std::string& Cp437ToUtf8(uint8_t c) { return Utf8Glyphs()[c]; }

int UnicodeToCp437(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  const auto& table = ReverseTable();
  auto it = std::lower_bound(table.begin(), table.end(), ReverseEntry{u, 0});
  if (it == table.end() || it->first != u) return -1;
  return it->second;
}

const std::array<Utf8Glyph, 256>& Utf8GlyphTable() {
  static const std::array<Utf8Glyph, 256> table = [] {
    std::array<Utf8Glyph, 256> glyphs;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const std::string& utf8 = Utf8Glyphs()[i];
      glyphs[i].length = static_cast<uint8_t>(utf8.size());
      std::copy(utf8.begin(), utf8.end(), glyphs[i].bytes);
    }
    return glyphs;
  }();
  return table;
}

void AppendUtf8FromCp437(std::string_view cp437, std::string& out) {
  const std::array<Utf8Glyph, 256>& glyphs = Utf8GlyphTable();
  // A piece of the text at a time into a buffer on the stack, each glyph's
  // three bytes copied whole and the end moved by its length, then
  // appended in one go.
  constexpr size_t kPiece = 512;
  char piece[kPiece * sizeof(Utf8Glyph::bytes)];
  while (!cp437.empty()) {
    const std::string_view input = cp437.substr(0, kPiece);
    cp437.remove_prefix(input.size());
    size_t n = 0;
    for (char c : input) {
      const Utf8Glyph& glyph = glyphs[static_cast<uint8_t>(c)];
      std::memcpy(piece + n, glyph.bytes, sizeof glyph.bytes);
      n += glyph.length;
    }
    out.append(piece, n);
  }
}

std::string Utf8FromCp437(std::string_view cp437) {
  std::string utf8;
  AppendUtf8FromCp437(cp437, utf8);
  return utf8;
}

Utf8Char DecodeUtf8Char(std::string_view text) {
  const auto lead = static_cast<uint8_t>(text[0]);
  if (lead < 0x80) return {1, lead, true};
  for (const Utf8Form& form : kUtf8Forms) {
    if (lead < form.lowLead || lead > form.highLead) continue;
    char32_t u = lead & form.leadBits;
    for (size_t k = 1; k < form.length; ++k) {
      if (k >= text.size()) return {0, -1};
      const auto b = static_cast<uint8_t>(text[k]);
      if (!IsContinuation(b)) return {k, -1};
      u = u << 6 | (b & 0x3F);
    }
    if (u < form.least || IsSurrogate(u) || u > kLastCodePoint) return {form.length, -1};
    return {form.length, UnicodeToCp437(u), true};
  }
  return {1, -1};
}

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const Utf8Char c = DecodeUtf8Char(text);
    if (!c.valid) return false;
    text.remove_prefix(c.length);
  }
  return true;
}

std::string Cp437FromUtf8(std::string_view utf8, Undecoded undecoded) {
  std::string cp437;
  while (!utf8.empty()) {
    Utf8Char c = DecodeUtf8Char(utf8);
    if (c.length == 0) c.length = utf8.size();
    if (c.cp437 >= 0)
      cp437 += static_cast<char>(c.cp437);
    else if (undecoded == Undecoded::kKeptAsBytes)
      cp437.append(utf8.substr(0, c.length));
    utf8.remove_prefix(c.length);
  }
  return cp437;
}

}  // namespace platform
