#include "platform/file_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_error.h"
#include "platform/files.h"

namespace platform {

int FileReader::Open(const std::string& path) {
  const FileOperation operation("read", path);
  path_ = path;
  fd_.Reset(open(ResolveFileName(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd_) return DosErrorFromErrno(errno, false);
  struct stat info {};
  if (fstat(fd_.Get(), &info) != 0 || S_ISDIR(info.st_mode)) {
    fd_.Reset();
    return NoteFileError(EISDIR, kDosAccessDenied);
  }
  return kDosOk;
}

long FileReader::Read(char* buffer, size_t size) {
  if (!fd_) return 0;
  for (;;) {
    const ssize_t n = read(fd_.Get(), buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    const FileOperation operation("read", path_);
    const int error = errno;
    const int code = DosErrorFromErrno(error, false);
    fd_.Reset();
    return -(code == kDosAccessDenied ? code : NoteFileError(error, kDosReadError));
  }
}

}  // namespace platform
