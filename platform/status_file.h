// A small status file that a running program keeps about itself, and that
// other programs read without ever waiting for it. The writer holds a kernel
// lock on the file for as long as it runs: the kernel drops the lock when
// the writer ends in any way (a kill included), so a reader that can take
// the lock knows that the file was left by a program that has gone.
#pragma once

#include <string>
#include <vector>

namespace platform {

class StatusFile {
 public:
  StatusFile() = default;
  StatusFile(const StatusFile&) = delete;
  StatusFile& operator=(const StatusFile&) = delete;
  ~StatusFile() { Remove(); }

  // Puts the contents under the name as a whole: they are written to a new
  // file beside it, locked, and renamed over the old one, so that a reader
  // finds the old contents or the new, never a mixture, and the file under
  // the name is locked at every moment. Returns "" or why it failed.
  std::string Publish(const std::string& path, const std::string& contents);
  // Removes the file (when it is still this writer's) and gives the lock
  // back.
  void Remove();
  bool Published() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
};

enum class StatusState {
  // A running program holds the file: the contents are its own.
  kLive,
  // Nobody holds it: the program that wrote it has ended without removing
  // it. The contents are what it last wrote.
  kStale,
  // There is no such file (or it went while it was read).
  kGone,
  // It could not be read; `contents` holds why.
  kUnreadable,
};

// Reads a status file without waiting: whether its writer still runs, and
// what it holds.
StatusState ReadStatusFile(const std::string& path, std::string& contents);

// The names of the entries of a directory (without "." and ".."), in no
// particular order; empty when it cannot be read.
std::vector<std::string> DirectoryNames(const std::string& directory);

}  // namespace platform
