// Files as DOS gave them: names matched whatever their case, DOS-style error
// codes, and files that are replaced whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
// beside it (a hidden temporary one, ".talvo-NAME.tmpXXXXXX", where the file
// system makes no unnamed file), synced, named and renamed over it, and the
// directory synced, so that the old file or the new one is there, never a
// torn one. The existing spelling of the name is kept, and the old file's
// mode; its owner and group too where the process may give them (as root;
// the group where the process belongs to it), otherwise the new file is the
// process's own. A new file gets 0666 less the umask. A device, pipe or
// socket is written to as it is (a pipe or socket nobody reads gets
// nothing). Temporary files that a killed writer left are removed first.
//
// Links: the kernel follows them, with its own checks, and each is looked
// at too. A symbolic link stays: the file it points at is replaced. A link
// in a directory that everybody may write to, made by a user other than the
// process's, the directory's owner or root, is refused (kDosAccessDenied,
// with a warning naming it) whatever the kernel's fs.protected_symlinks
// says, here and in the two functions below that follow links.
int ReplaceFile(const std::string& path, const std::string& contents);

// ReplaceFile with the new contents made a block at a time, so that a file
// of any size is replaced in little memory: `produce` hands the blocks to
// the writer in order and returns kDosOk, or an error (its own or the
// writer's), which leaves the old file as it was and is returned.
using BlockWriter = std::function<int(const char* bytes, size_t size)>;
int ReplaceFileStreamed(const std::string& path,
                        const std::function<int(const BlockWriter& write)>& produce);

// Deletes the file (whatever the case of its name); a symbolic link itself.
int DeleteFile(const std::string& path);
// The same, but of a symbolic link the file it points at goes and the link
// stays, so that the next replace makes the file anew where it points.
int DeleteFileThroughLinks(const std::string& path);

// Renames the file (the one a link leads to) to the name the path gives
// with the suffix added, beside the link when it is one, replacing a file
// set aside before; from another file system it is copied there and
// deleted.
int SetAsideFile(const std::string& path, const std::string& suffix);

// Removes the temporary files of replaces that a killed process left in the
// directory; one that a running process is still writing is left alone, and
// so is every file without the door's own prefix.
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
  // An append since it was opened, which its close syncs (a write in place
  // is synced as it is made).
  bool appended = false;
  // The journal of a write in place: the file's name with kJournalSuffix.
  std::string journal;

  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();
};

// A record written in place goes first, with its place and a checksum, into
// a journal beside the file, synced, and the journal goes once the record
// is on the disk. A journal still there (a write that failed or was killed
// half-way) is replayed by RecordFileRecover; one that is itself incomplete
// is discarded, since the file was not touched before it was whole.
inline constexpr char kJournalSuffix[] = ".journal";

// Opens an existing file for reading and writing (or, not writable, for
// reading only); returns a DOS error code.
int RecordFileOpen(RecordFile& file, const std::string& path, size_t recordSize,
                   bool writable = true);
// The whole records the file holds (a partial last record does not count).
int RecordFileCount(RecordFile& file, int64_t& count);
// Reads all the file's bytes (whole records and any partial one).
int RecordFileReadAll(RecordFile& file, std::string& contents);
// The size of RecordFileScan's one buffer (rounded down to whole records).
inline constexpr size_t kRecordBlockBytes = 128 * 1024;
// Reads the file once from its start, a block of whole records at a time,
// into one buffer whatever the file's size: `visit` gets the index of the
// block's first record and the block (a whole number of records, which it
// may change: they are the buffer's, not the file's) and returns kDosOk to
// go on, or an error that stops the read and is returned. `tail` gets the
// bytes of a partial record after the last whole one.
int RecordFileScan(RecordFile& file,
                   const std::function<int(int64_t first, std::string& block)>& visit,
                   std::string& tail);
// Reads the record at `index`; `found` is false when the file holds no
// whole record there.
int RecordFileRead(RecordFile& file, int64_t index, std::string& record, bool& found);
// Writes one record in place through the journal: once the journal is
// written the record is the new one, on the disk now or at the next
// RecordFileRecover. A write in place that fails is tried once more; the
// first error is returned either way.
int RecordFileWrite(RecordFile& file, int64_t index, const std::string& record);
// Appends one record after the last whole one (its index given in `index`
// when asked); a failed append leaves the file as it was.
int RecordFileAppend(RecordFile& file, const std::string& record, int64_t* index = nullptr);
int RecordFileClose(RecordFile& file);

// What RecordFileRecover found beside the file.
enum class JournalFound { kNone, kReplayed, kDiscarded };
// Finishes the write in place that the file's journal holds, or discards a
// journal that is incomplete; then the journal goes. Run before the file is
// read or replaced, with the lock that its writers take.
int RecordFileRecover(const std::string& path, JournalFound& found);
// Removes the file's journal, replayed or not (the file is being replaced
// or deleted whole).
int RecordFileDropJournal(const std::string& path);

// The names of the regular files in the directory that start with the
// prefix and end with the suffix (exactly, in this case), sorted.
std::vector<std::string> FileNamesLike(const std::string& directory, const std::string& prefix,
                                       const std::string& suffix);

// Whether the door may change the file (replace or delete it): a file that
// is missing may be made; an existing one must be a regular file in a
// directory the process may write. Returns kDosOk or the DOS error that
// changing it would give.
// Deleting needs no read-only mark on the file; replacing it ignores it.
int FileChangeable(const std::string& path, bool deleting);

// The process's id, which tells the files one process makes from another's.
int CurrentProcessId();

// An identity of a file's present version: it changes whenever the file is
// replaced or rewritten. Empty when there is no such file.
std::string FileVersionStamp(const std::string& path);

}  // namespace platform
