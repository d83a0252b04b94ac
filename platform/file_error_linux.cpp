#include "platform/file_error.h"

#include <errno.h>

#include <cstring>

#include "platform/files.h"

namespace platform {

namespace {

struct FileErrorNote {
  bool noted = false;
  std::string operation;
  std::string path;
  int error = 0;
  int code = 0;
};

// The file operations under way (the innermost first, each naming the one
// around it) and the last failure noted.
struct FileErrorState {
  FileOperation* current = nullptr;
  FileErrorNote last;
};

FileErrorState& State() {
  static FileErrorState state;
  return state;
}

struct DosErrorText {
  int code;
  const char* name;
};

// What each DOS-style code means, as run-time errors name it.
constexpr DosErrorText kDosErrorNames[] = {
    {kDosFileNotFound, "file not found"},
    {kDosPathNotFound, "path not found"},
    {kDosTooManyOpenFiles, "too many open files"},
    {kDosAccessDenied, "access denied"},
    {kDosReadError, "read error"},
    {kDosWriteError, "write error"},
    {kDosInvalidNumber, "invalid numeric format"},
};

}  // namespace

FileOperation::FileOperation(const char* operation, const std::string& path)
    : what(operation), file(path), outer(State().current) {
  State().current = this;
  State().last.noted = false;
}

FileOperation::~FileOperation() { State().current = outer; }

int NoteFileError(int error, int code, bool writing) {
  FileErrorNote& note = State().last;
  note.noted = true;
  note.operation = writing ? "write" : "read";
  note.path.clear();
  bool named = false;
  for (const FileOperation* at = State().current; at != nullptr; at = at->outer) {
    if (!named && at->what != nullptr && *at->what != '\0') {
      note.operation = at->what;
      named = true;
    }
    if (note.path.empty()) note.path = at->file;
  }
  note.error = error;
  note.code = code;
  return code;
}

std::string FileErrorReason(int code) {
  const FileErrorNote& note = State().last;
  if (!note.noted || (code != -1 && note.code != code)) return "";
  return note.error != 0 ? std::strerror(note.error) : DosErrorName(note.code);
}

std::string FileErrorText(int code) {
  const std::string reason = FileErrorReason(code);
  if (reason.empty()) return "";
  const FileErrorNote& note = State().last;
  return note.operation + (note.path.empty() ? "" : " " + note.path) + ": " + reason;
}

std::string DosErrorName(int code) {
  for (const DosErrorText& error : kDosErrorNames)
    if (error.code == code) return error.name;
  return "";
}

std::string DosErrorDescription(int code) {
  const std::string name = DosErrorName(code);
  return name.empty() ? "DOS error code " + std::to_string(code) : name;
}

int DosErrorFromErrno(int error, bool writing) {
  int code = writing ? kDosWriteError : kDosReadError;
  switch (error) {
    case ENOENT:
      code = kDosFileNotFound;
      break;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      code = kDosPathNotFound;
      break;
    case EMFILE:
    case ENFILE:
      code = kDosTooManyOpenFiles;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      code = kDosAccessDenied;
      break;
    default:
      break;
  }
  return NoteFileError(error, code, writing);
}

}  // namespace platform
