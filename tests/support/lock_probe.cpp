// A test's probe of the door's lock, preloaded into a door process
// (LD_PRELOAD): it watches flock() on its way through, and fcntl()'s
// waits for a byte lock (the line of waiters for the lock).
//
//   TALVO_PROBE_STOP_AT_LOCK=1   the process stops itself (SIGSTOP) as soon
//                                as it first holds an exclusive lock, so
//                                that a test can kill it there;
//   TALVO_PROBE_LOCK_WAITS=FILE  each wait for a lock that another process
//                                held (from the first look that found it
//                                held, or the first wait in the line of
//                                waiters, until it is taken) is appended to
//                                FILE, one line each: its microseconds and
//                                the times the waiting thread gave up the
//                                processor meanwhile (1 for a wait that
//                                slept through).
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <string>

namespace {

int64_t NowMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The voluntary context switches of the calling thread so far.
long Switches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

void ReportWait(int64_t microseconds, long switches) {
  const char* path = getenv("TALVO_PROBE_LOCK_WAITS");
  if (path == nullptr) return;
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string line = std::to_string(microseconds) + " " + std::to_string(switches) + "\n";
  const ssize_t written = write(fd, line.data(), line.size());
  static_cast<void>(written);
  close(fd);
}

int64_t waitingSince = 0;
long switchesBefore = 0;
bool stopped = false;

void WaitBegins() {
  if (waitingSince != 0) return;
  waitingSince = NowMicroseconds();
  switchesBefore = Switches();
}

}  // namespace

extern "C" int fcntl(int fd, int command, ...) {
  using Fcntl = int (*)(int, int, ...);
  static const Fcntl real = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl"));
  va_list args;
  va_start(args, command);
  void* argument = va_arg(args, void*);
  va_end(args);
  if (command == F_OFD_SETLKW) {
    const auto* lock = static_cast<const struct flock*>(argument);
    if (lock->l_type != F_UNLCK) WaitBegins();
  }
  return real(fd, command, argument);
}

extern "C" int flock(int fd, int operation) {
  using Flock = int (*)(int, int);
  static const Flock real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
  const int result = real(fd, operation);
  const int error = errno;
  if ((operation & LOCK_EX) != 0) {
    if (result != 0 && error == EWOULDBLOCK) {
      WaitBegins();
    } else if (result == 0) {
      if (waitingSince != 0) ReportWait(NowMicroseconds() - waitingSince, Switches() - switchesBefore);
      waitingSince = 0;
      if (!stopped && getenv("TALVO_PROBE_STOP_AT_LOCK") != nullptr) {
        stopped = true;
        raise(SIGSTOP);
      }
    }
  }
  errno = error;
  return result;
}
