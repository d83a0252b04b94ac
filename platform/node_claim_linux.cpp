#include "platform/node_claim.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

// The claim, held for the program's life: closing its descriptor would
// give the node back.
struct NodeClaimState {
  int fd = -1;
  int node = 0;
};

NodeClaimState claim;

}  // namespace

int ClaimFreeNode(const std::string& name, int last, std::string& reason) {
  if (claim.fd >= 0) return claim.node;
  const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0660);
  if (fd < 0) {
    reason = "open " + name + ": " + std::strerror(errno);
    return -1;
  }
  for (int node = 1; node <= last; ++node) {
    // An open file description's lock: held by this open of the file alone,
    // so no other descriptor of the process can drop it by closing.
    struct flock byte {};
    byte.l_type = F_WRLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = node;
    byte.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &byte) == 0) {
      claim = NodeClaimState{fd, node};
      return node;
    }
    if (errno != EAGAIN && errno != EACCES) {
      reason = "lock " + name + ": " + std::strerror(errno);
      close(fd);
      return -1;
    }
  }
  close(fd);
  return 0;
}

}  // namespace platform
