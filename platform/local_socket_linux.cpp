#include "platform/local_socket.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace platform {

namespace {

// The largest packet read: a whole screen and then some.
constexpr size_t kMaxPacketBytes = 16 * 1024;

bool Address(const std::string& path, sockaddr_un& address, std::string& reason) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    reason = "the socket's path " + path + " is longer than a socket's name may be (" +
             std::to_string(sizeof address.sun_path - 1) + " bytes)";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

UniqueFd NewSocket(std::string& reason) {
  UniqueFd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) reason = std::string("socket: ") + std::strerror(errno);
  return fd;
}

// Whether a program listens at the address.
bool Listening(const sockaddr_un& address) {
  std::string ignored;
  UniqueFd probe = NewSocket(ignored);
  if (!probe) return false;
  const int result =
      connect(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return result == 0 || errno == EAGAIN || errno == EINPROGRESS;
}

}  // namespace

ListenResult ListenLocalSocket(const std::string& path) {
  ListenResult result;
  sockaddr_un address;
  if (!Address(path, address, result.reason)) return result;
  struct stat there{};
  if (lstat(path.c_str(), &there) == 0) {
    if (!S_ISSOCK(there.st_mode)) {
      result.reason = path + " is there and is no socket";
      return result;
    }
    if (Listening(address)) {
      result.taken = true;
      result.reason = "another program listens on " + path;
      return result;
    }
    unlink(path.c_str());
  }
  UniqueFd fd = NewSocket(result.reason);
  if (!fd) return result;
  // The socket is made with the owner's permissions only, from the start.
  const mode_t previous = umask(0177);
  const int bound = bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int bindError = errno;
  umask(previous);
  if (bound != 0) {
    // Another door bound the name between the look and the bind: it
    // listens there now.
    result.taken = bindError == EADDRINUSE;
    result.reason = "bind " + path + ": " + std::strerror(bindError);
    return result;
  }
  if (listen(fd.Get(), 8) != 0) {
    result.reason = "listen " + path + ": " + std::strerror(errno);
    unlink(path.c_str());
    return result;
  }
  result.fd = std::move(fd);
  return result;
}

UniqueFd AcceptLocalSocket(int listener, int sendBufferBytes, bool& failed) {
  failed = false;
  UniqueFd fd;
  for (;;) {
    fd.Reset(accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (fd || (errno != EINTR && errno != ECONNABORTED)) break;
  }
  if (!fd) failed = errno != EAGAIN && errno != EWOULDBLOCK;
  if (fd && sendBufferBytes > 0)
    setsockopt(fd.Get(), SOL_SOCKET, SO_SNDBUF, &sendBufferBytes, sizeof sendBufferBytes);
  return fd;
}

UniqueFd ConnectLocalSocket(const std::string& path, std::string& reason) {
  sockaddr_un address;
  if (!Address(path, address, reason)) return UniqueFd();
  UniqueFd fd = NewSocket(reason);
  if (!fd) return fd;
  if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // EAGAIN: the listener has not yet taken the connections waiting.
    reason = std::strerror(errno);
    return UniqueFd();
  }
  return fd;
}

void RemoveLocalSocket(const std::string& path) { unlink(path.c_str()); }

SendResult SendPacket(int fd, const std::string& packet) {
  for (;;) {
    if (send(fd, packet.data(), packet.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0)
      return SendResult::kSent;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS ? SendResult::kFull
                                                                       : SendResult::kGone;
  }
}

ReceiveResult ReceivePacket(int fd, std::string& packet) {
  packet.resize(kMaxPacketBytes);
  for (;;) {
    const ssize_t n = recv(fd, packet.data(), packet.size(), MSG_DONTWAIT);
    if (n > 0) {
      packet.resize(static_cast<size_t>(n));
      return ReceiveResult::kPacket;
    }
    if (n < 0 && errno == EINTR) continue;
    packet.clear();
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReceiveResult::kNone;
    return ReceiveResult::kClosed;
  }
}

}  // namespace platform
