// What a failed file operation was: the operation, the file and the
// system's reason, kept beside the DOS-style code that the program ends
// with, so that the messages of a run-time error can say which file failed
// and why ("write TopTen.dat: No space left on device").
#pragma once

#include <string>

namespace platform {

// Names the file operation under way while it lives ("read", "write",
// "delete", ...; a null or empty operation or an empty path takes that of
// the operation around it). Each one starts with no failure noted.
class FileOperation {
 public:
  FileOperation(const char* operation, const std::string& path);
  ~FileOperation();
  FileOperation(const FileOperation&) = delete;
  FileOperation& operator=(const FileOperation&) = delete;

  const char* what;
  std::string file;
  FileOperation* outer;
};

// Notes a failure of the operation under way, with the system's error
// number and the code it gave; returns the code. Outside any operation the
// failure is a read or a write of no named file.
int NoteFileError(int error, int code, bool writing = false);

// The failure noted last as "write TopTen.dat: No space left on device",
// when it gave that code (any code for -1); "" otherwise.
std::string FileErrorText(int code = -1);

// Only the system's reason of that failure ("Too many open files").
std::string FileErrorReason(int code = -1);

// What a DOS-style code means ("path not found"); "" for none of them.
std::string DosErrorName(int code);
// The same, or "DOS error code 12" for a code with no name.
std::string DosErrorDescription(int code);

}  // namespace platform
