#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/files.h"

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

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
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

int ReplaceFile(const std::string& path, const std::string& contents) {
  std::string actual = ResolveFileName(path);
  std::string directory, name;
  SplitPath(actual, directory, name);
  std::string temporary = directory + "." + name + ".tmpXXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  // No directory to make the file in: DOS called that "path not found".
  if (fd < 0) return errno == ENOENT ? kDosPathNotFound : DosErrorFromErrno(errno, true);
  struct stat old{};
  mode_t mode = 0644;
  if (stat(actual.c_str(), &old) == 0) mode = old.st_mode & 07777;
  fchmod(fd, mode);
  bool ok = WriteAll(fd, contents) && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temporary.c_str(), actual.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    return DosErrorFromErrno(error, true);
  }
  int dirFd = open(directory.empty() ? "." : directory.c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return kDosOk;
}

int DeleteFile(const std::string& path) {
  std::string actual = ResolveFileName(path);
  // A file without write permission is read-only, and DOS refuses to delete
  // a read-only file.
  struct stat info{};
  if (stat(actual.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      (info.st_mode & S_IWUSR) == 0)
    return kDosAccessDenied;
  if (unlink(actual.c_str()) != 0) return DosErrorFromErrno(errno, true);
  return kDosOk;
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
  off_t offset = static_cast<off_t>(index * static_cast<int64_t>(file.recordSize));
  if (!WriteAllAt(file.fd, record, offset)) return DosErrorFromErrno(errno, true);
  return kDosOk;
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
