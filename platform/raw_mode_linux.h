// The raw mode the door puts a terminal in, for the platform's own files:
// the console's terminal, a caller's terminal on standard input, a serial
// device.
#pragma once

#include <termios.h>

namespace platform {

// `mode` made raw (no echo, no line editing, no signals from keys, eight
// bits through unchanged, no output processing), each read returning what
// has come, at least one byte: reads follow a poll that found bytes
// waiting, so they never block.
inline termios RawMode(termios mode) {
  cfmakeraw(&mode);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

}  // namespace platform
