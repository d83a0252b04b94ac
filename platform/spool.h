// Files that travel between boards: the mailer's inbound and outbound
// directories, read and changed without ever following a link or taking a
// name from outside as a path, and the busy flags mailers share.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

enum class EntryKind { kRegular, kSymlink, kDirectory, kOther };
struct DirectoryEntry {
  std::string name;
  EntryKind kind = EntryKind::kOther;
};

// The entries of a directory as they are (links not followed; "." and ".."
// left out), sorted by name. Returns kDosOk or a DOS error code.
int ListDirectory(const std::string& directory, std::vector<DirectoryEntry>& entries);

// What reading a file of a spool directory found.
enum class SpoolRead { kOk, kTooLarge, kNotRegular, kFailed };
// Reads the regular file `name` of `directory`, never through a link, and
// at most maxBytes of it (a longer file is kTooLarge, with nothing read).
SpoolRead ReadSpoolFile(const std::string& directory, const std::string& name, size_t maxBytes,
                        std::string& contents);

// Moves the entry `name` of `fromDirectory` (a link as the link itself)
// into `toDirectory` as `wantedName`, never replacing anything there: a
// name already taken gets "-1", "-2", ... before its last dot. Across file
// systems a regular file is copied, synced and then removed. The name used
// is given back. Returns kDosOk or a DOS error code.
int MoveIntoDirectory(const std::string& fromDirectory, const std::string& name,
                      const std::string& toDirectory, const std::string& wantedName,
                      std::string& usedName);

// Writes a file that only its owner may read or write (mode 0600 whatever
// the umask), whole: a temporary file beside it, synced and renamed over
// it, then the directory synced. Returns kDosOk or a DOS error code.
int ReplacePrivateFile(const std::string& path, const std::string& contents);

// A mailer's busy flag (a .bsy file): made only when there is none, holding
// this process's id. kDosOk when made; kDosAccessDenied when another
// process's flag is there; another code when it cannot be made.
int TakeBusyFlag(const std::string& path);
// Removes a flag this process took.
void DropBusyFlag(const std::string& path);

// The absolute form of a path (relative ones from the current directory),
// with "." and ".." parts and repeated slashes taken out; links are kept.
std::string AbsolutePath(const std::string& path);

// The permission bits of a file (links followed), 0 when there is none.
unsigned FileMode(const std::string& path);

// Whether the entry exists, not following a link.
bool EntryExists(const std::string& path);

}  // namespace platform
