#include <errno.h>
#include <poll.h>
#include <time.h>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/wait.h"

namespace platform {

namespace {

// What the waits need from the caller's line, set by the line's owner.
struct WaitState {
  FlushHook flushHook = nullptr;
  PendingHook pendingHook = nullptr;
  int lineFd = -1;
  int lineOutputFd = -1;
  ServedHooks served;
  unsigned long count = 0;
};

WaitState waits;

// poll on descriptors of a size the compiler does not see: with
// _FORTIFY_SOURCE an array's poll becomes __poll_chk, which a preloaded
// clock (libfaketime, as the tests run the door on a faked date) does not
// intercept, so its time would run at another speed than the waits'.
[[gnu::noinline]] int Poll(pollfd* fds, nfds_t count, int timeoutMs) {
  ++waits.count;
  return poll(fds, count, timeoutMs);
}

// A poll that fails for another reason than a signal (no memory, too many
// descriptors for the process's limit) fails again at once: the wait
// sleeps out its time instead (a second at most), so that it never spins.
unsigned PollFailed(int timeoutMs) {
  if (errno == EINTR) return kWaitSignal;
  const int ms = timeoutMs < 0 || timeoutMs > 1000 ? 1000 : timeoutMs;
  timespec pause{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
  return kWaitTimeout;
}

}  // namespace

unsigned long WaitCount() { return waits.count; }

void SetFlushHook(FlushHook hook) { waits.flushHook = hook; }
void SetLineWaitFd(int fd) { waits.lineFd = fd; }
void SetLineOutputWaitFd(int fd) { waits.lineOutputFd = fd; }
void SetPendingHook(PendingHook hook) { waits.pendingHook = hook; }
void SetServedHooks(const ServedHooks& hooks) { waits.served = hooks; }

void FlushOutput() {
  if (waits.flushHook) waits.flushHook();
  TerminalPresent();
  if (waits.served.flush) waits.served.flush();
}

unsigned WaitForEvents(int timeoutMs, bool watchLine) {
  FlushOutput();
  if (HangupSignalled() || BreakSignalled()) return kWaitSignal;
  if (watchLine && waits.pendingHook && waits.pendingHook()) return kWaitLine;

  pollfd fds[3 + kMaxServedFds];
  nfds_t count = 0;
  int keyboardSlot = -1, lineSlot = -1;
  fds[count++] = pollfd{SignalWakeFd(), POLLIN, 0};
  if (ConsoleInputFd() >= 0) {
    keyboardSlot = static_cast<int>(count);
    fds[count++] = pollfd{ConsoleInputFd(), POLLIN, 0};
  }
  if (watchLine && waits.lineFd >= 0) {
    lineSlot = static_cast<int>(count);
    fds[count++] = pollfd{waits.lineFd, POLLIN, 0};
  }
  ServedFd served[kMaxServedFds];
  const nfds_t servedSlot = count;
  const int servedCount = waits.served.list ? waits.served.list(served) : 0;
  for (int i = 0; i < servedCount && i < kMaxServedFds; ++i)
    fds[count++] = pollfd{served[i].fd,
                          static_cast<short>((served[i].read ? POLLIN : 0) |
                                             (served[i].write ? POLLOUT : 0)),
                          0};
  int ready = Poll(fds, count, timeoutMs);
  if (ready < 0) return PollFailed(timeoutMs);
  unsigned events = kWaitTimeout;
  for (nfds_t i = servedSlot; i < count; ++i) {
    const short revents = fds[i].revents;
    if (revents == 0) continue;
    events |= kWaitServed;
    waits.served.ready(fds[i].fd, (revents & POLLIN) != 0, (revents & POLLOUT) != 0,
                       (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0);
  }
  if (fds[0].revents || HangupSignalled() || BreakSignalled())
    events |= kWaitSignal;
  if (keyboardSlot >= 0 && fds[keyboardSlot].revents) events |= kWaitKeyboard;
  if (lineSlot >= 0 && fds[lineSlot].revents) events |= kWaitLine;
  return events;
}

unsigned WaitForCaller(int timeoutMs, bool takeInput) {
  TerminalPresent();
  if (HangupSignalled() || BreakSignalled()) return kWaitSignal;
  pollfd fds[2] = {{SignalWakeFd(), POLLIN, 0},
                   {waits.lineFd, static_cast<short>(takeInput ? POLLIN : 0), 0}};
  int ready = Poll(fds, waits.lineFd >= 0 ? 2 : 1, timeoutMs);
  if (ready < 0) return PollFailed(timeoutMs);
  unsigned events = kWaitTimeout;
  if (fds[0].revents || HangupSignalled() || BreakSignalled()) events |= kWaitSignal;
  if (waits.lineFd >= 0 && fds[1].revents) events |= kWaitLine;
  return events;
}

unsigned WaitForLineOutput(int timeoutMs, bool takeInput) {
  TerminalPresent();
  if (HangupSignalled() || BreakSignalled()) return kWaitSignal;
  // On a socket or a terminal, input and output are one descriptor.
  const short input = static_cast<short>(takeInput ? POLLIN : 0);
  const bool oneFd = waits.lineFd == waits.lineOutputFd;
  pollfd fds[3];
  nfds_t count = 0;
  fds[count++] = pollfd{SignalWakeFd(), POLLIN, 0};
  int inputSlot = -1, outputSlot = -1;
  if (waits.lineOutputFd >= 0) {
    outputSlot = static_cast<int>(count);
    fds[count++] = pollfd{waits.lineOutputFd, static_cast<short>(POLLOUT | (oneFd ? input : 0)), 0};
  }
  if (waits.lineFd >= 0 && !oneFd) {
    inputSlot = static_cast<int>(count);
    fds[count++] = pollfd{waits.lineFd, input, 0};
  }
  int ready = Poll(fds, count, timeoutMs);
  if (ready < 0) return PollFailed(timeoutMs);
  unsigned events = kWaitTimeout;
  if (fds[0].revents || HangupSignalled() || BreakSignalled()) events |= kWaitSignal;
  if (outputSlot >= 0) {
    const short r = fds[outputSlot].revents;
    if (r & (POLLOUT | POLLERR | POLLNVAL)) events |= kWaitWritable;
    if (oneFd && (r & (POLLIN | POLLHUP))) events |= kWaitLine;
    // A hang-up of the one descriptor: the write fails, and says so.
    if (oneFd && (r & POLLHUP)) events |= kWaitWritable;
  }
  if (inputSlot >= 0 && fds[inputSlot].revents) events |= kWaitLine;
  return events;
}

void Delay(int ms) {
  if (ms <= 0) return;
  FlushOutput();
  // Keys and bytes from the caller wait; only a signal or the caller
  // hanging up cuts the pause short (the door then ends at its next wait).
  const int64_t deadline = MonotonicMilliseconds() + ms;
  for (;;) {
    const int64_t left = deadline - MonotonicMilliseconds();
    if (left <= 0 || HangupSignalled() || BreakSignalled()) return;
    pollfd fds[2] = {{SignalWakeFd(), POLLIN, 0}, {waits.lineFd, 0, 0}};
    int ready = Poll(fds, waits.lineFd >= 0 ? 2 : 1, static_cast<int>(left));
    if (ready < 0) PollFailed(static_cast<int>(left));
    if (ready > 0 && (fds[1].revents & (POLLHUP | POLLERR))) return;
  }
}

}  // namespace platform
