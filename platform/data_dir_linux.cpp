#include "platform/data_dir.h"

#include <errno.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/process.h"

namespace platform {

namespace {

// A directory holds the installed files when the game screen is there.
bool HoldsScreens(const std::string& directory) {
  struct stat info{};
  return stat((directory + "/ptable.dat").c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string DataDirectory() {
  const std::string program = ProgramPath();
  const size_t slash = program.rfind('/');
  if (slash != std::string::npos) {
    const std::string installed = program.substr(0, slash) + "/../share/talvo-poker";
    if (HoldsScreens(installed)) return installed;
  }
#ifdef TALVO_SOURCE_INSTALL_DIR
  if (HoldsScreens(TALVO_SOURCE_INSTALL_DIR)) return TALVO_SOURCE_INSTALL_DIR;
#endif
  return "";
}

bool DirectoryExists(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int MakeDirectories(const std::string& path) {
  // Each prefix that ends before a slash, then the whole path.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (!part.empty() && !DirectoryExists(part) && mkdir(part.c_str(), 0777) != 0) {
      const int error = errno;
      // Another process may have made it meanwhile; a file in the way is no
      // directory.
      if (error != EEXIST) return DosErrorFromErrno(error, true);
      if (!DirectoryExists(part)) return kDosAccessDenied;
    }
    if (end == std::string::npos) return kDosOk;
  }
}

}  // namespace platform
