#include "door/rlogin.h"

#include <charconv>
#include <cstring>

namespace {

// A window-size message: these four bytes, then rows, columns, and the
// width and height in pixels, each 16 bits, high byte first.
constexpr uint8_t kWindowMagic[4] = {0xFF, 0xFF, 's', 's'};
constexpr size_t kWindowMessageSize = 12;

// Takes one byte of the logon strings.
void TakeLogonByte(RLoginDecoder& d, uint8_t c) {
  using Phase = RLoginDecoder::Phase;
  if (d.phase == Phase::kLeadingNul) {
    d.phase = c == 0 ? Phase::kStrings : Phase::kBroken;
    return;
  }
  std::string* fields[] = {&d.logon.clientUser, &d.logon.serverUser, &d.logon.terminal};
  if (c == 0) {
    if (++d.field == 3) d.phase = Phase::kCaller;
    return;
  }
  std::string& field = *fields[d.field];
  if (field.size() >= kRLoginStringMax) {
    d.phase = Phase::kBroken;
    return;
  }
  field.push_back(static_cast<char>(c));
}

void TakeWindowSize(RLoginDecoder& d) {
  d.rows = static_cast<uint16_t>(d.pending[4] << 8 | d.pending[5]);
  d.columns = static_cast<uint16_t>(d.pending[6] << 8 | d.pending[7]);
}

std::string WithoutControls(const std::string& text) {
  std::string kept;
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b != 0x7F) kept.push_back(c);
  }
  return kept;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

size_t RLoginDecode(RLoginDecoder& d, uint8_t* bytes, size_t count) {
  using Phase = RLoginDecoder::Phase;
  // The start of a message held back last time that may yet be the
  // caller's: put back in front and looked at again with the rest.
  if (d.phase == Phase::kCaller && d.pendingCount > 0 && d.pendingCount < 4) {
    std::memmove(bytes + d.pendingCount, bytes, count);
    std::memcpy(bytes, kWindowMagic, d.pendingCount);
    count += d.pendingCount;
    d.pendingCount = 0;
  }
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t c = bytes[i];
    if (d.phase == Phase::kBroken) return 0;
    if (d.phase != Phase::kCaller) {
      TakeLogonByte(d, c);
      continue;
    }
    size_t& held = d.pendingCount;
    if (held >= 4) {
      d.pending[held++] = c;
      if (held == kWindowMessageSize) {
        TakeWindowSize(d);
        held = 0;
      }
      continue;
    }
    if (c == kWindowMagic[held]) {
      d.pending[held++] = c;
      continue;
    }
    // FFh FFh FFh: the first FFh was the caller's, the other two may still
    // start a message.
    if (held == 2 && c == 0xFF) {
      bytes[kept++] = 0xFF;
      continue;
    }
    // What was held was the caller's after all.
    for (size_t k = 0; k < held; ++k) bytes[kept++] = kWindowMagic[k];
    held = 0;
    if (c == kWindowMagic[0]) {
      d.pending[held++] = c;
      continue;
    }
    bytes[kept++] = c;
  }
  return kept;
}

RLoginName SplitRLoginName(const std::string& serverUser) {
  const std::string name = WithoutControls(serverUser);
  RLoginName split;
  const size_t close = name.find(']');
  if (!name.empty() && name[0] == '[' && close != std::string::npos) {
    split.tag = Trimmed(name.substr(1, close - 1));
    split.alias = Trimmed(name.substr(close + 1));
  } else {
    split.alias = Trimmed(name);
  }
  return split;
}

std::string RLoginPlayerName(const RLoginName& name, size_t maxLength) {
  if (name.tag.empty()) return name.alias.substr(0, maxLength);
  const std::string board = " (" + name.tag + ")";
  if (board.size() >= maxLength) return name.alias.substr(0, maxLength);
  return Trimmed(name.alias.substr(0, maxLength - board.size())) + board;
}

int32_t RLoginTerminalSpeed(const std::string& terminal) {
  const size_t slash = terminal.rfind('/');
  if (slash == std::string::npos) return 0;
  int32_t speed = 0;
  const char* first = terminal.data() + slash + 1;
  const char* last = terminal.data() + terminal.size();
  auto [end, error] = std::from_chars(first, last, speed);
  if (error != std::errc() || end != last || speed <= 0) return 0;
  return speed;
}

bool ParseAllowRule(const std::string& text, AllowRule& rule) {
  const size_t slash = text.find('/');
  const std::string address = text.substr(0, slash);
  bool ipv4 = false;
  if (!platform::ParseNetAddress(address, rule.address, ipv4)) return false;
  const int bits = ipv4 ? 32 : 128;
  int prefix = bits;
  if (slash != std::string::npos) {
    const char* first = text.data() + slash + 1;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, prefix);
    if (first == last || error != std::errc() || end != last || prefix < 0 || prefix > bits)
      return false;
  }
  // An IPv4 address sits in the last 32 of the 128 bits.
  rule.prefixBits = ipv4 ? prefix + 96 : prefix;
  return true;
}

bool PeerAllowed(const std::vector<AllowRule>& rules, const platform::NetAddress& peer) {
  for (const AllowRule& rule : rules) {
    bool match = true;
    for (int bit = 0; bit < rule.prefixBits && match; ++bit) {
      const int byte = bit / 8, mask = 0x80 >> (bit % 8);
      match = (rule.address.bytes[byte] & mask) == (peer.bytes[byte] & mask);
    }
    if (match) return true;
  }
  return false;
}
