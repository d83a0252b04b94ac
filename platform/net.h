// Network addresses and TCP connections: the peer of a socket the door was
// handed, the addresses of an allow list, and a connection the door makes
// itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/unique_fd.h"

namespace platform {

// An IPv6 address; an IPv4 address is held as ::ffff:a.b.c.d, so that one
// rule matches a peer whichever kind of socket it came in on.
struct NetAddress {
  std::array<uint8_t, 16> bytes{};
  bool operator==(const NetAddress& other) const = default;
};

// Reads an IPv4 (dotted) or IPv6 address; false when the text is neither.
// ipv4 tells which it was.
bool ParseNetAddress(const std::string& text, NetAddress& address, bool& ipv4);
// The address as text: dotted for an IPv4 one.
std::string NetAddressText(const NetAddress& address);
// The address of the peer of a connected TCP socket; false for anything
// else (not a socket, a Unix socket, nothing connected).
bool SocketPeerAddress(int fd, NetAddress& address);

// Connects to a TCP port; host empty means the loopback address. Returns
// the connected socket, or an invalid one with the reason in why.
UniqueFd ConnectTcp(const std::string& host, const std::string& port, std::string& why);

}  // namespace platform
