// Reads a tty device's speed with the Linux termios2 interface, which also
// reports speeds that are no standard constant.
#pragma once

#include <string>

// The output speed of the device at path, or 0 when it cannot be read.
long DeviceSpeed(const std::string& path);
