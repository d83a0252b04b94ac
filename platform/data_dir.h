// Where the installed files a new door directory is made from are, and the
// making of that directory.
#pragma once

#include <string>

namespace platform {

// The installed data directory: ../share/talvo-poker beside the running
// program's bin/; for a program run from its build tree, the source tree's
// install/ folder. "" when neither holds the screens.
std::string DataDirectory();

// Makes the directory and any missing parents; returns kDosOk or a DOS
// error code (a file in the way is access denied).
int MakeDirectories(const std::string& path);

// The path names a directory that exists.
bool DirectoryExists(const std::string& path);

}  // namespace platform
