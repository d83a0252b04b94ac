// Speeds that are no standard termios constant, through the Linux termios2
// interface. Its header cannot be included together with <termios.h>, so it
// has a file of its own; only the line's code uses it.
#pragma once

namespace platform {

// Sets the open tty device's input and output speed to exactly speed bits
// a second (BOTHER). Returns the output speed the device reports
// afterwards, or 0 when it refused the request.
long SetExactLineSpeed(int fd, long speed);

// The output speed the device reports, or 0.
long ReadLineSpeed(int fd);

}  // namespace platform
