#include "platform/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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

void SleepMs(int ms) {
  timespec pause{0, static_cast<long>(ms) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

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
    reason = std::strerror(error);
    return LockResult::kUnavailable;
  };
  auto held = [&] {
    fd_ = fd;
    return LockResult::kHeld;
  };
  // A free lock is taken without a timer.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return held();
  if (errno != EWOULDBLOCK && errno != EINTR) return unavailable(errno);

  // Held elsewhere: the wait sleeps in the kernel until the holder gives
  // the lock back or the timer rings at the deadline.
  const WaitTimer timer(timeoutMs);
  for (;;) {
    const int64_t left = deadline - MonotonicMilliseconds();
    if (left <= 0) break;
    if (timer.Armed()) {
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
  return LockResult::kBusy;
}

void DirectoryLock::Release() {
  if (fd_ < 0) return;
  // Closing the descriptor gives the lock back.
  close(fd_);
  fd_ = -1;
}

}  // namespace platform
