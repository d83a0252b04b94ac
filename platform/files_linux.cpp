#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/diagnostics.h"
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
// The temporary file of NAME is ".talvo-NAME.tmp" and six letters or digits:
// the prefix is the door's own, so that no other program's file matches.
constexpr char kTemporaryPrefix[] = ".talvo-";
constexpr char kTemporaryInfix[] = ".tmp";
constexpr size_t kTemporarySuffix = 6;

// A directory of the path that does not exist: DOS called that "path not
// found".
int PathError(int error) {
  return error == ENOENT ? NoteFileError(ENOENT, kDosPathNotFound) : DosErrorFromErrno(error, true);
}

// A link that another user may have planted is one in a directory that
// everybody may write to, made by neither this process's user, nor the
// directory's owner, nor root. The kernel refuses to follow such a link in a
// sticky directory only where the machine turns that on
// (fs.protected_symlinks); the door never follows one.
bool LinkTrusted(const struct stat& directory, const struct stat& link) {
  if ((directory.st_mode & S_IWOTH) == 0) return true;
  return link.st_uid == geteuid() || link.st_uid == directory.st_uid || link.st_uid == 0;
}

int RefuseLink(const std::string& shown, const char* why) {
  WarnLine("Talvo Poker: " + shown + " " + why + "; the door leaves it alone.");
  return DosErrorFromErrno(EACCES, true);
}

// Where a whole-file operation on a path lands. The place is what the path
// names (a link, when it is one); the file is what its links lead to: the
// directory it is in and its name there, and the file itself when it exists.
struct FileTarget {
  std::string placePath;
  UniqueFd placeDir;
  std::string placeName;

  UniqueFd dir;
  std::string name;
  bool exists = false;
  struct stat info{};
  // The file as the kernel reached it (O_PATH), when it exists.
  UniqueFd file;
  // Reached only through a link of /proc's that names no path (a pipe or a
  // socket among the process's descriptors): there is no name to replace.
  bool unnamed = false;
};

bool OnProc(int fd) {
  struct statfs info{};
  return fstatfs(fd, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// A name that cannot be looked up: one missing on the way is "path not
// found" as on DOS, any other failure a read error.
int LookUpError(int error) {
  return error == ENOENT || error == ENOTDIR ? NoteFileError(error, kDosPathNotFound)
                                             : DosErrorFromErrno(error, false);
}

// The link `entry` (in the directory `at`) may be followed; `shown` names it.
int CheckLink(int at, const struct stat& link, const std::string& shown) {
  struct stat directory{};
  if (fstat(at, &directory) != 0) return DosErrorFromErrno(errno, false);
  if (!LinkTrusted(directory, link))
    return RefuseLink(shown,
                      "is a link that another user made in a directory everybody may write to");
  return kDosOk;
}

// What the link `entry` holds; false with errno set.
bool ReadLink(int entry, std::string& to) {
  to.assign(PATH_MAX, '\0');
  const ssize_t n = readlinkat(entry, "", to.data(), to.size());
  if (n < 0) return false;
  if (static_cast<size_t>(n) == to.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  to.resize(static_cast<size_t>(n));
  return true;
}

// Opens the directory that `directory` names from `at` one name at a time,
// each link on the way checked; `base` is how messages name `at` ("" or a
// path ending in a slash), and `links` counts the links followed.
int OpenDirectoryChecked(int at, const std::string& directory, const std::string& base,
                         int& links, UniqueFd& opened) {
  const bool absolute = !directory.empty() && directory[0] == '/';
  UniqueFd current(openat(at, absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!current) return PathError(errno);
  std::string walked = absolute ? "/" : base;
  size_t from = 0;
  while (from < directory.size()) {
    size_t slash = directory.find('/', from);
    if (slash == std::string::npos) slash = directory.size();
    const std::string name = directory.substr(from, slash - from);
    from = slash + 1;
    if (name.empty() || name == ".") continue;
    UniqueFd entry(openat(current.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info{};
    if (!entry || fstat(entry.Get(), &info) != 0) return LookUpError(errno);
    if (S_ISDIR(info.st_mode)) {
      current = std::move(entry);
      walked += name + "/";
      continue;
    }
    if (!S_ISLNK(info.st_mode)) return kDosPathNotFound;
    if (++links > kMaxLinks) return DosErrorFromErrno(ELOOP, false);
    if (const int error = CheckLink(current.Get(), info, walked + name); error != kDosOk)
      return error;
    std::string to;
    if (!ReadLink(entry.Get(), to)) return LookUpError(errno);
    UniqueFd next;
    if (const int error = OpenDirectoryChecked(current.Get(), to, walked, links, next);
        error != kDosOk)
      return error;
    current = std::move(next);
    walked = (!to.empty() && to[0] == '/' ? to : walked + to) + "/";
  }
  opened = std::move(current);
  return kDosOk;
}

// Finds the file that a path stands for. The kernel looks the whole path up,
// with its own checks on every link; the path is then followed one name at
// a time, each link checked by LinkTrusted, and must lead to the file the
// kernel found, so that a link changed in between is not taken either. The
// file is then replaced through the directory found and its name there,
// never by a path looked up again.
int FindTarget(const std::string& path, FileTarget& target) {
  target.placePath = ResolveFileName(path);
  std::string directory;
  SplitPath(target.placePath, directory, target.placeName);
  // A path that ends in a slash names a directory.
  if (target.placeName.empty()) return NoteFileError(EISDIR, kDosAccessDenied);

  target.file.Reset(open(target.placePath.c_str(), O_PATH | O_CLOEXEC));
  // A link the kernel refused is followed still, to say which one it is.
  const int refused = !target.file && (errno == EACCES || errno == EPERM) ? errno : 0;
  if (!target.file && errno != ENOENT && refused == 0) return LookUpError(errno);
  struct stat reached{};
  if (target.file && fstat(target.file.Get(), &reached) != 0)
    return DosErrorFromErrno(errno, false);

  int links = 0;
  if (const int error = OpenDirectoryChecked(AT_FDCWD, directory, "", links, target.placeDir);
      error != kDosOk)
    return error;
  target.dir.Reset(fcntl(target.placeDir.Get(), F_DUPFD_CLOEXEC, 0));
  if (!target.dir) return DosErrorFromErrno(errno, false);
  target.name = target.placeName;
  std::string shown = target.placePath;
  for (;;) {
    UniqueFd entry(
        openat(target.dir.Get(), target.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry && errno != ENOENT) return LookUpError(errno);
    if (!entry) {
      // /proc's links to pipes and sockets name none: the kernel's file.
      target.unnamed = links > 0 && target.file && OnProc(target.dir.Get());
      break;
    }
    if (fstat(entry.Get(), &target.info) != 0) return DosErrorFromErrno(errno, false);
    if (!S_ISLNK(target.info.st_mode)) {
      target.exists = true;
      break;
    }
    if (++links > kMaxLinks) return DosErrorFromErrno(ELOOP, false);
    if (const int error = CheckLink(target.dir.Get(), target.info, shown); error != kDosOk)
      return error;
    std::string to;
    if (!ReadLink(entry.Get(), to)) return LookUpError(errno);
    std::string toDirectory, toName, shownDirectory, shownName;
    SplitPath(to, toDirectory, toName);
    SplitPath(shown, shownDirectory, shownName);
    UniqueFd next;
    if (const int error =
            OpenDirectoryChecked(target.dir.Get(), toDirectory, shownDirectory, links, next);
        error != kDosOk)
      return error;
    if (toName.empty()) return NoteFileError(EISDIR, kDosAccessDenied);
    shown = !to.empty() && to[0] == '/' ? to : shownDirectory + to;
    target.dir = std::move(next);
    target.name = toName;
  }

  if (refused != 0 && links > 0)
    return RefuseLink(target.placePath, "leads through a link that the system does not let "
                                        "the door follow (fs.protected_symlinks)");
  if (refused != 0) return DosErrorFromErrno(refused, false);
  if (target.unnamed) {
    target.exists = true;
    target.info = reached;
    return kDosOk;
  }
  const bool same = target.file ? target.exists && reached.st_dev == target.info.st_dev &&
                                      reached.st_ino == target.info.st_ino
                                : !target.exists;
  if (!same) return RefuseLink(target.placePath, "changed while its links were followed");
  return kDosOk;
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

bool IsTemporaryOf(const std::string& entry, const std::string& name) {
  const size_t head = sizeof kTemporaryPrefix - 1;
  const size_t tail = sizeof kTemporaryInfix - 1 + kTemporarySuffix;
  if (entry.size() < head + 1 + tail || entry.compare(0, head, kTemporaryPrefix) != 0)
    return false;
  const std::string base = entry.substr(head, entry.size() - head - tail);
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
  std::vector<std::string> stale;
  while (dirent* entry = readdir(dir))
    if (IsTemporaryOf(entry->d_name, name)) stale.emplace_back(entry->d_name);
  const int at = dirfd(dir);
  for (const std::string& entry : stale) {
    UniqueFd fd(openat(at, entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat held{}, named{};
    if (!fd || fstat(fd.Get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Still the file that was locked, not a new one of the same name.
    if (fstatat(at, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      unlinkat(at, entry.c_str(), 0);
  }
}

// The same in the directory open for reading as `dirFd`.
void RemoveStaleTemporaries(int dirFd, const std::string& name) {
  const int own = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  DIR* dir = own >= 0 ? fdopendir(own) : nullptr;
  if (dir == nullptr) {
    if (own >= 0) close(own);
    return;
  }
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
  return kTemporaryPrefix + name + kTemporaryInfix + suffix;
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

// A device, pipe or socket: written as it is, never replaced. It is opened
// by its name in the directory found (or through the descriptor the kernel
// reached it by), never by the path looked up again.
int WriteInPlace(const FileTarget& target, const std::string& contents) {
  if (S_ISSOCK(target.info.st_mode))
    return WriteToSocket(target.unnamed ? target.placePath
                                        : "/proc/self/fd/" + std::to_string(target.dir.Get()) +
                                              "/" + target.name,
                         contents);
  // Opening a pipe without a reader would wait for one for ever: it is
  // opened without waiting, and a pipe nobody reads gets nothing.
  const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd fd(target.unnamed
                  ? open(("/proc/self/fd/" + std::to_string(target.file.Get())).c_str(), flags)
                  : openat(target.dir.Get(), target.name.c_str(), flags | O_NOFOLLOW));
  if (!fd) {
    if (errno == ENXIO && S_ISFIFO(target.info.st_mode)) return kDosOk;
    return DosErrorFromErrno(errno, true);
  }
  struct stat opened{};
  if (fstat(fd.Get(), &opened) != 0) return DosErrorFromErrno(errno, true);
  if (!target.unnamed &&
      (opened.st_dev != target.info.st_dev || opened.st_ino != target.info.st_ino))
    return RefuseLink(target.placePath, "changed while its links were followed");
  if (!S_ISFIFO(target.info.st_mode)) {
    const int now = fcntl(fd.Get(), F_GETFL);
    if (now >= 0) fcntl(fd.Get(), F_SETFL, now & ~O_NONBLOCK);
  }
  if (!WriteAll(fd.Get(), contents.data(), contents.size(), kPipeWaitMs))
    return DosErrorFromErrno(errno, true);
  // Devices and pipes have nothing to sync.
  if (fsync(fd.Get()) != 0 && errno != EINVAL && errno != EROFS)
    return DosErrorFromErrno(errno, true);
  if (close(fd.Release()) != 0) return DosErrorFromErrno(errno, true);
  return kDosOk;
}

// The file `name` in the directory replaced by a new one with the contents,
// made beside it and renamed over it; `old` is the file replaced, if any.
int ReplaceRegularFile(int at, const std::string& name, const struct stat* old,
                       const std::function<int(const BlockWriter&)>& produce) {
  UniqueFd dir(openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return PathError(errno);
  RemoveStaleTemporaries(dir.Get(), name);

  TemporaryFile temporary;
  if (!MakeTemporary(dir.Get(), name, temporary)) return PathError(errno);
  const int fd = temporary.fd.Get();
  // The owner first: a change of owner may clear mode bits.
  if (old != nullptr && !KeepOwner(fd, *old)) return DosErrorFromErrno(errno, true);
  const mode_t mode = old != nullptr ? old->st_mode & 07777 : 0666 & ~CurrentUmask();
  if (fchmod(fd, mode) != 0) return DosErrorFromErrno(errno, true);
  const BlockWriter write = [fd](const char* bytes, size_t size) {
    return WriteAll(fd, bytes, size) ? static_cast<int>(kDosOk) : DosErrorFromErrno(errno, true);
  };
  if (const int error = produce(write); error != kDosOk) return error;
  if (fsync(fd) != 0) return DosErrorFromErrno(errno, true);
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
  FileTarget target;
  if (const int error = FindTarget(path, target); error != kDosOk) return error;
  if (target.exists && !S_ISREG(target.info.st_mode)) {
    if (S_ISDIR(target.info.st_mode)) return NoteFileError(EISDIR, kDosAccessDenied);
    return WriteInPlace(target, contents);
  }
  // A link keeps pointing at the file: the file it leads to is replaced.
  return ReplaceRegularFile(target.dir.Get(), target.name, target.exists ? &target.info : nullptr,
                            [&](const BlockWriter& write) {
                              return write(contents.data(), contents.size());
                            });
}

int ReplaceFileStreamed(const std::string& path,
                        const std::function<int(const BlockWriter& write)>& produce) {
  const FileOperation operation("write", path);
  FileTarget target;
  if (const int error = FindTarget(path, target); error != kDosOk) return error;
  if (target.exists && !S_ISREG(target.info.st_mode)) {
    if (S_ISDIR(target.info.st_mode)) return NoteFileError(EISDIR, kDosAccessDenied);
    // A device or pipe is written as it is, in one piece as ReplaceFile does.
    std::string contents;
    if (const int error = produce([&](const char* bytes, size_t size) {
          contents.append(bytes, size);
          return static_cast<int>(kDosOk);
        });
        error != kDosOk)
      return error;
    return WriteInPlace(target, contents);
  }
  return ReplaceRegularFile(target.dir.Get(), target.name, target.exists ? &target.info : nullptr,
                            produce);
}

namespace {

// A file without write permission is read-only, and DOS refuses to delete
// a read-only file.
bool ReadOnly(const struct stat& info) {
  return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

// Copies the file to `name` in the directory `at` (for a move between file
// systems), keeping its mode and owner.
int CopyFileTo(const FileTarget& from, int at, const std::string& name) {
  UniqueFd fd(openat(from.dir.Get(), from.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return DosErrorFromErrno(errno, false);
  struct stat opened{};
  if (fstat(fd.Get(), &opened) != 0) return DosErrorFromErrno(errno, false);
  if (opened.st_dev != from.info.st_dev || opened.st_ino != from.info.st_ino)
    return RefuseLink(from.placePath, "changed while its links were followed");
  return ReplaceRegularFile(at, name, &from.info, [&](const BlockWriter& write) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return DosErrorFromErrno(errno, false);
      if (n == 0) return static_cast<int>(kDosOk);
      if (const int error = write(buffer, static_cast<size_t>(n)); error != kDosOk) return error;
    }
  });
}

}  // namespace

int DeleteFile(const std::string& path) {
  const FileOperation operation("delete", path);
  const std::string actual = ResolveFileName(path);
  struct stat info{};
  if (stat(actual.c_str(), &info) == 0 && ReadOnly(info)) return NoteFileError(EACCES, kDosAccessDenied);
  if (unlink(actual.c_str()) != 0) return DosErrorFromErrno(errno, true);
  return kDosOk;
}

int DeleteFileThroughLinks(const std::string& path) {
  const FileOperation operation("delete", path);
  FileTarget target;
  if (const int error = FindTarget(path, target); error != kDosOk) return error;
  if (!target.exists) return NoteFileError(ENOENT, kDosFileNotFound);
  // A device, pipe or socket is never replaced, and never deleted either.
  if (S_ISDIR(target.info.st_mode)) return NoteFileError(EISDIR, kDosAccessDenied);
  if (!S_ISREG(target.info.st_mode)) return kDosOk;
  if (ReadOnly(target.info)) return NoteFileError(EACCES, kDosAccessDenied);
  if (unlinkat(target.dir.Get(), target.name.c_str(), 0) != 0)
    return DosErrorFromErrno(errno, true);
  return kDosOk;
}

int SetAsideFile(const std::string& path, const std::string& suffix) {
  const FileOperation operation("set aside", path);
  FileTarget target;
  if (const int error = FindTarget(path, target); error != kDosOk) return error;
  if (!target.exists) return NoteFileError(ENOENT, kDosFileNotFound);
  if (!S_ISREG(target.info.st_mode)) return NoteFileError(0, kDosAccessDenied);
  // Beside the name the path gives, a link's too: that is the name the
  // caller reports.
  const std::string aside = target.placeName + suffix;
  if (renameat(target.dir.Get(), target.name.c_str(), target.placeDir.Get(), aside.c_str()) == 0)
    return kDosOk;
  if (errno != EXDEV) return DosErrorFromErrno(errno, true);
  // On another file system than the link: copied there, then deleted.
  if (const int error = CopyFileTo(target, target.placeDir.Get(), aside); error != kDosOk)
    return error;
  if (unlinkat(target.dir.Get(), target.name.c_str(), 0) != 0)
    return DosErrorFromErrno(errno, true);
  return kDosOk;
}

void RemoveStaleTemporaryFiles(const std::string& directory) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return;
  RemoveStaleTemporaries(dir, "");
  closedir(dir);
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

int RecordFileOpen(RecordFile& file, const std::string& path, size_t recordSize, bool writable) {
  // Found as a replace finds its file, so that a link another user planted
  // is refused here too.
  const FileOperation operation("open", path);
  FileTarget target;
  if (const int error = FindTarget(path, target); error != kDosOk) return error;
  if (!target.exists) return NoteFileError(ENOENT, kDosFileNotFound);
  // A pipe or socket behind a /proc link holds no records.
  if (target.unnamed) return NoteFileError(0, kDosAccessDenied);
  const std::string actual = target.placePath;
  int fd = openat(target.dir.Get(), target.name.c_str(),
                  (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, false);
  struct stat info{};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return NoteFileError(EISDIR, kDosAccessDenied);
  }
  file.fd = fd;
  file.recordSize = recordSize;
  file.journal = actual + kJournalSuffix;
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

// Reads until `size` bytes are in or the file ends; the count read, or -1
// with errno set.
ssize_t ReadFullyAt(int fd, char* bytes, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

int RecordFileScan(RecordFile& file,
                   const std::function<int(int64_t first, std::string& block)>& visit,
                   std::string& tail) {
  tail.clear();
  const size_t blockRecords = std::max<size_t>(1, kRecordBlockBytes / file.recordSize);
  // Sized once; its bytes are always read over before they are looked at.
  std::string block(blockRecords * file.recordSize, '\0');
  const size_t full = block.size();
  off_t offset = 0;
  int64_t first = 0;
  for (;;) {
    const ssize_t n = ReadFullyAt(file.fd, block.data(), full, offset);
    if (n < 0) return NoteFileError(errno, kDosReadError);
    const size_t got = static_cast<size_t>(n);
    const size_t whole = got - got % file.recordSize;
    if (got < full) {
      // The file's end: what follows the last whole record is a torn tail.
      tail.assign(block, whole, got - whole);
      block.resize(whole);
    }
    if (!block.empty()) {
      if (const int error = visit(first, block); error != kDosOk) return error;
    }
    if (got < full) return kDosOk;
    offset += static_cast<off_t>(got);
    first += static_cast<int64_t>(blockRecords);
  }
}

int RecordFileRead(RecordFile& file, int64_t index, std::string& record, bool& found) {
  found = false;
  record.assign(file.recordSize, '\0');
  if (index < 0) return kDosOk;
  const ssize_t n = ReadFullyAt(file.fd, record.data(), record.size(),
                                static_cast<off_t>(index * static_cast<int64_t>(file.recordSize)));
  if (n < 0) return NoteFileError(errno, kDosReadError);
  found = static_cast<size_t>(n) == record.size();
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
  const FileOperation operation("read", journal);
  std::string bytes;
  {
    UniqueFd fd(open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return errno == ENOENT ? kDosOk : DosErrorFromErrno(errno, false);
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return NoteFileError(errno, kDosReadError);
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
  const FileOperation operation("delete", JournalOf(path));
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

int RecordFileAppend(RecordFile& file, const std::string& record, int64_t* index) {
  struct stat info{};
  if (fstat(file.fd, &info) != 0) return NoteFileError(errno, kDosWriteError, true);
  // A partial last record is written over: the new record starts on a
  // record boundary.
  const off_t end = info.st_size - info.st_size % static_cast<off_t>(file.recordSize);
  if (index != nullptr) *index = static_cast<int64_t>(end / static_cast<off_t>(file.recordSize));
  std::string tail(static_cast<size_t>(info.st_size - end), '\0');
  if (!tail.empty() && pread(file.fd, tail.data(), tail.size(), end) != static_cast<ssize_t>(tail.size()))
    return NoteFileError(errno, kDosReadError);
  // Synced at the close, whether it went through or was rolled back.
  file.appended = true;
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
  // Only an append is left to sync: a file only read, or written in place
  // (synced as it was written), has nothing.
  int result = !file.appended || fsync(file.fd) == 0 || errno == EINVAL ? kDosOk
                                                      : NoteFileError(errno, kDosWriteError, true);
  if (close(file.fd) != 0 && result == kDosOk) result = NoteFileError(errno, kDosWriteError, true);
  file.fd = -1;
  return result;
}

}  // namespace platform
