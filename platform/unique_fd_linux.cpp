#include <unistd.h>

#include "platform/unique_fd.h"

namespace platform {

void UniqueFd::Reset(int fd) {
  const int old = std::exchange(fd_, fd);
  // A failed close still releases the descriptor on Linux: never retry it.
  if (old >= 0 && old != fd) close(old);
}

}  // namespace platform
