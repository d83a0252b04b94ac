// An advisory lock that the nodes of one door directory share: a kernel
// lock on the directory itself, which the kernel drops when the process
// holding it ends in any way (a kill included), so nothing is ever left for
// a sysop to clean up, and no lock file is made.
#pragma once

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
  ~DirectoryLock() { Release(); }

  // Takes the lock on the directory, waiting at most timeoutMs for another
  // process to give it back.
  LockResult Acquire(const std::string& directory, int timeoutMs, std::string& reason);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
