#include "platform/status_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/unique_fd.h"

namespace platform {

namespace {

// A status file is a few lines: anything longer is not one.
constexpr off_t kMaxStatusBytes = 64 * 1024;

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string Failure(const char* call, const std::string& path, int error) {
  return std::string(call) + " " + path + ": " + std::strerror(error);
}

// Removes the new files of the name that writers killed half-way left.
// Each writer names its new file by its process id: one whose process has
// ended is nobody's.
void RemoveAbandonedFiles(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
  constexpr std::string_view kSuffix = ".new";
  for (const std::string& name : DirectoryNames(directory)) {
    if (name.size() <= prefix.size() + kSuffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 || !std::string_view(name).ends_with(kSuffix))
      continue;
    const std::string_view digits(name.data() + prefix.size(),
                                  name.size() - prefix.size() - kSuffix.size());
    long pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) continue;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      unlink((directory + "/" + name).c_str());
  }
}

}  // namespace

std::string StatusFile::Publish(const std::string& path, const std::string& contents) {
  if (fd_ < 0) RemoveAbandonedFiles(path);
  // The new contents go to a file of this process's own; it is locked
  // before it takes the name, so that the name never shows an unlocked
  // file while this program runs.
  const std::string fresh = path + "." + std::to_string(getpid()) + ".new";
  unlink(fresh.c_str());
  std::string failure;
  {
    UniqueFd writer(open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!writer) return Failure("cannot create", fresh, errno);
    if (!WriteAll(writer.Get(), contents)) failure = Failure("cannot write", fresh, errno);
  }
  // The lock is held on a descriptor for reading, which is all it needs:
  // nothing is written through it, and letting it go writes nothing.
  UniqueFd fd;
  if (failure.empty()) {
    fd.Reset(open(fresh.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd)
      failure = Failure("cannot open", fresh, errno);
    else if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
      failure = Failure("cannot lock", fresh, errno);
    // No sync: the file says what runs now, and after a crash of the
    // system nothing runs any more (an empty or old file is then stale).
    else if (rename(fresh.c_str(), path.c_str()) != 0)
      failure = Failure("cannot rename to", path, errno);
  }
  if (!failure.empty()) {
    unlink(fresh.c_str());
    return failure;
  }
  // The old file's lock goes only now that the new one has the name.
  if (fd_ >= 0) close(fd_);
  fd_ = fd.Release();
  path_ = path;
  return "";
}

void StatusFile::Remove() {
  if (fd_ < 0) return;
  struct stat mine{}, named{};
  // Another program may have put a file of its own under the name since.
  if (fstat(fd_, &mine) == 0 && stat(path_.c_str(), &named) == 0 && SameFile(mine, named))
    unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
}

StatusState ReadStatusFile(const std::string& path, std::string& contents) {
  // A writer that replaces the file between the open and the look at the
  // name is alive: the file is read again, a few times at most.
  for (int attempt = 0; attempt < 8; ++attempt) {
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd) {
      if (errno == ENOENT) return StatusState::kGone;
      contents = Failure("cannot open", path, errno);
      return StatusState::kUnreadable;
    }
    struct stat opened{};
    if (fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_size > kMaxStatusBytes) {
      contents = path + " is not a status file";
      return StatusState::kUnreadable;
    }
    // A published file is never written again: what is read is whole.
    contents.assign(static_cast<size_t>(opened.st_size), '\0');
    size_t done = 0;
    while (done < contents.size()) {
      const ssize_t n = read(fd.Get(), contents.data() + done, contents.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    contents.resize(done);
    if (flock(fd.Get(), LOCK_SH | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return StatusState::kLive;
      contents = Failure("cannot test the lock of", path, errno);
      return StatusState::kUnreadable;
    }
    struct stat named{};
    if (stat(path.c_str(), &named) != 0) return StatusState::kGone;
    if (SameFile(opened, named)) return StatusState::kStale;
  }
  return StatusState::kLive;
}

std::vector<std::string> DirectoryNames(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

}  // namespace platform
