#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "platform/line_speed.h"

namespace platform {

long SetExactLineSpeed(int fd, long speed) {
  termios2 mode{};
  if (ioctl(fd, TCGETS2, &mode) != 0) return 0;
  // The input speed bits (shifted by IBSHIFT) name the same kind of speed.
  mode.c_cflag &= ~static_cast<tcflag_t>(CBAUD | CBAUD << IBSHIFT);
  mode.c_cflag |= BOTHER | BOTHER << IBSHIFT;
  mode.c_ispeed = static_cast<speed_t>(speed);
  mode.c_ospeed = static_cast<speed_t>(speed);
  if (ioctl(fd, TCSETS2, &mode) != 0) return 0;
  return ReadLineSpeed(fd);
}

long ReadLineSpeed(int fd) {
  termios2 mode{};
  if (ioctl(fd, TCGETS2, &mode) != 0) return 0;
  return static_cast<long>(mode.c_ospeed);
}

}  // namespace platform
