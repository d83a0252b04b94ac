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
};

// Shows the console and flushes the line's output: done before every wait,
// for keys or for time.
void FlushOutput();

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

}  // namespace platform
