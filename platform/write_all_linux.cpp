/*
 * Loops over write until the whole buffer is out, keeping the progress in done so that a partial
 * write resumes at the first byte left over.
 */
#include "platform/write_all.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

bool WriteAll(int fd, const char* data, size_t size, int waitMs) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{fd, POLLOUT, 0};
      const int ready = poll(&wait, 1, waitMs);
      // An interrupted wait starts again with the full waitMs.
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) errno = EAGAIN;
      if (ready <= 0 || (wait.revents & POLLOUT) == 0) return false;
      continue;
    }
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace platform
