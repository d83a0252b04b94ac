#include "platform/keydecode.h"

#include <string_view>

#include "platform/cp437.h"

namespace platform {

namespace {

constexpr uint8_t kEsc = 0x1B;
// Longest control sequence kept while it waits for its final byte.
constexpr size_t kMaxSequence = 32;

// The extended keys' sequences as xterm, VT220, rxvt and the Linux console
// send them without modifiers, and the PC scan code of each.
struct SequenceRow {
  std::string_view text;
  uint8_t scan;
};
constexpr SequenceRow kSequences[] = {
    {"\x1bOP", 0x3B},   {"\x1bOQ", 0x3C},   {"\x1bOR", 0x3D},   {"\x1bOS", 0x3E},
    {"\x1b[11~", 0x3B}, {"\x1b[12~", 0x3C}, {"\x1b[13~", 0x3D}, {"\x1b[14~", 0x3E},
    {"\x1b[[A", 0x3B},  {"\x1b[[B", 0x3C},  {"\x1b[[C", 0x3D},  {"\x1b[[D", 0x3E},
    {"\x1b[[E", 0x3F},  {"\x1b[15~", 0x3F}, {"\x1b[17~", 0x40}, {"\x1b[18~", 0x41},
    {"\x1b[19~", 0x42}, {"\x1b[20~", 0x43}, {"\x1b[21~", 0x44}, {"\x1b[23~", 0x85},
    {"\x1b[24~", 0x86},
    {"\x1b[H", 0x47},   {"\x1bOH", 0x47},   {"\x1b[1~", 0x47},  {"\x1b[7~", 0x47},
    {"\x1b[F", 0x4F},   {"\x1bOF", 0x4F},   {"\x1b[4~", 0x4F},  {"\x1b[8~", 0x4F},
    {"\x1b[A", 0x48},   {"\x1bOA", 0x48},   {"\x1b[B", 0x50},   {"\x1bOB", 0x50},
    {"\x1b[C", 0x4D},   {"\x1bOC", 0x4D},   {"\x1b[D", 0x4B},   {"\x1bOD", 0x4B},
    {"\x1b[5~", 0x49},  {"\x1b[6~", 0x51},  {"\x1b[2~", 0x52},  {"\x1b[3~", 0x53},
    {"\x1b[Z", 0x0F},
};

enum Modifier : int { kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };

// The scan codes of an extended key held with Shift, Ctrl or Alt.
struct ModifiedRow {
  uint8_t scan, shift, ctrl, alt;
};
constexpr ModifiedRow kModified[] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    {0x47, 0x47, 0x77, 0x97}, {0x48, 0x48, 0x8D, 0x98}, {0x49, 0x49, 0x84, 0x99},
    {0x4B, 0x4B, 0x73, 0x9B}, {0x4D, 0x4D, 0x74, 0x9D}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x50, 0x50, 0x91, 0xA0}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3},
};

// rxvt tells the modifiers of its "~" keys by the final byte instead.
struct TildeFinalRow {
  char final;
  int modifiers;
};
constexpr TildeFinalRow kTildeFinals[] = {
    {'~', 0}, {'$', kShift}, {'^', kCtrl}, {'@', kShift | kCtrl}};

// Alt+key arrives as ESC followed by the key (either case).
struct AltRow {
  char key;
  uint8_t scan;
};
constexpr AltRow kAltKeys[] = {
    {'Q', 0x10}, {'W', 0x11}, {'E', 0x12}, {'R', 0x13}, {'T', 0x14}, {'Y', 0x15},
    {'U', 0x16}, {'I', 0x17}, {'O', 0x18}, {'P', 0x19}, {'A', 0x1E}, {'S', 0x1F},
    {'D', 0x20}, {'F', 0x21}, {'G', 0x22}, {'H', 0x23}, {'J', 0x24}, {'K', 0x25},
    {'L', 0x26}, {'Z', 0x2C}, {'X', 0x2D}, {'C', 0x2E}, {'V', 0x2F}, {'B', 0x30},
    {'N', 0x31}, {'M', 0x32}, {'1', 0x78}, {'2', 0x79}, {'3', 0x7A}, {'4', 0x7B},
    {'5', 0x7C}, {'6', 0x7D}, {'7', 0x7E}, {'8', 0x7F}, {'9', 0x80}, {'0', 0x81},
    {'-', 0x82}, {'=', 0x83},
};

// The PC scan code of Ctrl+@, the key that sends NUL: a NUL passed on as it is
// would read as the start of an extended key.
constexpr uint8_t kCtrlAtScan = 0x03;

void PushExtended(std::deque<uint8_t>& keys, uint8_t scan) {
  keys.push_back(0x00);
  keys.push_back(scan);
}

int AltScan(uint8_t c) {
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  for (const AltRow& row : kAltKeys)
    if (static_cast<uint8_t>(row.key) == c) return row.scan;
  return -1;
}

int SequenceScan(std::string_view text) {
  for (const SequenceRow& row : kSequences)
    if (row.text == text) return row.scan;
  return -1;
}

uint8_t ModifiedScan(uint8_t scan, int modifiers) {
  for (const ModifiedRow& row : kModified) {
    if (row.scan != scan) continue;
    if (modifiers & kCtrl) return row.ctrl;
    if (modifiers & (kAlt | kMeta)) return row.alt;
    if (modifiers & kShift) return row.shift;
    return row.scan;
  }
  return scan;
}

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// An xterm modifier parameter (1 + Shift 1 | Alt 2 | Ctrl 4 | Meta 8), as
// modifier bits; -1 when it is not one.
int XtermModifiers(std::string_view param) {
  if (param.empty() || param.size() > 2 || !AllDigits(param)) return -1;
  int value = param.size() == 1 ? param[0] - '0' : (param[0] - '0') * 10 + (param[1] - '0');
  return value >= 1 && value <= 16 ? value - 1 : -1;
}

// The scan code of a complete CSI or SS3 sequence, or -1 for one that is no
// key (mouse and focus reports, replies, keys the PC does not have).
int ControlSequenceScan(std::string_view seq) {
  const char intro = seq[1];
  const char final = seq.back();
  std::string_view params = seq.substr(2, seq.size() - 3);
  std::string_view first = params;
  int modifiers = 0;
  if (size_t semi = params.find(';'); semi != std::string_view::npos) {
    first = params.substr(0, semi);
    modifiers = XtermModifiers(params.substr(semi + 1));
  } else if (intro == 'O' && !params.empty()) {
    // SS3 with a parameter: an older xterm's modified F1..F4 (ESC O 2 P).
    first = {};
    modifiers = XtermModifiers(params);
  }
  if (modifiers < 0 || first.size() > 2 || !AllDigits(first)) return -1;

  std::string canonical = "\x1b";
  canonical += intro;
  int scan = -1;
  if (final >= 'A' && final <= 'Z') {
    if (first != "" && first != "1") return -1;
    canonical += final;
    scan = SequenceScan(canonical);
    // xterm sends modified F1..F4 as CSI 1;m P..S.
    if (scan < 0 && intro == '[') scan = SequenceScan(std::string("\x1bO") + final);
  } else {
    if (intro != '[' || first.empty()) return -1;
    int finalModifiers = -1;
    for (const TildeFinalRow& row : kTildeFinals)
      if (row.final == final) finalModifiers = row.modifiers;
    if (finalModifiers < 0) return -1;
    modifiers |= finalModifiers;
    canonical += first;
    canonical += '~';
    scan = SequenceScan(canonical);
  }
  if (scan < 0) return -1;
  return ModifiedScan(static_cast<uint8_t>(scan), modifiers);
}

// Decodes the CSI (ESC [) or SS3 (ESC O) sequence at the start of s. Returns
// the bytes it takes, or 0 when the rest has not come yet.
size_t DecodeControlSequence(std::string_view s, std::deque<uint8_t>& keys, bool& discarding) {
  if (s[1] == '[' && s.size() >= 3 && s[2] == '[') {
    // The Linux console's F1..F5: ESC [ [ and one letter.
    if (s.size() < 4) return 0;
    int scan = SequenceScan(s.substr(0, 4));
    if (scan >= 0) PushExtended(keys, static_cast<uint8_t>(scan));
    return 4;
  }
  size_t i = 2;
  for (; i < s.size() && i < kMaxSequence; ++i) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    const bool rxvtShift = b == '$' && s[1] == '[' && i > 2 && AllDigits(s.substr(2, i - 2));
    if ((b >= 0x40 && b <= 0x7E) || rxvtShift) {
      if (b == 'M' && i == 2 && s[1] == '[') {
        // An X10 mouse report: three raw bytes follow.
        return s.size() >= 6 ? 6 : 0;
      }
      int scan = ControlSequenceScan(s.substr(0, i + 1));
      if (scan >= 0) PushExtended(keys, static_cast<uint8_t>(scan));
      return i + 1;
    }
    // A byte that cannot be in the sequence ends it unfinished: what came
    // so far is dropped and the byte is read anew.
    if (b < 0x20 || b > 0x7E) return i;
  }
  if (i >= kMaxSequence) {
    discarding = true;
    return i;
  }
  return 0;
}

// Decodes the ESC at the start of s.
size_t DecodeEscape(std::string_view s, std::deque<uint8_t>& keys, bool& discarding) {
  if (s.size() < 2) return 0;
  const uint8_t next = static_cast<uint8_t>(s[1]);
  if (next == '[' || next == 'O') return DecodeControlSequence(s, keys, discarding);
  if (int scan = AltScan(next); scan >= 0) {
    PushExtended(keys, static_cast<uint8_t>(scan));
    return 2;
  }
  // The Escape key, typed just before the next byte (which may be another
  // ESC, so that one stays pending in its turn).
  keys.push_back(kEsc);
  return 1;
}

// Decodes the UTF-8 character at the start of s into its code page 437 byte;
// a character the code page lacks and broken UTF-8 are dropped.
size_t DecodeUtf8(std::string_view s, std::deque<uint8_t>& keys) {
  const Utf8Char c = DecodeUtf8Char(s);
  if (c.cp437 >= 0) keys.push_back(static_cast<uint8_t>(c.cp437));
  return c.length;
}

// Decodes the key at the start of s; returns the bytes it takes, or 0 when
// more bytes must come first.
size_t DecodeAt(std::string_view s, std::deque<uint8_t>& keys, bool& discarding) {
  const uint8_t b = static_cast<uint8_t>(s[0]);
  if (discarding) {
    if (b >= 0x20 && b <= 0x3F) return 1;
    discarding = false;
    if (b >= 0x40 && b <= 0x7E) return 1;
  }
  if (b == kEsc) return DecodeEscape(s, keys, discarding);
  if (b >= 0x80) return DecodeUtf8(s, keys);
  if (b == 0x00) {
    PushExtended(keys, kCtrlAtScan);
  } else {
    // The Backspace key of a terminal sends DEL; the PC's sends BS.
    keys.push_back(b == 0x7F ? 0x08 : b);
  }
  return 1;
}

}  // namespace

void KeyDecoder::Feed(const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  pending_.append(reinterpret_cast<const char*>(bytes), count);
  Decode();
}

void KeyDecoder::Decode() {
  const std::string_view s = pending_;
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t used = DecodeAt(s.substr(pos), keys_, discarding_);
    if (used == 0) break;
    pos += used;
  }
  pending_.erase(0, pos);
}

void KeyDecoder::Timeout() {
  if (pending_ == "\x1b") {
    keys_.push_back(kEsc);
  } else if (pending_ == "\x1bO") {
    PushExtended(keys_, static_cast<uint8_t>(AltScan('O')));
  }
  pending_.clear();
  discarding_ = false;
}

}  // namespace platform
