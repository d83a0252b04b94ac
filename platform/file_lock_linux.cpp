#include "platform/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/clock.h"

namespace platform {

namespace {

void SleepMs(int ms) {
  timespec pause{0, static_cast<long>(ms) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

LockResult DirectoryLock::Acquire(const std::string& directory, int timeoutMs,
                                  std::string& reason) {
  Release();
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return LockResult::kUnavailable;
  }
  const int64_t deadline = MonotonicMilliseconds() + timeoutMs;
  // The game's files are held for milliseconds at a time: a waiter looks
  // again every millisecond, so that it follows the holder at once.
  constexpr int kPauseMs = 1;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return LockResult::kHeld;
    }
    const int error = errno;
    if (error != EWOULDBLOCK && error != EINTR) {
      close(fd);
      reason = std::strerror(error);
      return LockResult::kUnavailable;
    }
    const int64_t left = deadline - MonotonicMilliseconds();
    if (left <= 0) {
      close(fd);
      return LockResult::kBusy;
    }
    SleepMs(static_cast<int>(std::min<int64_t>(kPauseMs, left)));
  }
}

void DirectoryLock::Release() {
  if (fd_ < 0) return;
  // Closing the descriptor gives the lock back.
  close(fd_);
  fd_ = -1;
}

}  // namespace platform
