#include "platform/spool.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/unique_fd.h"
#include "platform/write_all.h"

namespace platform {

namespace {

UniqueFd OpenDirectory(const std::string& path) {
  return UniqueFd(open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kRegular;
  if (S_ISLNK(mode)) return EntryKind::kSymlink;
  if (S_ISDIR(mode)) return EntryKind::kDirectory;
  return EntryKind::kOther;
}

// A name that is the last part of a path: no slash, not "." or "..".
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The name with "-N" before its last dot (or at its end).
std::string NumberedName(const std::string& name, int n) {
  if (n == 0) return name;
  size_t cut = name.rfind('.');
  if (cut == std::string::npos || cut == 0) cut = name.size();
  // Built by appends only: GCC 12 at -O3 warns falsely (-Wrestrict) of a
  // "-" + std::to_string(n).
  std::string numbered = name.substr(0, cut);
  numbered += '-';
  numbered += std::to_string(n);
  numbered.append(name, cut, std::string::npos);
  return numbered;
}

int ReadAll(int fd, size_t limit, std::string& contents) {
  contents.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno, false);
    }
    if (n == 0) return kDosOk;
    contents.append(buffer, static_cast<size_t>(n));
    if (contents.size() > limit) return kDosReadError;
  }
}

// Copies a regular file between directories under a name not yet taken
// there, synced; the name used is given back.
int CopyAcross(int fromDir, const std::string& name, int toDir, const std::string& wantedName,
               std::string& usedName) {
  UniqueFd in(openat(fromDir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!in) return DosErrorFromErrno(errno, false);
  struct stat info{};
  if (fstat(in.Get(), &info) != 0) return DosErrorFromErrno(errno, false);
  if (!S_ISREG(info.st_mode)) return kDosAccessDenied;
  std::string contents;
  if (const int error = ReadAll(in.Get(), static_cast<size_t>(-1) / 2, contents); error != kDosOk)
    return error;
  for (int n = 0; n < 10000; ++n) {
    const std::string candidate = NumberedName(wantedName, n);
    UniqueFd out(openat(toDir, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        info.st_mode & 0777));
    if (!out) {
      if (errno == EEXIST) continue;
      return DosErrorFromErrno(errno, true);
    }
    if (!WriteAll(out.Get(), contents.data(), contents.size()) || fsync(out.Get()) != 0) {
      const int error = DosErrorFromErrno(errno, true);
      unlinkat(toDir, candidate.c_str(), 0);
      return error;
    }
    usedName = candidate;
    fsync(toDir);
    return kDosOk;
  }
  return kDosAccessDenied;
}

}  // namespace

int ListDirectory(const std::string& directory, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  UniqueFd dirFd = OpenDirectory(directory);
  if (!dirFd) return DosErrorFromErrno(errno, false);
  const int listFd = dup(dirFd.Get());
  if (listFd < 0) return DosErrorFromErrno(errno, false);
  DIR* dir = fdopendir(listFd);
  if (dir == nullptr) {
    close(listFd);
    return DosErrorFromErrno(errno, false);
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info{};
    if (fstatat(dirFd.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    entries.push_back({name, KindOf(info.st_mode)});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return kDosOk;
}

SpoolRead ReadSpoolFile(const std::string& directory, const std::string& name, size_t maxBytes,
                        std::string& contents) {
  contents.clear();
  if (!PlainName(name)) return SpoolRead::kFailed;
  UniqueFd dirFd = OpenDirectory(directory);
  if (!dirFd) return SpoolRead::kFailed;
  // No link is followed, and a FIFO or device does not block the open.
  UniqueFd fd(openat(dirFd.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return errno == ELOOP ? SpoolRead::kNotRegular : SpoolRead::kFailed;
  struct stat info{};
  if (fstat(fd.Get(), &info) != 0) return SpoolRead::kFailed;
  if (!S_ISREG(info.st_mode)) return SpoolRead::kNotRegular;
  if (static_cast<size_t>(info.st_size) > maxBytes) return SpoolRead::kTooLarge;
  const int error = ReadAll(fd.Get(), maxBytes, contents);
  if (contents.size() > maxBytes) {
    contents.clear();
    return SpoolRead::kTooLarge;
  }
  return error == kDosOk ? SpoolRead::kOk : SpoolRead::kFailed;
}

int MoveIntoDirectory(const std::string& fromDirectory, const std::string& name,
                      const std::string& toDirectory, const std::string& wantedName,
                      std::string& usedName) {
  if (!PlainName(name) || !PlainName(wantedName)) return kDosAccessDenied;
  UniqueFd from = OpenDirectory(fromDirectory);
  if (!from) return DosErrorFromErrno(errno, false);
  UniqueFd to = OpenDirectory(toDirectory);
  if (!to) return DosErrorFromErrno(errno, true);
  for (int n = 0; n < 10000; ++n) {
    const std::string candidate = NumberedName(wantedName, n);
    // RENAME_NOREPLACE: an entry already there is never replaced.
    if (renameat2(from.Get(), name.c_str(), to.Get(), candidate.c_str(), RENAME_NOREPLACE) == 0) {
      fsync(to.Get());
      fsync(from.Get());
      usedName = candidate;
      return kDosOk;
    }
    if (errno == EEXIST) continue;
    if (errno != EXDEV) return DosErrorFromErrno(errno, true);
    if (const int error = CopyAcross(from.Get(), name, to.Get(), wantedName, usedName);
        error != kDosOk)
      return error;
    if (unlinkat(from.Get(), name.c_str(), 0) != 0) return DosErrorFromErrno(errno, true);
    fsync(from.Get());
    return kDosOk;
  }
  return kDosAccessDenied;
}

int ReplacePrivateFile(const std::string& path, const std::string& contents) {
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!PlainName(name)) return kDosPathNotFound;
  UniqueFd dirFd = OpenDirectory(directory);
  if (!dirFd) return DosErrorFromErrno(errno, true);
  std::string temporary;
  UniqueFd out;
  for (int n = 0; n < 100 && !out; ++n) {
    temporary = ".talvo-" + name + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(n);
    out = UniqueFd(openat(dirFd.Get(), temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out && errno != EEXIST) return DosErrorFromErrno(errno, true);
  }
  if (!out) return kDosAccessDenied;
  // The mode is set again in case a default ACL widened it.
  const bool written = fchmod(out.Get(), 0600) == 0 &&
                       WriteAll(out.Get(), contents.data(), contents.size()) &&
                       fsync(out.Get()) == 0;
  const int writeErrno = errno;
  out.Reset();
  if (!written || renameat(dirFd.Get(), temporary.c_str(), dirFd.Get(), name.c_str()) != 0) {
    const int error = DosErrorFromErrno(written ? errno : writeErrno, true);
    unlinkat(dirFd.Get(), temporary.c_str(), 0);
    return error;
  }
  fsync(dirFd.Get());
  return kDosOk;
}

int TakeBusyFlag(const std::string& path) {
  UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd) return errno == EEXIST ? kDosAccessDenied : DosErrorFromErrno(errno, true);
  const std::string pid = std::to_string(getpid()) + "\n";
  WriteAll(fd.Get(), pid.data(), pid.size());
  return kDosOk;
}

void DropBusyFlag(const std::string& path) { unlink(path.c_str()); }

std::string AbsolutePath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') full = CurrentDirectory() + "/" + full;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t slash = full.find('/', start);
    if (slash == std::string::npos) slash = full.size();
    const std::string part = full.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

unsigned FileMode(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 07777) : 0u;
}

bool EntryExists(const std::string& path) {
  struct stat info{};
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace platform
