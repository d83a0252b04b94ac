// Showing the console's cells on a Linux terminal and reading its keys.
//
// The local terminal is the door's own standard input and output when they
// are a terminal and are not the caller's line. It is put in raw mode; the
// screen is drawn from the cell array as UTF-8 with PC colours, writing only
// what changed since the last frame, in one write; the terminal's key
// sequences are decoded into PC keys (keydecode.h). The terminal is put back
// as it was on every way out, signals included.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"

namespace platform {

// Takes over the terminal on inFd/outFd: raw mode, the terminal cleared and
// the whole screen drawn. The normal screen is used, so that the last frame
// stays visible after the program ends. Returns false when inFd or outFd is
// not a terminal (the console then stays headless).
bool TerminalAttach(int inFd, int outFd);
bool TerminalAttached();

// Puts the terminal back as it was before TerminalAttach, the last frame left
// on it and the cursor at the console's cursor. Safe to call more than once
// and from a signal handler (it uses only write, poll and tcsetattr on bytes
// made ready by the last present).
void TerminalRestore();

// Hands the terminal to another program for a while (normal mode, the
// screen cleared for it) and takes it back afterwards, redrawing everything.
void TerminalSuspend();
void TerminalResume();

// The terminal handed over for the guard's lifetime: suspended when it is
// made, taken back when it goes, on every way out of the scope.
class TerminalSuspension {
 public:
  TerminalSuspension() { TerminalSuspend(); }
  ~TerminalSuspension() { TerminalResume(); }
  TerminalSuspension(const TerminalSuspension&) = delete;
  TerminalSuspension& operator=(const TerminalSuspension&) = delete;
};

// Draws the cells that changed since the last frame, the cursor and its
// visibility, and the beeps asked for since, in one write.
void TerminalPresent();

// The descriptor to wait on for keys, or -1 (also once the terminal is gone).
int TerminalInputFd();

// Reads what the terminal has sent (without blocking) and decodes it into
// PC keys; returns false when the terminal is gone.
bool TerminalPumpInput();
// Decoded keys waiting: bytes, extended keys as 00h + scan code.
bool TerminalKeyWaiting();
uint8_t TerminalTakeKey();
// While the bytes read so far may be the start of a key sequence (a lone
// ESC), how long to wait for the rest, in milliseconds; -1 when nothing is
// pending. When that time passes with nothing new, TerminalInputTimeout
// settles them (a lone ESC becomes the Escape key).
int TerminalPendingTimeoutMs();
void TerminalInputTimeout();

void TerminalBeep();

}  // namespace platform
