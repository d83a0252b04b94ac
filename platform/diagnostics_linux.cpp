#include "platform/diagnostics.h"

#include <errno.h>
#include <unistd.h>

#include <cstdint>

#include "platform/console.h"
#include "platform/cp437.h"

namespace platform {

void WarnLine(const std::string& text) {
  // Standard error that is the console's own terminal would write over the
  // screen the console draws there.
  if (ConsoleHasTerminal() && isatty(STDERR_FILENO)) return;
  std::string line;
  for (char c : text) {
    const uint8_t b = static_cast<uint8_t>(c);
    // Bell and the other control codes mean nothing in a log.
    if (b < 0x20 || b == 0x7F) continue;
    line += Cp437ToUtf8(b);
  }
  line += '\n';
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

}  // namespace platform
