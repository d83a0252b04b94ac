// The operating system's random source.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Fills the buffer from the kernel's random source (getrandom), waiting
// only while the kernel has not yet gathered enough entropy since boot.
// False when none can be had, with the call and the reason in why.
bool SystemRandomBytes(void* buffer, size_t size, std::string& why);

}  // namespace platform
