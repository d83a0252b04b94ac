// Writing a whole buffer to a descriptor, for the platform layer's own
// files: the data files, the terminal, standard error and the door log.
#pragma once

#include <cstddef>

namespace platform {

// Writes all of data, again after a signal. Where the descriptor does not
// block and has no room, it waits up to waitMs for room each time (0: it
// gives up at once). False when it stops short, errno saying why (ENOSPC
// for a write that took nothing and gave no reason).
bool WriteAll(int fd, const char* data, size_t size, int waitMs = 0);

}  // namespace platform
