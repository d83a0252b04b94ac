#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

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

int DosErrorFromErrno(int error, bool writing) {
  switch (error) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kDosAccessDenied;
    default:
      return writing ? kDosWriteError : kDosReadError;
  }
}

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
  contents.clear();
  std::string actual = ResolveFileName(path);
  int fd = open(actual.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, false);
  struct stat info{};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return kDosAccessDenied;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int code = DosErrorFromErrno(errno, false);
      close(fd);
      contents.clear();
      return code == kDosAccessDenied ? code : kDosReadError;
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
  if (path.size() >= sizeof address.sun_path) return kDosPathNotFound;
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
  if (!dir) return errno == ENOENT ? kDosPathNotFound : DosErrorFromErrno(errno, true);
  RemoveStaleTemporaries(directory, name);

  TemporaryFile temporary;
  if (!MakeTemporary(dir.Get(), name, temporary))
    return errno == ENOENT ? kDosPathNotFound : DosErrorFromErrno(errno, true);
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
  std::string target = ResolveFileName(path);
  struct stat old{};
  // What is no file (reached through links too, /proc's among them) is
  // written as it is.
  if (stat(target.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
    if (S_ISDIR(old.st_mode)) return kDosAccessDenied;
    return WriteInPlace(target, old, contents);
  }
  // A link keeps pointing at the file: its target is what is replaced.
  if (!FollowLinks(target)) return DosErrorFromErrno(errno, true);
  if (stat(target.c_str(), &old) != 0) {
    if (errno != ENOENT) return DosErrorFromErrno(errno, true);
    return ReplaceRegularFile(target, nullptr, contents);
  }
  if (!S_ISREG(old.st_mode)) return kDosAccessDenied;
  return ReplaceRegularFile(target, &old, contents);
}

namespace {

int DeleteName(const std::string& actual) {
  // A file without write permission is read-only, and DOS refuses to delete
  // a read-only file.
  struct stat info{};
  if (stat(actual.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      (info.st_mode & S_IWUSR) == 0)
    return kDosAccessDenied;
  if (unlink(actual.c_str()) != 0) return DosErrorFromErrno(errno, true);
  return kDosOk;
}

}  // namespace

int DeleteFile(const std::string& path) { return DeleteName(ResolveFileName(path)); }

int DeleteFileThroughLinks(const std::string& path) {
  std::string actual = ResolveFileName(path);
  if (!FollowLinks(actual)) return DosErrorFromErrno(errno, true);
  return DeleteName(actual);
}

int SetAsideFile(const std::string& path, const std::string& suffix) {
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
  if (chdir(path.c_str()) != 0) return DosErrorFromErrno(errno, false);
  return kDosOk;
}

}  // namespace platform

namespace platform {

namespace {

// The journal: a magic word, the record's offset (8 bytes) and length (4),
// the record's bytes, and a checksum of everything before it (8), little
// endian.
constexpr char kJournalMagic[8] = {'T', 'P', 'J', 'R', 'N', 'L', '0', '1'};
constexpr size_t kJournalHead = sizeof kJournalMagic + 8 + 4;

uint64_t JournalChecksum(const std::string& bytes) {
  uint64_t hash = 1469598103934665603ULL;  // FNV-1a
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ULL;
  return hash;
}

void PutNumber(std::string& bytes, uint64_t value, size_t size) {
  for (size_t i = 0; i < size; ++i, value >>= 8) bytes.push_back(static_cast<char>(value & 0xFF));
}

uint64_t GetNumber(const std::string& bytes, size_t at, size_t size) {
  uint64_t value = 0;
  for (size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::string JournalBytes(off_t offset, const std::string& record) {
  std::string bytes(kJournalMagic, sizeof kJournalMagic);
  PutNumber(bytes, static_cast<uint64_t>(offset), 8);
  PutNumber(bytes, record.size(), 4);
  bytes += record;
  PutNumber(bytes, JournalChecksum(bytes), 8);
  return bytes;
}

// The record a journal holds; false when it is incomplete or no journal.
bool ParseJournal(const std::string& bytes, off_t& offset, std::string& record) {
  if (bytes.size() < kJournalHead + 8 ||
      bytes.compare(0, sizeof kJournalMagic, kJournalMagic, sizeof kJournalMagic) != 0)
    return false;
  const uint64_t length = GetNumber(bytes, sizeof kJournalMagic + 8, 4);
  if (bytes.size() != kJournalHead + length + 8) return false;
  const std::string body = bytes.substr(0, kJournalHead + length);
  if (GetNumber(bytes, body.size(), 8) != JournalChecksum(body)) return false;
  const uint64_t at = GetNumber(bytes, sizeof kJournalMagic, 8);
  if (at > static_cast<uint64_t>(INT64_MAX)) return false;
  offset = static_cast<off_t>(at);
  record = bytes.substr(kJournalHead, length);
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Syncs the directory that holds the path, so that a name made or removed
// there is on the disk.
bool SyncDirectoryOf(const std::string& path) {
  UniqueFd dir(open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return false;
  return fsync(dir.Get()) == 0 || errno == EINVAL;
}

// Writes the journal whole and syncs it and its directory; false with errno
// set.
bool WriteJournal(const std::string& path, const std::string& bytes) {
  UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd) return false;
  if (!WriteAll(fd.Get(), bytes.data(), bytes.size()) || fsync(fd.Get()) != 0) return false;
  if (close(fd.Release()) != 0) return false;
  return SyncDirectoryOf(path);
}

std::string JournalOf(const std::string& path) { return ResolveFileName(path) + kJournalSuffix; }

}  // namespace

int RecordFileOpen(RecordFile& file, const std::string& path, size_t recordSize) {
  std::string actual = ResolveFileName(path);
  int fd = open(actual.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, false);
  struct stat info{};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return kDosAccessDenied;
  }
  file.fd = fd;
  file.recordSize = recordSize;
  file.journal = actual + kJournalSuffix;
  return kDosOk;
}
int RecordFileCount(RecordFile& file, int64_t& count) {
  struct stat info{};
  if (fstat(file.fd, &info) != 0) return kDosReadError;
  count = static_cast<int64_t>(info.st_size) / static_cast<int64_t>(file.recordSize);
  return kDosOk;
}

int RecordFileReadAll(RecordFile& file, std::string& contents) {
  struct stat info{};
  if (fstat(file.fd, &info) != 0) return kDosReadError;
  contents.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = pread(file.fd, contents.data() + done, contents.size() - done,
                      static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return kDosReadError;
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
  const off_t offset = static_cast<off_t>(index * static_cast<int64_t>(file.recordSize));
  if (!WriteJournal(file.journal, JournalBytes(offset, record))) {
    const int code = DosErrorFromErrno(errno, true);
    // The file is untouched: the journal, whole or not, goes.
    unlink(file.journal.c_str());
    return code;
  }
  int code = kDosOk;
  if (!WriteAllAt(file.fd, record, offset) || fdatasync(file.fd) != 0) {
    code = DosErrorFromErrno(errno, true);
    // The record may be half written: the new one is written again, and
    // should that fail too, the journal stays for the next lock to finish.
    if (!WriteAllAt(file.fd, record, offset) || fdatasync(file.fd) != 0) return code;
  }
  if (unlink(file.journal.c_str()) != 0 && code == kDosOk) code = DosErrorFromErrno(errno, true);
  return code;
}

int RecordFileRecover(const std::string& path, JournalFound& found) {
  found = JournalFound::kNone;
  const std::string journal = JournalOf(path);
  std::string bytes;
  {
    UniqueFd fd(open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return errno == ENOENT ? kDosOk : DosErrorFromErrno(errno, false);
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return kDosReadError;
      if (n == 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
      // Bigger than any journal: not one of ours to replay.
      if (bytes.size() > 1 << 16) break;
    }
  }
  off_t offset = 0;
  std::string record;
  found = JournalFound::kDiscarded;
  if (ParseJournal(bytes, offset, record)) {
    UniqueFd fd(open(ResolveFileName(path).c_str(), O_RDWR | O_CLOEXEC));
    struct stat info{};
    if (!fd) {
      if (errno != ENOENT) return DosErrorFromErrno(errno, false);
    } else if (fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode) &&
               offset + static_cast<off_t>(record.size()) <= info.st_size) {
      // A record that the file still holds is finished; a place past its
      // end belongs to a file replaced since.
      if (!WriteAllAt(fd.Get(), record, offset) || fdatasync(fd.Get()) != 0)
        return DosErrorFromErrno(errno, true);
      found = JournalFound::kReplayed;
    }
  }
  if (unlink(journal.c_str()) != 0 && errno != ENOENT) return DosErrorFromErrno(errno, true);
  return kDosOk;
}

int RecordFileDropJournal(const std::string& path) {
  if (unlink(JournalOf(path).c_str()) != 0 && errno != ENOENT)
    return DosErrorFromErrno(errno, true);
  return kDosOk;
}

std::vector<std::string> FileNamesLike(const std::string& directory, const std::string& prefix,
                                       const std::string& suffix) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    struct stat info{};
    if (fstatat(dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
      names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

int CurrentProcessId() { return static_cast<int>(getpid()); }

int FileChangeable(const std::string& path, bool deleting) {
  const std::string actual = ResolveFileName(path);
  struct stat info{};
  if (stat(actual.c_str(), &info) != 0) {
    if (errno != ENOENT) return DosErrorFromErrno(errno, true);
  } else {
    if (!S_ISREG(info.st_mode)) return kDosAccessDenied;
    // DOS's read-only attribute: such a file is never deleted (DeleteFile).
    if (deleting && (info.st_mode & S_IWUSR) == 0) return kDosAccessDenied;
  }
  // The file is replaced or deleted in the directory it is in (the one a
  // link points into).
  std::string directory = DirectoryOf(actual);
  if (char* resolved = realpath(actual.c_str(), nullptr)) {
    directory = DirectoryOf(resolved);
    free(resolved);
  }
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return errno == ENOENT ? kDosPathNotFound : DosErrorFromErrno(errno, true);
  return kDosOk;
}

std::string FileVersionStamp(const std::string& path) {
  // Straight from the kernel: the times as the file system keeps them,
  // whatever clock the process itself is given.
  struct statx info{};
  if (syscall(SYS_statx, AT_FDCWD, ResolveFileName(path).c_str(), 0,
              STATX_TYPE | STATX_INO | STATX_MTIME, &info) != 0 ||
      !S_ISREG(info.stx_mode))
    return "";
  // A file made anew has another inode or, where the number is reused, a
  // later time of its last write.
  return std::to_string(info.stx_ino) + ":" + std::to_string(info.stx_mtime.tv_sec) + "." +
         std::to_string(info.stx_mtime.tv_nsec);
}

int RecordFileAppend(RecordFile& file, const std::string& record) {
  struct stat info{};
  if (fstat(file.fd, &info) != 0) return kDosWriteError;
  // A partial last record is written over: the new record starts on a
  // record boundary.
  const off_t end = info.st_size - info.st_size % static_cast<off_t>(file.recordSize);
  std::string tail(static_cast<size_t>(info.st_size - end), '\0');
  if (!tail.empty() && pread(file.fd, tail.data(), tail.size(), end) != static_cast<ssize_t>(tail.size()))
    return kDosReadError;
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
  int result = fsync(file.fd) == 0 || errno == EINVAL ? kDosOk : kDosWriteError;
  if (close(file.fd) != 0 && result == kDosOk) result = kDosWriteError;
  file.fd = -1;
  return result;
}

}  // namespace platform
