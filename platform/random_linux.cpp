#include "platform/random.h"

#include <errno.h>
#include <string.h>
#include <sys/random.h>

#include <cstdint>

namespace platform {

bool SystemRandomBytes(void* buffer, size_t size, std::string& why) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < size) {
    // A request above 256 bytes may come back short; a signal may cut one.
    const ssize_t n = getrandom(bytes + done, size - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::string("getrandom: ") + strerror(errno);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace platform
