#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace platform {

namespace {

// How many links a path may go through, as the kernel allows.
constexpr int kMostLinks = 40;

void Split(const std::string& path, std::string& directory, std::string& name) {
  const size_t slash = path.rfind('/');
  // Strings, not literals, are assigned: GCC 12 at -O3 warns falsely
  // (-Wrestrict, its bug 105329) on a short literal assigned here.
  if (slash == std::string::npos) {
    directory = std::string(".");
    name = path;
  } else {
    directory = slash == 0 ? std::string("/") : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

std::string RealDirectory(const std::string& directory) {
  char* real = realpath(directory.c_str(), nullptr);
  if (real == nullptr) return "";
  std::string result = real;
  free(real);
  struct stat info{};
  if (stat(result.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "";
  return result;
}

std::string Joined(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

}  // namespace

PathTarget ResolvePath(const std::string& path) {
  std::string current = path;
  PathTarget target;
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    std::string directory, name;
    Split(current, directory, name);
    target.directory = RealDirectory(directory);
    target.name = name;
    if (target.directory.empty() || name.empty() || name == "." || name == "..") return target;
    const std::string found = ResolveFileName(Joined(target.directory, name));
    target.name = found.substr(found.rfind('/') + 1);
    struct stat info{};
    if (lstat(found.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
    char link[PATH_MAX];
    const ssize_t length = readlink(found.c_str(), link, sizeof link - 1);
    if (length <= 0) return target;
    const std::string to(link, static_cast<size_t>(length));
    current = to[0] == '/' ? to : Joined(target.directory, to);
  }
  return target;
}

FileIdentity IdentityOf(const std::string& path) {
  struct stat info{};
  if (stat(ResolveFileName(path).c_str(), &info) != 0) return {};
  return {true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  const FileIdentity first = IdentityOf(a);
  return first.exists && first == IdentityOf(b);
}

bool IsDirectory(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MayWriteFile(const std::string& path) {
  const std::string actual = ResolveFileName(path);
  struct stat info{};
  if (stat(actual.c_str(), &info) == 0) return faccessat(AT_FDCWD, actual.c_str(), W_OK, AT_EACCESS) == 0;
  std::string directory, name;
  Split(actual, directory, name);
  return faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::vector<std::string> ListFiles(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    struct stat info{};
    const std::string path = Joined(directory.empty() ? "." : directory, entry->d_name);
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(entry->d_name);
  }
  closedir(dir);
  return names;
}

}  // namespace platform
