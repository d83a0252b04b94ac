// An advisory lock that the nodes of one door directory share: a kernel
// lock on the directory itself, which the kernel drops when the process
// holding it ends in any way (a kill included), so nothing is ever left for
// a sysop to clean up. Once one has had to wait for it, those who want it
// wait in line (the file queue.lock in the directory, whose byte locks the
// kernel drops the same way), each woken once, when the one ahead has
// given the lock back.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class LockResult {
  kHeld,
  // Another process held the lock for the whole time given.
  kBusy,
  // The filesystem (or the directory's permissions) gives no locks here;
  // `reason` says why.
  kUnavailable,
};

class DirectoryLock {
 public:
  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();

  // Takes the lock on the directory, waiting at most timeoutMs for another
  // process to give it back.
  LockResult Acquire(const std::string& directory, int timeoutMs, std::string& reason);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  // Opens the line's file (making it with `create`); false when there is
  // none to be had.
  bool OpenLine(const std::string& directory, bool create);
  // Takes a ticket and holds its slot; false when the line cannot be
  // joined.
  bool JoinLine();
  // Whether the one ahead in line has given its slot back (waiting for it
  // with `wait`; false with errno EINTR when a signal ends the wait).
  bool AheadIsGone(bool wait);
  // Gives the slot back (and begins the line's file again when it has
  // grown long and nobody is behind).
  void LeaveLine();

  int fd_ = -1;
  // The line's file, kept open once there is one; the ticket and whether
  // its slot is held.
  int lineFd_ = -1;
  std::string lineDirectory_;
  uint64_t ticket_ = 0;
  bool inLine_ = false;
};

}  // namespace platform
