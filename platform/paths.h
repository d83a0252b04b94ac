// Where a path leads, for telling whether two paths name one file, and
// what the process may do there; nothing here opens or changes a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The file a path names: its directory with every link resolved (empty
// when the directory does not exist) and its name there, found whatever
// its case as the game finds its files; when the path is a link, where the
// link leads (followed to its end, a dangling one too).
struct PathTarget {
  std::string directory;
  std::string name;
};
PathTarget ResolvePath(const std::string& path);

// Which file a path names, found as the game finds its files (whatever the
// case of its name): its device and inode; `exists` is false when there is
// none. Two paths name one file (hard links too) when theirs exist and are
// equal.
struct FileIdentity {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const std::string& path);

// Both paths name files that exist and are the same file (hard links too).
bool SameExistingFile(const std::string& a, const std::string& b);

bool IsDirectory(const std::string& path);
// The process may write the existing file, or make it in its directory.
bool MayWriteFile(const std::string& path);
// The names of the directory's regular files (and links to them).
std::vector<std::string> ListFiles(const std::string& directory);

}  // namespace platform
