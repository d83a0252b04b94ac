/*
 * Asks the driver afresh on each call, through a descriptor opened with O_NONBLOCK so that open
 * waits for no carrier.
 */
#include "tests/support/termios2_probe.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

long DeviceSpeed(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  termios2 mode{};
  const long speed = ioctl(fd, TCGETS2, &mode) == 0 ? static_cast<long>(mode.c_ospeed) : 0;
  close(fd);
  return speed;
}
