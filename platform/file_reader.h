// A file read from its start to its end in pieces, so that a file of any
// size is shown without being held whole.
#pragma once

#include <cstddef>
#include <string>

#include "platform/unique_fd.h"

namespace platform {

class FileReader {
 public:
  // Opens the file whose name matches the last part of path whatever its
  // case; returns kDosOk or a DOS error code (a directory is access denied).
  int Open(const std::string& path);
  // Reads at most size bytes: how many (0 at the end of the file), or a DOS
  // error code as a negative number, the failure noted with the file's name.
  long Read(char* buffer, size_t size);

 private:
  UniqueFd fd_;
  std::string path_;
};

}  // namespace platform
