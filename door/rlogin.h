// RLogin (BSD rlogin) as a door server speaks it: the client's logon
// strings, the window-size messages taken out of the caller's bytes, the
// caller's name and board from the server-user name, and the allow list of
// peers. Pure logic: bytes in, bytes and facts out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net.h"

// The longest logon string taken; a longer one is no RLogin client.
constexpr size_t kRLoginStringMax = 256;
// The bytes a window-size message may hold back at the end of a read: the
// decoder's buffer needs this much room after the bytes read.
constexpr size_t kRLoginHeldMax = 3;
// What the server sends as urgent data to ask for the window size.
constexpr uint8_t kRLoginWindowRequest = 0x80;

// The client's logon: a NUL, then the client's user name, the server's user
// name and the terminal type/speed, each ended by a NUL.
struct RLoginLogon {
  std::string clientUser;
  std::string serverUser;
  std::string terminal;
};

struct RLoginDecoder {
  enum class Phase { kLeadingNul, kStrings, kCaller, kBroken };
  Phase phase = Phase::kLeadingNul;
  int field = 0;  // the string being read: 0 client, 1 server, 2 terminal
  RLoginLogon logon;
  // The start of a window-size message (FFh FFh 's' 's' and 8 bytes) read
  // so far; its bytes go to the caller after all when it turns out to be
  // none.
  uint8_t pending[12] = {};
  size_t pendingCount = 0;
  // The last window size the client gave (0: none yet).
  uint16_t rows = 0, columns = 0;
};

// True once the logon strings have all come.
inline bool RLoginLogonDone(const RLoginDecoder& d) {
  return d.phase == RLoginDecoder::Phase::kCaller;
}
// True when the first bytes were no RLogin logon (no leading NUL, a string
// too long).
inline bool RLoginBroken(const RLoginDecoder& d) { return d.phase == RLoginDecoder::Phase::kBroken; }

// Takes the logon and the window-size messages out of count bytes at
// bytes, in place, and returns how many of the caller's own are left at
// the front. The buffer must have kRLoginHeldMax bytes of room after count:
// bytes held back from the last call that were no message after all come
// first.
size_t RLoginDecode(RLoginDecoder& d, uint8_t* bytes, size_t count);

// The server-user name: "[TAG]alias" names the caller's board; a name
// without the brackets has no tag. Control characters are left out and the
// alias trimmed.
struct RLoginName {
  std::string tag;
  std::string alias;
};
RLoginName SplitRLoginName(const std::string& serverUser);
// The name the player is kept and shown under: "alias (TAG)" within
// maxLength characters (the alias is cut to make room), or the alias alone
// without a tag.
std::string RLoginPlayerName(const RLoginName& name, size_t maxLength);
// The speed of "type/speed", or 0 when there is none.
int32_t RLoginTerminalSpeed(const std::string& terminal);

// An allow list entry: the peers whose address starts with the first bits
// of address.
struct AllowRule {
  platform::NetAddress address;
  int prefixBits = 128;
};
// Reads "ADDRESS/PREFIX" (IPv4 or IPv6; no /PREFIX: that address alone);
// false when it is neither, or the prefix is out of the address's range.
bool ParseAllowRule(const std::string& text, AllowRule& rule);
bool PeerAllowed(const std::vector<AllowRule>& rules, const platform::NetAddress& peer);
