// A test's file faults, preloaded into a door process (LD_PRELOAD): it
// counts the operations on files and directories (opens, reads, writes,
// syncs, renames, links, deletes, mode and owner changes, truncations and
// the closes of files open for writing) and makes one of them fail, or kills
// the process right after it. Pipes, terminals, sockets and paths under
// /dev, /proc and /sys are never counted.
//
//   TALVO_FAULT_ARM=FILE    counting starts at the first operation after FILE
//                           exists (without it, at the start);
//   TALVO_FAULT_AT=N        operation N (from 1) is the one;
//   TALVO_FAULT_ERRNO=E     it fails with errno E (5, EIO, unless given);
//   TALVO_FAULT_HALF=1      a write there writes half its bytes and reports
//                           them, and the next write on that file fails
//                           with ENOSPC (a disk that fills up);
//   TALVO_FAULT_SHORT=K     a write there writes K of its bytes and reports
//                           them, and every later write of the process to
//                           a file fails with ENOSPC (a disk that fails for
//                           good);
//   TALVO_FAULT_KILL=1      operation N is done, then the process gets
//                           SIGKILL;
//   TALVO_FAULT_LOG=FILE    each counted operation is appended to FILE as
//                           "N name kind path", kind r for a read, w for a
//                           write, d for an open of a directory;
//   TALVO_FAULT_NO_TMPFILE=1  opens with O_TMPFILE are refused with
//                           EOPNOTSUPP, as some file systems do (not
//                           counted).
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

struct FaultState {
  bool configured = false;
  const char* armFile = nullptr;
  const char* logFile = nullptr;
  bool armed = false;
  long at = 0;
  int error = EIO;
  bool half = false;
  long shortBytes = -1;
  // After a short write: every write fails.
  bool stuck = false;
  bool kill = false;
  bool noTmpfile = false;
  long count = 0;
  // The descriptor whose next write fails after a half write.
  int fullFd = -1;
  // Inside the shim's own calls: nothing is counted.
  bool inside = false;
};

FaultState& State() {
  static FaultState state;
  if (!state.configured) {
    state.configured = true;
    state.armFile = getenv("TALVO_FAULT_ARM");
    state.logFile = getenv("TALVO_FAULT_LOG");
    state.armed = state.armFile == nullptr;
    if (const char* at = getenv("TALVO_FAULT_AT")) state.at = atol(at);
    if (const char* e = getenv("TALVO_FAULT_ERRNO")) state.error = atoi(e);
    state.half = getenv("TALVO_FAULT_HALF") != nullptr;
    if (const char* bytes = getenv("TALVO_FAULT_SHORT")) state.shortBytes = atol(bytes);
    state.kill = getenv("TALVO_FAULT_KILL") != nullptr;
    state.noTmpfile = getenv("TALVO_FAULT_NO_TMPFILE") != nullptr;
  }
  return state;
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool PathCounts(const char* path) {
  const FaultState& state = State();
  if (path == nullptr) return false;
  for (const char* skipped : {"/dev/", "/proc/", "/sys/"})
    if (std::strncmp(path, skipped, std::strlen(skipped)) == 0) return false;
  if (state.logFile != nullptr && std::strcmp(path, state.logFile) == 0) return false;
  if (state.armFile != nullptr && std::strcmp(path, state.armFile) == 0) return false;
  return true;
}

bool FdCounts(int fd) {
  struct stat info{};
  return fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
}

void Log(long n, const char* name, char kind, const std::string& what) {
  const FaultState& state = State();
  if (state.logFile == nullptr) return;
  using Open = int (*)(const char*, int, ...);
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Open realOpen = Real<Open>("open");
  static const Write realWrite = Real<Write>("write");
  const int fd = realOpen(state.logFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string line =
      std::to_string(n) + " " + name + " " + kind + " " + what + "\n";
  const ssize_t written = realWrite(fd, line.data(), line.size());
  static_cast<void>(written);
  close(fd);
}

enum class Verdict { kPass, kFail, kHalf, kShort, kKillAfter };

// Counts one operation; what to do with it.
Verdict Count(const char* name, char kind, const std::string& what) {
  FaultState& state = State();
  if (state.inside) return Verdict::kPass;
  if (!state.armed) {
    if (access(state.armFile, F_OK) != 0) return Verdict::kPass;
    state.armed = true;
  }
  const long n = ++state.count;
  state.inside = true;
  Log(n, name, kind, what);
  state.inside = false;
  if (n != state.at) return Verdict::kPass;
  if (state.kill) return Verdict::kKillAfter;
  if (state.half && std::strstr(name, "write") != nullptr) return Verdict::kHalf;
  if (state.shortBytes >= 0 && std::strstr(name, "write") != nullptr) return Verdict::kShort;
  return Verdict::kFail;
}

template <typename T>
T Fail(T value) {
  errno = State().error;
  return value;
}

template <typename T>
T KillAfter(T result) {
  kill(getpid(), SIGKILL);
  return result;
}

char OpenKind(int flags) {
  if ((flags & O_DIRECTORY) != 0 && (flags & O_TMPFILE) != O_TMPFILE) return 'd';
  if ((flags & O_ACCMODE) == O_WRONLY || (flags & (O_CREAT | O_TRUNC)) != 0 ||
      (flags & O_TMPFILE) == O_TMPFILE)
    return 'w';
  return 'r';
}

bool HasMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

// What a counted operation does by its verdict. A half write means
// something to a write only (below): any other operation runs whole.
template <typename T>
T Act(Verdict verdict, const std::function<T()>& real) {
  switch (verdict) {
    case Verdict::kPass:
    case Verdict::kHalf:
    case Verdict::kShort:
      return real();
    case Verdict::kFail:
      return Fail(static_cast<T>(-1));
    case Verdict::kKillAfter:
      return KillAfter(real());
  }
  return real();
}

int Opened(const char* name, const char* path, int flags, const std::function<int()>& real) {
  FaultState& state = State();
  if ((flags & O_TMPFILE) == O_TMPFILE && state.noTmpfile) {
    errno = EOPNOTSUPP;
    return -1;
  }
  if (!PathCounts(path)) return real();
  return Act(Count(name, OpenKind(flags), path), real);
}

// An operation on a descriptor: counted when it is a file or a directory.
template <typename T>
T OnFd(const char* name, char kind, int fd, const std::function<T()>& real) {
  if (!FdCounts(fd)) return real();
  return Act(Count(name, kind, "fd " + std::to_string(fd)), real);
}

// An operation on a path.
int OnPath(const char* name, const char* path, const std::function<int()>& real) {
  if (!PathCounts(path)) return real();
  return Act(Count(name, 'w', path), real);
}

// A write: half of it, once, then the disk is full for that file.
ssize_t OnWrite(const char* name, int fd, size_t size,
                const std::function<ssize_t(size_t)>& real) {
  FaultState& state = State();
  if (!FdCounts(fd)) return real(size);
  if (fd == state.fullFd) {
    state.fullFd = -1;
    errno = ENOSPC;
    return -1;
  }
  if (state.stuck) {
    errno = ENOSPC;
    return -1;
  }
  switch (Count(name, 'w', "fd " + std::to_string(fd))) {
    case Verdict::kPass:
      return real(size);
    case Verdict::kHalf:
      if (size < 2) return Fail(ssize_t{-1});
      state.fullFd = fd;
      return real(size / 2);
    case Verdict::kShort:
      state.stuck = true;
      return static_cast<size_t>(state.shortBytes) < size ? real(static_cast<size_t>(state.shortBytes))
                                                          : real(size);
    case Verdict::kFail:
      return Fail(ssize_t{-1});
    case Verdict::kKillAfter:
      return KillAfter(real(size));
  }
  return real(size);
}

mode_t ModeArg(int flags, va_list args) {
  return HasMode(flags) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

#define TALVO_OPEN(fname)                                                           \
  int fname(const char* path, int flags, ...) {                                    \
    using F = int (*)(const char*, int, ...);                                      \
    static const F real = Real<F>(#fname);                                         \
    va_list args;                                                                   \
    va_start(args, flags);                                                          \
    const mode_t mode = ModeArg(flags, args);                                       \
    va_end(args);                                                                   \
    return Opened(#fname, path, flags, [&] { return real(path, flags, mode); });    \
  }
TALVO_OPEN(open)
TALVO_OPEN(open64)

#define TALVO_OPENAT(fname)                                                         \
  int fname(int dirFd, const char* path, int flags, ...) {                          \
    using F = int (*)(int, const char*, int, ...);                                 \
    static const F real = Real<F>(#fname);                                         \
    va_list args;                                                                   \
    va_start(args, flags);                                                          \
    const mode_t mode = ModeArg(flags, args);                                       \
    va_end(args);                                                                   \
    return Opened(#fname, path, flags, [&] { return real(dirFd, path, flags, mode); }); \
  }
TALVO_OPENAT(openat)
TALVO_OPENAT(openat64)

int __open_2(const char* path, int flags) {
  using F = int (*)(const char*, int);
  static const F real = Real<F>("__open_2");
  return Opened("open", path, flags, [&] { return real(path, flags); });
}
int __openat_2(int dirFd, const char* path, int flags) {
  using F = int (*)(int, const char*, int);
  static const F real = Real<F>("__openat_2");
  return Opened("openat", path, flags, [&] { return real(dirFd, path, flags); });
}

int mkostemp(char* pattern, int flags) {
  using F = int (*)(char*, int);
  static const F real = Real<F>("mkostemp");
  return Opened("mkostemp", pattern, O_CREAT | O_WRONLY, [&] { return real(pattern, flags); });
}
int mkstemp(char* pattern) {
  using F = int (*)(char*);
  static const F real = Real<F>("mkstemp");
  return Opened("mkstemp", pattern, O_CREAT | O_WRONLY, [&] { return real(pattern); });
}

ssize_t read(int fd, void* buffer, size_t size) {
  using F = ssize_t (*)(int, void*, size_t);
  static const F real = Real<F>("read");
  return OnFd<ssize_t>("read", 'r', fd, [&] { return real(fd, buffer, size); });
}
ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  using F = ssize_t (*)(int, void*, size_t, off_t);
  static const F real = Real<F>("pread");
  return OnFd<ssize_t>("pread", 'r', fd, [&] { return real(fd, buffer, size, offset); });
}
ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
  using F = ssize_t (*)(int, void*, size_t, off_t);
  static const F real = Real<F>("pread64");
  return OnFd<ssize_t>("pread", 'r', fd, [&] { return real(fd, buffer, size, offset); });
}

ssize_t write(int fd, const void* buffer, size_t size) {
  using F = ssize_t (*)(int, const void*, size_t);
  static const F real = Real<F>("write");
  return OnWrite("write", fd, size, [&](size_t n) { return real(fd, buffer, n); });
}
ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  using F = ssize_t (*)(int, const void*, size_t, off_t);
  static const F real = Real<F>("pwrite");
  return OnWrite("pwrite", fd, size, [&](size_t n) { return real(fd, buffer, n, offset); });
}
ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t offset) {
  using F = ssize_t (*)(int, const void*, size_t, off_t);
  static const F real = Real<F>("pwrite64");
  return OnWrite("pwrite", fd, size, [&](size_t n) { return real(fd, buffer, n, offset); });
}

int fsync(int fd) {
  using F = int (*)(int);
  static const F real = Real<F>("fsync");
  return OnFd<int>("fsync", 'w', fd, [&] { return real(fd); });
}
int fdatasync(int fd) {
  using F = int (*)(int);
  static const F real = Real<F>("fdatasync");
  return OnFd<int>("fdatasync", 'w', fd, [&] { return real(fd); });
}
int ftruncate(int fd, off_t length) {
  using F = int (*)(int, off_t);
  static const F real = Real<F>("ftruncate");
  return OnFd<int>("ftruncate", 'w', fd, [&] { return real(fd, length); });
}
int ftruncate64(int fd, off_t length) {
  using F = int (*)(int, off_t);
  static const F real = Real<F>("ftruncate64");
  return OnFd<int>("ftruncate", 'w', fd, [&] { return real(fd, length); });
}
int fchmod(int fd, mode_t mode) {
  using F = int (*)(int, mode_t);
  static const F real = Real<F>("fchmod");
  return OnFd<int>("fchmod", 'w', fd, [&] { return real(fd, mode); });
}
int fchown(int fd, uid_t owner, gid_t group) {
  using F = int (*)(int, uid_t, gid_t);
  static const F real = Real<F>("fchown");
  return OnFd<int>("fchown", 'w', fd, [&] { return real(fd, owner, group); });
}

// A close always lets the descriptor go; a failure is reported after it.
int close(int fd) {
  using F = int (*)(int);
  static const F real = Real<F>("close");
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return real(fd);
  return OnFd<int>("close", 'w', fd, [&] { return real(fd); });
}

int rename(const char* from, const char* to) {
  using F = int (*)(const char*, const char*);
  static const F real = Real<F>("rename");
  return OnPath("rename", to, [&] { return real(from, to); });
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
  using F = int (*)(int, const char*, int, const char*);
  static const F real = Real<F>("renameat");
  return OnPath("renameat", to, [&] { return real(fromDir, from, toDir, to); });
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  using F = int (*)(int, const char*, int, const char*, unsigned);
  static const F real = Real<F>("renameat2");
  return OnPath("renameat2", to, [&] { return real(fromDir, from, toDir, to, flags); });
}
int link(const char* from, const char* to) {
  using F = int (*)(const char*, const char*);
  static const F real = Real<F>("link");
  return OnPath("link", to, [&] { return real(from, to); });
}
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  using F = int (*)(int, const char*, int, const char*, int);
  static const F real = Real<F>("linkat");
  return OnPath("linkat", to, [&] { return real(fromDir, from, toDir, to, flags); });
}
int unlink(const char* path) {
  using F = int (*)(const char*);
  static const F real = Real<F>("unlink");
  return OnPath("unlink", path, [&] { return real(path); });
}
int unlinkat(int dirFd, const char* path, int flags) {
  using F = int (*)(int, const char*, int);
  static const F real = Real<F>("unlinkat");
  return OnPath("unlinkat", path, [&] { return real(dirFd, path, flags); });
}

}  // extern "C"
