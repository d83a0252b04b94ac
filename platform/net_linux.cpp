#include "platform/net.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

NetAddress MappedIpv4(const in_addr& address) {
  NetAddress result;
  result.bytes[10] = result.bytes[11] = 0xFF;
  std::memcpy(result.bytes.data() + 12, &address, 4);
  return result;
}

bool IsMappedIpv4(const NetAddress& address) {
  for (size_t i = 0; i < 10; ++i)
    if (address.bytes[i] != 0) return false;
  return address.bytes[10] == 0xFF && address.bytes[11] == 0xFF;
}

}  // namespace

bool ParseNetAddress(const std::string& text, NetAddress& address, bool& ipv4) {
  in_addr four{};
  if (inet_pton(AF_INET, text.c_str(), &four) == 1) {
    address = MappedIpv4(four);
    ipv4 = true;
    return true;
  }
  in6_addr six{};
  if (inet_pton(AF_INET6, text.c_str(), &six) == 1) {
    std::memcpy(address.bytes.data(), &six, 16);
    ipv4 = false;
    return true;
  }
  return false;
}

std::string NetAddressText(const NetAddress& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (IsMappedIpv4(address))
    inet_ntop(AF_INET, address.bytes.data() + 12, text, sizeof text);
  else
    inet_ntop(AF_INET6, address.bytes.data(), text, sizeof text);
  return text;
}

bool SocketPeerAddress(int fd, NetAddress& address) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
  if (peer.ss_family == AF_INET) {
    address = MappedIpv4(reinterpret_cast<const sockaddr_in&>(peer).sin_addr);
    return true;
  }
  if (peer.ss_family == AF_INET6) {
    std::memcpy(address.bytes.data(), &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, 16);
    return true;
  }
  return false;
}

UniqueFd ConnectTcp(const std::string& host, const std::string& port, std::string& why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  // No host: getaddrinfo gives the loopback addresses.
  const int looked = getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found);
  if (looked != 0) {
    why = gai_strerror(looked);
    return UniqueFd();
  }
  why = "no address";
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    UniqueFd fd(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (!fd) {
      why = std::strerror(errno);
      continue;
    }
    if (connect(fd.Get(), a->ai_addr, a->ai_addrlen) == 0) {
      // Keys go out as they are typed.
      const int on = 1;
      setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      freeaddrinfo(found);
      return fd;
    }
    why = std::strerror(errno);
  }
  freeaddrinfo(found);
  return UniqueFd();
}

}  // namespace platform
