// The one place the program blocks: for keys, for the caller's line, for
// time. Before blocking, the console is shown and the line's output is
// flushed.
#pragma once

namespace platform {

enum WaitEvent : unsigned {
  kWaitTimeout = 0,
  kWaitKeyboard = 1,
  kWaitLine = 2,
  kWaitSignal = 4,
  kWaitWritable = 8,
  // A descriptor of the served ones (below) was ready and has been served.
  kWaitServed = 16,
};

// Shows the console and flushes the line's output: done before every wait,
// for keys or for time.
void FlushOutput();

// Blocks for ms milliseconds, or less when a hang-up or break signal comes
// (the caller looks at the signal state afterwards).
void Delay(int ms);

// Waits at most timeoutMs milliseconds (-1 for no limit) until a local key,
// bytes on the caller's line (when watchLine) or a signal arrive. Returns
// the events seen (a combination of WaitEvent bits).
unsigned WaitForEvents(int timeoutMs, bool watchLine);

// The wait of output that the caller holds with XOFF: at most timeoutMs
// milliseconds (-1 for no limit) until bytes from the caller arrive (only
// the line's hang-up when not takeInput), or a signal. The console is shown
// first; the local keyboard is not watched, so a key typed meanwhile waits
// for the next key read.
unsigned WaitForCaller(int timeoutMs, bool takeInput);

// The wait of output the line takes no more of (a caller who reads
// nothing, a device that flow control holds): as WaitForCaller, and also
// until the line takes output again (kWaitWritable). The caller's side
// hanging up ends it at once (kWaitLine).
unsigned WaitForLineOutput(int timeoutMs, bool takeInput);

// How many times the program has blocked (or slept out a failed poll) so
// far: a count that has not moved says no time was waited away meanwhile.
unsigned long WaitCount();

// Hooks run before every block: the line flushes its output here. Set by
// the line's owner.
using FlushHook = void (*)();
void SetFlushHook(FlushHook hook);
// The descriptors of the caller's line to wait on: its input, and its
// output while it takes no more; -1 for none.
void SetLineWaitFd(int fd);
void SetLineOutputWaitFd(int fd);
// Tells whether received bytes already wait where the descriptor no longer
// shows them (taken in while the output was flushed): a wait that watches
// the line then does not block.
using PendingHook = bool (*)();
void SetPendingHook(PendingHook hook);

// Descriptors that another part of the program serves itself (the
// watchers of the local screen): WaitForEvents polls them beside its own
// and runs `ready` for each one that is ready, and FlushOutput runs
// `flush` after the console is shown. A wait that only served them
// returns kWaitServed.
struct ServedFd {
  int fd = -1;
  bool read = false;
  bool write = false;
};
constexpr int kMaxServedFds = 16;
struct ServedHooks {
  // Fills at most kMaxServedFds slots; returns how many it filled.
  int (*list)(ServedFd* slots) = nullptr;
  // hungUp: the other side has gone or the descriptor has failed.
  void (*ready)(int fd, bool readable, bool writable, bool hungUp) = nullptr;
  void (*flush)() = nullptr;
};
void SetServedHooks(const ServedHooks& hooks);

}  // namespace platform
