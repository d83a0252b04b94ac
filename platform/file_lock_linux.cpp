#include "platform/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/clock.h"

namespace platform {

namespace {

// The signal of the wait's timer: one of the real-time signals, which
// nothing else in the program uses. Its handler does nothing; arriving, it
// ends the blocking flock with EINTR (it is installed without SA_RESTART).
int TimerSignal() { return SIGRTMIN + 5; }

void OnTimerSignal(int) {}

bool TimerSignalReady() {
  static const bool ready = [] {
    struct sigaction action{};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnTimerSignal;
    action.sa_flags = 0;
    return sigaction(TimerSignal(), &action, nullptr) == 0;
  }();
  return ready;
}

// After the deadline the timer goes on ringing at this interval, so that a
// first signal that came just before flock began to wait is not the last.
constexpr long kAfterDeadlineNs = 10 * 1000000L;

// A one-shot timer that rings this thread with TimerSignal once `ms` have
// passed, then every kAfterDeadlineNs; the signal is unblocked while it
// lives, and anything of it still pending is taken away at its end.
class WaitTimer {
 public:
  explicit WaitTimer(int64_t ms) {
    if (!TimerSignalReady()) return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, TimerSignal());
    if (pthread_sigmask(SIG_UNBLOCK, &set, &oldMask_) != 0) return;
    masked_ = true;
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = TimerSignal();
    event._sigev_un._tid = gettid();
    if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return;
    created_ = true;
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(ms / 1000);
    spec.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;
    spec.it_interval.tv_nsec = kAfterDeadlineNs;
    armed_ = timer_settime(timer_, 0, &spec, nullptr) == 0;
  }

  ~WaitTimer() {
    if (created_) timer_delete(timer_);
    if (!masked_) return;
    // A ring that came after the lock was taken is not left to cut short
    // some later call: blocked, taken, and the mask given back.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, TimerSignal());
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    const timespec now{0, 0};
    while (sigtimedwait(&set, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
  }

  WaitTimer(const WaitTimer&) = delete;
  WaitTimer& operator=(const WaitTimer&) = delete;

  bool Armed() const { return armed_; }

 private:
  timer_t timer_{};
  sigset_t oldMask_{};
  bool masked_ = false;
  bool created_ = false;
  bool armed_ = false;
};

// The nodes waiting for the lock wait in line, each for the one ahead of
// it alone, so that a hand-over of the lock wakes one waiter: the kernel
// wakes every waiter of a flock when it is given back, and each of them
// but one goes back to sleep.
//
// The line is the file queue.lock in the directory. A process that wants
// the lock appends a byte to it: the byte's place is its ticket. It holds a
// lock on its ticket's slot (a byte of the file's first 8 KiB, locked
// whether the file reaches it or not) from then until it gives the
// directory's lock back, and waits for the slot of the ticket before its
// own to be free before it takes the directory's lock. The line only orders
// the waits: the directory's lock is the lock. A process that cannot join
// (the file cannot be made or written, its slot is held) takes the
// directory's lock directly, and a slot whose holder has ended is free.
constexpr char kLineFileName[] = "queue.lock";
constexpr uint64_t kSlots = 4096;
// The slots lie a byte apart: one waiter's locks on its own slot and on
// the slot ahead, side by side, would be one lock to the kernel, and every
// change of it would wake the waiter behind.
constexpr off_t SlotAt(uint64_t ticket) { return 2 * static_cast<off_t>(ticket % kSlots); }
// The file is begun again once it has grown this long and the holder's
// ticket is the last taken; a newcomer that takes one meanwhile only waits
// for the directory's lock itself.
constexpr off_t kLineFileMax = 64 * 1024;

// An open file description's lock on one byte (held by this open alone).
bool SetByteLock(int fd, off_t at, short type, bool wait) {
  struct flock byte {};
  byte.l_type = type;
  byte.l_whence = SEEK_SET;
  byte.l_start = at;
  byte.l_len = 1;
  return fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &byte) == 0;
}

// Takes the next ticket: a byte appended to the line's file. The kernel
// moves an appending write's offset to the file's end and past the byte in
// one step, so no two processes get the same place and none waits for
// another.
bool TakeTicket(int fd, uint64_t& ticket) {
  const char byte = 0;
  ssize_t n;
  do {
    n = write(fd, &byte, 1);
  } while (n < 0 && errno == EINTR);
  if (n != 1) return false;
  const off_t after = lseek(fd, 0, SEEK_CUR);
  if (after < 1) return false;
  ticket = static_cast<uint64_t>(after - 1);
  return true;
}

void SleepMs(int ms) {
  timespec pause{0, static_cast<long>(ms) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

DirectoryLock::~DirectoryLock() {
  Release();
  if (lineFd_ >= 0) close(lineFd_);
}

bool DirectoryLock::OpenLine(const std::string& directory, bool create) {
  if (lineFd_ >= 0 && lineDirectory_ == directory) return true;
  if (lineFd_ >= 0) close(lineFd_);
  // Built by appends (GCC 12 sees a false overlap in "a" + b at -O3).
  std::string path;
  if (directory != ".") {
    path = directory;
    if (path.empty() || path.back() != '/') path += '/';
  }
  path += kLineFileName;
  lineFd_ = open(path.c_str(),
                 O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0),
                 0660);
  if (lineFd_ < 0) return false;
  // A plain file only: a pipe or a device of that name (whose writes could
  // block, or go anywhere) is no line.
  struct stat info {};
  if (fstat(lineFd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(lineFd_);
    lineFd_ = -1;
    return false;
  }
  lineDirectory_ = directory;
  return true;
}

bool DirectoryLock::JoinLine() {
  if (!TakeTicket(lineFd_, ticket_) || !SetByteLock(lineFd_, SlotAt(ticket_), F_WRLCK, false))
    return false;
  inLine_ = true;
  return true;
}

bool DirectoryLock::AheadIsGone(bool wait) {
  const off_t ahead = SlotAt(ticket_ + kSlots - 1);
  if (!SetByteLock(lineFd_, ahead, F_WRLCK, wait)) return false;
  SetByteLock(lineFd_, ahead, F_UNLCK, false);
  return true;
}

void DirectoryLock::LeaveLine() {
  if (!inLine_) return;
  inLine_ = false;
  // Past its length, and nobody has taken a ticket since this one: the
  // file is begun again (one that cannot be is left long, for the next).
  struct stat info {};
  if (ticket_ + 1 >= static_cast<uint64_t>(kLineFileMax) && fstat(lineFd_, &info) == 0 &&
      static_cast<uint64_t>(info.st_size) == ticket_ + 1) {
    if (ftruncate(lineFd_, 0) != 0) {
    }
  }
  SetByteLock(lineFd_, SlotAt(ticket_), F_UNLCK, false);
}

LockResult DirectoryLock::Acquire(const std::string& directory, int timeoutMs,
                                  std::string& reason) {
  Release();
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return LockResult::kUnavailable;
  }
  const int64_t deadline = MonotonicMilliseconds() + timeoutMs;
  auto unavailable = [&](int error) {
    close(fd);
    LeaveLine();
    reason = std::strerror(error);
    return LockResult::kUnavailable;
  };
  auto held = [&] {
    fd_ = fd;
    return LockResult::kHeld;
  };
  // Where there is a line (there has been a wait in this directory), into
  // it first; otherwise a free lock is taken at once, and a lock held
  // elsewhere makes the line. With nobody ahead in line a free lock is
  // taken without a timer.
  bool inLine = false;
  if (OpenLine(directory, false)) {
    inLine = JoinLine();
  } else {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return held();
    if (errno != EWOULDBLOCK && errno != EINTR) return unavailable(errno);
    inLine = OpenLine(directory, true) && JoinLine();
  }
  bool aheadGone = !inLine || AheadIsGone(false);
  if (aheadGone) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return held();
    if (errno != EWOULDBLOCK && errno != EINTR) return unavailable(errno);
  }

  // Held elsewhere, or somebody ahead: the wait sleeps in the kernel, for
  // the one ahead to give its slot back and then for the lock, until the
  // timer rings at the deadline.
  const WaitTimer timer(timeoutMs);
  for (;;) {
    const int64_t left = deadline - MonotonicMilliseconds();
    if (left <= 0) break;
    if (timer.Armed()) {
      if (!aheadGone) {
        if (AheadIsGone(true)) {
          aheadGone = true;
        } else if (errno != EINTR) {
          aheadGone = true;  // the line gives no wait: the lock alone
        }
        continue;
      }
      if (flock(fd, LOCK_EX) == 0) return held();
      if (errno != EINTR) return unavailable(errno);
      continue;
    }
    // Without a timer (none to be had) the lock is looked at every
    // millisecond instead.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return held();
    if (errno != EWOULDBLOCK && errno != EINTR) return unavailable(errno);
    SleepMs(1);
  }
  // The last look, for a holder that let go as the time ran out.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return held();
  close(fd);
  LeaveLine();
  return LockResult::kBusy;
}

void DirectoryLock::Release() {
  // The lock first, then the slot: the next in line finds the lock free.
  if (fd_ >= 0) {
    // Closing the descriptor gives the lock back.
    close(fd_);
    fd_ = -1;
  }
  LeaveLine();
}

}  // namespace platform
