#include <errno.h>
#include <poll.h>

#include "platform/console.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/wait.h"

namespace platform {

namespace {
FlushHook flushHook = nullptr;
int lineFd = -1;
}  // namespace

void SetFlushHook(FlushHook hook) { flushHook = hook; }
void SetLineWaitFd(int fd) { lineFd = fd; }

void FlushOutput() {
  if (flushHook) flushHook();
  TerminalPresent();
}

unsigned WaitForEvents(int timeoutMs, bool watchLine) {
  FlushOutput();
  if (HangupSignalled() || BreakSignalled()) return kWaitSignal;

  pollfd fds[3];
  nfds_t count = 0;
  int keyboardSlot = -1, lineSlot = -1;
  fds[count++] = pollfd{SignalWakeFd(), POLLIN, 0};
  if (ConsoleInputFd() >= 0) {
    keyboardSlot = static_cast<int>(count);
    fds[count++] = pollfd{ConsoleInputFd(), POLLIN, 0};
  }
  if (watchLine && lineFd >= 0) {
    lineSlot = static_cast<int>(count);
    fds[count++] = pollfd{lineFd, POLLIN, 0};
  }
  int ready = poll(fds, count, timeoutMs);
  if (ready < 0) return errno == EINTR ? kWaitSignal : kWaitTimeout;
  unsigned events = kWaitTimeout;
  if (fds[0].revents || HangupSignalled() || BreakSignalled())
    events |= kWaitSignal;
  if (keyboardSlot >= 0 && fds[keyboardSlot].revents) events |= kWaitKeyboard;
  if (lineSlot >= 0 && fds[lineSlot].revents) events |= kWaitLine;
  return events;
}

}  // namespace platform
