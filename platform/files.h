// Files as DOS gave them: names matched whatever their case, DOS-style error
// codes, and files that are replaced whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The DOS-style codes that run-time errors use.
enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosReadError = 100,
  kDosWriteError = 101,
  kDosInvalidNumber = 106,
};

// The code of a system error number (one not listed is a read or a write
// error); the failure is noted with the file operation under way
// (platform/file_error.h).
int DosErrorFromErrno(int error, bool writing);

// The existing file whose name matches the last part of path whatever its
// case (an exact match first), or path itself when none exists; directories
// do not count.
std::string ResolveFileName(const std::string& path);

// A regular file exists under that name, whatever its case.
bool FileExists(const std::string& path);

// Reads the whole file; returns kDosOk or a DOS error code.
int ReadWholeFile(const std::string& path, std::string& contents);

// Replaces the file whole: the new contents are written to an unnamed file
// beside it (a hidden temporary one where the file system makes no unnamed
// file), synced, named and renamed over it, and the directory synced, so
// that the old file or the new one is there, never a torn one. The existing
// spelling of the name is kept, and the old file's mode and, as far as the
// process may, its owner and group; a new file gets 0666 less the umask.
// A symbolic link stays: the file it points at is replaced. A device, pipe
// or socket is written to as it is (a pipe or socket nobody reads gets
// nothing). Temporary files that a killed writer left are removed first.
int ReplaceFile(const std::string& path, const std::string& contents);

// Deletes the file (whatever the case of its name); a symbolic link itself.
int DeleteFile(const std::string& path);
// The same, but of a symbolic link the file it points at goes and the link
// stays, so that the next replace makes the file anew where it points.
int DeleteFileThroughLinks(const std::string& path);

// Renames the file (the target of a link) to its name with the suffix
// added, replacing a file set aside before.
int SetAsideFile(const std::string& path, const std::string& suffix);

// Removes the temporary files of replaces that a killed process left in the
// directory; one that a running process is still writing is left alone.
void RemoveStaleTemporaryFiles(const std::string& directory);

// Clears read-only, hidden and system: makes the file writable by its owner.
int SetArchiveOnly(const std::string& path);

std::string CurrentDirectory();
int ChangeDirectory(const std::string& path);

}  // namespace platform

namespace platform {

// A file of fixed-size records, read and written in place. Opened, used and
// closed within one operation of the program: RecordFileClose gives the
// close's result, and a file left open (an early return) is closed when it
// goes out of scope.
struct RecordFile {
  int fd = -1;
  size_t recordSize = 0;

  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();
};

// Opens an existing file for reading and writing; returns a DOS error code.
int RecordFileOpen(RecordFile& file, const std::string& path, size_t recordSize);
// The whole records the file holds (a partial last record does not count).
int RecordFileCount(RecordFile& file, int64_t& count);
// Reads all the file's bytes (whole records and any partial one).
int RecordFileReadAll(RecordFile& file, std::string& contents);
// Writes one record in place; a write that fails half-way puts the old
// record back.
int RecordFileWrite(RecordFile& file, int64_t index, const std::string& record);
// Appends one record after the last whole one; a failed append leaves the
// file as it was.
int RecordFileAppend(RecordFile& file, const std::string& record);
int RecordFileClose(RecordFile& file);

}  // namespace platform
