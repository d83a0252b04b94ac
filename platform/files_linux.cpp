#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/file_error.h"
#include "platform/files.h"
#include "platform/unique_fd.h"
#include "platform/write_all.h"

namespace platform {

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void SplitPath(const std::string& path, std::string& directory,
               std::string& name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    directory = "";
    name = path;
  } else {
    directory = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
}


}  // namespace

std::string ResolveFileName(const std::string& path) {
  if (path.empty() || IsRegularFile(path)) return path;
  std::string directory, name;
  SplitPath(path, directory, name);
  if (name.empty()) return path;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return path;
  std::string found = path;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0 &&
        IsRegularFile(directory + entry->d_name)) {
      found = directory + entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

bool FileExists(const std::string& path) {
  return !path.empty() && IsRegularFile(ResolveFileName(path));
}

int ReadWholeFile(const std::string& path, std::string& contents) {
  const FileOperation operation("read", path);
  contents.clear();
  std::string actual = ResolveFileName(path);
  int fd = open(actual.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, false);
  struct stat info{};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return NoteFileError(EISDIR, kDosAccessDenied);
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      const int code = DosErrorFromErrno(error, false);
      close(fd);
      contents.clear();
      return code == kDosAccessDenied ? code : NoteFileError(error, kDosReadError);
    }
    if (n == 0) break;
    contents.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return kDosOk;
}

namespace {

// Symbolic links followed before a name counts as a loop, as the kernel does.
constexpr int kMaxLinks = 40;
// How long a bulletin pipe's reader may keep the door waiting.
constexpr int kPipeWaitMs = 5000;
// The temporary file of NAME is ".NAME.tmp" and six letters or digits.
constexpr char kTemporaryInfix[] = ".tmp";
constexpr size_t kTemporarySuffix = 6;

// The name a path stands for in the end: its symbolic links followed, a
// dangling one to the name it points at. False (errno set) on a loop or an
// unreadable link.
bool FollowLinks(std::string& path) {
  for (int links = 0;; ++links) {
    struct stat info{};
    if (lstat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR;
    if (!S_ISLNK(info.st_mode)) return true;
    if (links == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return false;
    target.resize(static_cast<size_t>(n));
    if (target.empty() || target[0] != '/') {
      std::string directory, name;
      SplitPath(path, directory, name);
      target = directory + target;
    }
    path = target;
  }
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

bool IsTemporaryOf(const std::string& entry, const std::string& name) {
  const size_t tail = sizeof kTemporaryInfix - 1 + kTemporarySuffix;
  if (entry.size() < 1 + tail + 1 || entry[0] != '.') return false;
  const std::string base = entry.substr(1, entry.size() - 1 - tail);
  if (!name.empty() && strcasecmp(base.c_str(), name.c_str()) != 0) return false;
  if (entry.compare(entry.size() - tail, sizeof kTemporaryInfix - 1, kTemporaryInfix) != 0)
    return false;
  for (size_t i = entry.size() - kTemporarySuffix; i < entry.size(); ++i)
    if (!isalnum(static_cast<unsigned char>(entry[i]))) return false;
  return true;
}

// Removes the temporary files of `name` (of every name when empty) that a
// writer killed before its rename left in the directory. A writer holds a
// lock on its temporary file from before it has a name until it is renamed,
// so one that can be locked has nobody writing it.
void RemoveStaleTemporaries(DIR* dir, const std::string& name) {
  const int dirFd = dirfd(dir);
  std::vector<std::string> stale;
  while (dirent* entry = readdir(dir))
    if (IsTemporaryOf(entry->d_name, name)) stale.emplace_back(entry->d_name);
  for (const std::string& entry : stale) {
    UniqueFd fd(openat(dirFd, entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat held{}, named{};
    if (!fd || fstat(fd.Get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Still the file that was locked, not a new one of the same name.
    if (fstatat(dirFd, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      unlinkat(dirFd, entry.c_str(), 0);
  }
}

void RemoveStaleTemporaries(const std::string& directory, const std::string& name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return;
  RemoveStaleTemporaries(dir, name);
  closedir(dir);
}

std::string TemporaryName(const std::string& name) {
  static const char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[kTemporarySuffix] = {};
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // No entropy yet: the time and the process make the name, and a name
    // taken is tried again.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t seed = static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(getpid()) << 32 ^
                    static_cast<uint64_t>(now.tv_sec);
    for (unsigned char& byte : random) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      byte = static_cast<unsigned char>(seed >> 56);
    }
  }
  std::string suffix;
  for (unsigned char byte : random) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return "." + name + kTemporaryInfix + suffix;
}

// A new file's contents on the way to their place.
struct TemporaryFile {
  UniqueFd fd;
  // Its name in the directory; empty while it has none (O_TMPFILE).
  std::string name;
  int dirFd = -1;

  ~TemporaryFile() {
    if (!name.empty()) unlinkat(dirFd, name.c_str(), 0);
  }
};

// An unnamed file in the directory where the file system makes one, else a
// named one; false with errno set.
bool MakeTemporary(int dirFd, const std::string& name, TemporaryFile& temporary) {
  temporary.dirFd = dirFd;
  temporary.fd.Reset(openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (temporary.fd) {
    flock(temporary.fd.Get(), LOCK_EX | LOCK_NB);
    return true;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TemporaryName(name);
    temporary.fd.Reset(
        openat(dirFd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (temporary.fd) {
      temporary.name = candidate;
      flock(temporary.fd.Get(), LOCK_EX | LOCK_NB);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Gives the unnamed file a temporary name, so that it can be renamed over
// the old one (a link cannot replace a file).
bool NameTemporary(TemporaryFile& temporary, const std::string& name) {
  if (!temporary.name.empty()) return true;
  const std::string self = "/proc/self/fd/" + std::to_string(temporary.fd.Get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = TemporaryName(name);
    int result = linkat(AT_FDCWD, self.c_str(), temporary.dirFd, candidate.c_str(),
                        AT_SYMLINK_FOLLOW);
    // Without /proc the descriptor itself is linked (where that is allowed).
    if (result != 0 && errno == ENOENT)
      result = linkat(temporary.fd.Get(), "", temporary.dirFd, candidate.c_str(), AT_EMPTY_PATH);
    if (result == 0) {
      temporary.name = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// The owner and group of the file replaced, as far as this process may give
// them; only a failure other than lacking the right is an error.
bool KeepOwner(int fd, const struct stat& old) {
  struct stat now{};
  if (fstat(fd, &now) != 0) return false;
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return true;
  if (errno != EPERM) return false;
  if (now.st_gid == old.st_gid || fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0 ||
      errno == EPERM)
    return true;
  return false;
}


// A local socket listening at the path gets the contents as a stream (or
// one datagram); nobody listening is nobody to tell.
int WriteToSocket(const std::string& path, const std::string& contents) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path)
    return NoteFileError(ENAMETOOLONG, kDosPathNotFound);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  for (int type : {SOCK_STREAM, SOCK_DGRAM, SOCK_SEQPACKET}) {
    UniqueFd fd(socket(AF_UNIX, type | SOCK_CLOEXEC, 0));
    if (!fd) return DosErrorFromErrno(errno, true);
    if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      if (errno == EPROTOTYPE) continue;
      if (errno == ECONNREFUSED || errno == ENOENT) return kDosOk;
      return DosErrorFromErrno(errno, true);
    }
    size_t done = 0;
    while (done < contents.size()) {
      const ssize_t n = send(fd.Get(), contents.data() + done, contents.size() - done, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return DosErrorFromErrno(errno, true);
      done += static_cast<size_t>(n);
    }
    return kDosOk;
  }
  return kDosWriteError;
}

// A device, pipe or socket at the path: written as it is, never replaced.
int WriteInPlace(const std::string& path, const struct stat& info, const std::string& contents) {
  if (S_ISSOCK(info.st_mode)) return WriteToSocket(path, contents);
  // Opening a pipe without a reader would wait for one for ever: it is
  // opened without waiting, and a pipe nobody reads gets nothing.
  UniqueFd fd(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    if (errno == ENXIO && S_ISFIFO(info.st_mode)) return kDosOk;
    return DosErrorFromErrno(errno, true);
  }
  if (!S_ISFIFO(info.st_mode)) {
    const int flags = fcntl(fd.Get(), F_GETFL);
    if (flags >= 0) fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
  }
  if (!WriteAll(fd.Get(), contents.data(), contents.size(), kPipeWaitMs))
    return DosErrorFromErrno(errno, true);
  // Devices and pipes have nothing to sync.
  if (fsync(fd.Get()) != 0 && errno != EINVAL && errno != EROFS)
    return DosErrorFromErrno(errno, true);
  if (close(fd.Release()) != 0) return DosErrorFromErrno(errno, true);
  return kDosOk;
}

// The file at `target` (no link) replaced by a new one with the contents,
// made beside it and renamed over it.
int ReplaceRegularFile(const std::string& target, const struct stat* old,
                       const std::string& contents) {
  std::string directory, name;
  SplitPath(target, directory, name);
  UniqueFd dir(open(directory.empty() ? "." : directory.c_str(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // No directory to make the file in: DOS called that "path not found".
  if (!dir)
    return errno == ENOENT ? NoteFileError(ENOENT, kDosPathNotFound) : DosErrorFromErrno(errno, true);
  RemoveStaleTemporaries(directory, name);

  TemporaryFile temporary;
  if (!MakeTemporary(dir.Get(), name, temporary))
    return errno == ENOENT ? NoteFileError(ENOENT, kDosPathNotFound)
                           : DosErrorFromErrno(errno, true);
  const int fd = temporary.fd.Get();
  // The owner first: a change of owner may clear mode bits.
  if (old != nullptr && !KeepOwner(fd, *old)) return DosErrorFromErrno(errno, true);
  const mode_t mode = old != nullptr ? old->st_mode & 07777 : 0666 & ~CurrentUmask();
  if (fchmod(fd, mode) != 0) return DosErrorFromErrno(errno, true);
  if (!WriteAll(fd, contents.data(), contents.size()) || fsync(fd) != 0)
    return DosErrorFromErrno(errno, true);
  if (!NameTemporary(temporary, name)) return DosErrorFromErrno(errno, true);
  if (renameat(dir.Get(), temporary.name.c_str(), dir.Get(), name.c_str()) != 0)
    return DosErrorFromErrno(errno, true);
  temporary.name.clear();
  // The rename is on the disk only once the directory is.
  if (fsync(dir.Get()) != 0 && errno != EINVAL) return DosErrorFromErrno(errno, true);
  if (close(temporary.fd.Release()) != 0) return DosErrorFromErrno(errno, true);
  return kDosOk;
}

}  // namespace

int ReplaceFile(const std::string& path, const std::string& contents) {
  const FileOperation operation("write", path);
  std::string target = ResolveFileName(path);
  struct stat old{};
  // What is no file (reached through links too, /proc's among them) is
  // written as it is.
  if (stat(target.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
    if (S_ISDIR(old.st_mode)) return NoteFileError(EISDIR, kDosAccessDenied);
    return WriteInPlace(target, old, contents);
  }
  // A link keeps pointing at the file: its target is what is replaced.
  if (!FollowLinks(target)) return DosErrorFromErrno(errno, true);
  if (stat(target.c_str(), &old) != 0) {
    if (errno != ENOENT) return DosErrorFromErrno(errno, true);
    return ReplaceRegularFile(target, nullptr, contents);
  }
  if (!S_ISREG(old.st_mode)) return NoteFileError(0, kDosAccessDenied);
  return ReplaceRegularFile(target, &old, contents);
}

namespace {

int DeleteName(const std::string& actual) {
  // A file without write permission is read-only, and DOS refuses to delete
  // a read-only file.
  struct stat info{};
  if (stat(actual.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      (info.st_mode & S_IWUSR) == 0)
    return NoteFileError(EACCES, kDosAccessDenied);
  if (unlink(actual.c_str()) != 0) return DosErrorFromErrno(errno, true);
  return kDosOk;
}

}  // namespace

int DeleteFile(const std::string& path) {
  const FileOperation operation("delete", path);
  return DeleteName(ResolveFileName(path));
}

int DeleteFileThroughLinks(const std::string& path) {
  const FileOperation operation("delete", path);
  std::string actual = ResolveFileName(path);
  if (!FollowLinks(actual)) return DosErrorFromErrno(errno, true);
  return DeleteName(actual);
}

int SetAsideFile(const std::string& path, const std::string& suffix) {
  const FileOperation operation("set aside", path);
  std::string actual = ResolveFileName(path);
  if (!FollowLinks(actual)) return DosErrorFromErrno(errno, true);
  if (rename(actual.c_str(), (actual + suffix).c_str()) != 0)
    return DosErrorFromErrno(errno, true);
  return kDosOk;
}

void RemoveStaleTemporaryFiles(const std::string& directory) {
  RemoveStaleTemporaries(directory, "");
}

int SetArchiveOnly(const std::string& path) {
  const FileOperation operation("change the mode of", path);
  std::string actual = ResolveFileName(path);
  struct stat info{};
  if (stat(actual.c_str(), &info) != 0) return DosErrorFromErrno(errno, true);
  if (chmod(actual.c_str(), (info.st_mode & 07777) | S_IWUSR) != 0)
    return DosErrorFromErrno(errno, true);
  return kDosOk;
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return "";
  return buffer;
}

int ChangeDirectory(const std::string& path) {
  const FileOperation operation("enter", path);
  if (chdir(path.c_str()) != 0) return DosErrorFromErrno(errno, false);
  return kDosOk;
}

}  // namespace platform

namespace platform {

int RecordFileOpen(RecordFile& file, const std::string& path, size_t recordSize) {
  const FileOperation operation("open", path);
  std::string actual = ResolveFileName(path);
  int fd = open(actual.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, false);
  struct stat info{};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return NoteFileError(EISDIR, kDosAccessDenied);
  }
  file.fd = fd;
  file.recordSize = recordSize;
  return kDosOk;
}

int RecordFileCount(RecordFile& file, int64_t& count) {
  struct stat info{};
  if (fstat(file.fd, &info) != 0) return NoteFileError(errno, kDosReadError);
  count = static_cast<int64_t>(info.st_size) / static_cast<int64_t>(file.recordSize);
  return kDosOk;
}

int RecordFileReadAll(RecordFile& file, std::string& contents) {
  struct stat info{};
  if (fstat(file.fd, &info) != 0) return NoteFileError(errno, kDosReadError);
  contents.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = pread(file.fd, contents.data() + done, contents.size() - done,
                      static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return NoteFileError(errno, kDosReadError);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  contents.resize(done);
  return kDosOk;
}

namespace {

bool WriteAllAt(int fd, const std::string& data, off_t offset) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = pwrite(fd, data.data() + done, data.size() - done,
                       offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;  // nothing written and no reason given
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int RecordFileWrite(RecordFile& file, int64_t index, const std::string& record) {
  off_t offset = static_cast<off_t>(index * static_cast<int64_t>(file.recordSize));
  // The record as it was, so that a write that stops half-way (a full disk)
  // leaves the old record, not half of each.
  std::string old(record.size(), '\0');
  ssize_t got = 0;
  do got = pread(file.fd, old.data(), old.size(), offset);
  while (got < 0 && errno == EINTR);
  if (got < 0) return NoteFileError(errno, kDosReadError);
  old.resize(static_cast<size_t>(got));
  if (!WriteAllAt(file.fd, record, offset)) {
    const int code = DosErrorFromErrno(errno, true);
    const bool restored = WriteAllAt(file.fd, old, offset);
    static_cast<void>(restored);
    return code;
  }
  return kDosOk;
}

int RecordFileAppend(RecordFile& file, const std::string& record) {
  struct stat info{};
  if (fstat(file.fd, &info) != 0) return NoteFileError(errno, kDosWriteError, true);
  // A partial last record is written over: the new record starts on a
  // record boundary.
  const off_t end = info.st_size - info.st_size % static_cast<off_t>(file.recordSize);
  std::string tail(static_cast<size_t>(info.st_size - end), '\0');
  if (!tail.empty() && pread(file.fd, tail.data(), tail.size(), end) != static_cast<ssize_t>(tail.size()))
    return NoteFileError(errno, kDosReadError);
  if (!WriteAllAt(file.fd, record, end)) {
    const int code = DosErrorFromErrno(errno, true);
    // A disk that filled up mid-way must not leave half a record behind:
    // the file gets its old length and its old last bytes back (room they
    // held before). Should that fail too, the next append still starts on
    // the record boundary.
    const bool rolledBack =
        ftruncate(file.fd, info.st_size) == 0 && WriteAllAt(file.fd, tail, end);
    static_cast<void>(rolledBack);
    return code;
  }
  return kDosOk;
}

RecordFile::~RecordFile() {
  if (fd >= 0) close(fd);
}

int RecordFileClose(RecordFile& file) {
  if (file.fd < 0) return kDosOk;
  int result = fsync(file.fd) == 0 || errno == EINVAL ? kDosOk
                                                      : NoteFileError(errno, kDosWriteError, true);
  if (close(file.fd) != 0 && result == kDosOk) result = NoteFileError(errno, kDosWriteError, true);
  file.fd = -1;
  return result;
}

}  // namespace platform
