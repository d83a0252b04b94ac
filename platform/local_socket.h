// Unix sockets of whole packets between programs of one machine: a program
// listens on a name in a directory, for its own user only, and others
// connect there. Every call here returns at once: nothing ever waits for
// the other side.
#pragma once

#include <string>

#include "platform/unique_fd.h"

namespace platform {

// Listens at the path (best relative to the current directory, so that the
// directory's own path may be of any length), mode 0600. A socket there
// that nobody listens on any more (its program was killed) is replaced; a
// socket that another program still listens on, or a file of another kind,
// is left alone and the call fails.
struct ListenResult {
  UniqueFd fd;  // the listening descriptor, or none
  // Another program listens at the path.
  bool taken = false;
  std::string reason;  // why there is no descriptor
};
ListenResult ListenLocalSocket(const std::string& path);

// Takes a connection that is waiting, or none (`failed` is set when the
// listener itself fails, e.g. with no descriptor left, rather than having
// no connection waiting). What the new connection may hold unread at the
// other side is kept to about sendBufferBytes.
UniqueFd AcceptLocalSocket(int listener, int sendBufferBytes, bool& failed);

// Connects to the program listening at the path, or none with why in
// `reason`.
UniqueFd ConnectLocalSocket(const std::string& path, std::string& reason);

// Removes the listening socket's name.
void RemoveLocalSocket(const std::string& path);

enum class SendResult {
  kSent,
  // The other side has not read enough of what it was sent: nothing of
  // this packet was sent.
  kFull,
  // The other side has gone.
  kGone,
};
SendResult SendPacket(int fd, const std::string& packet);

enum class ReceiveResult { kPacket, kNone, kClosed };
// The next packet waiting, without waiting for one.
ReceiveResult ReceivePacket(int fd, std::string& packet);

}  // namespace platform
