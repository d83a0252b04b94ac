// A test's probe of the line's modem control, preloaded into a door process
// (LD_PRELOAD): it watches ioctl() and close() on their way through.
//
//   TALVO_PROBE_IOCTL_LOG=FILE    each change of the modem lines (TIOCMBIC,
//                                 TIOCMBIS, TIOCMSET, with the bits in hex)
//                                 and the closing of a descriptor that had
//                                 one is appended to FILE, one line each;
//   TALVO_PROBE_REFUSE_BOTHER=1   a device refuses speeds that are no
//                                 standard constant (TCSETS2 with BOTHER
//                                 fails with EINVAL), as some drivers do.
#include <asm/termbits.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <set>
#include <string>

namespace {

std::set<int>& ModemFds() {
  static std::set<int> fds;
  return fds;
}

void Log(const std::string& line) {
  const char* path = getenv("TALVO_PROBE_IOCTL_LOG");
  if (path == nullptr) return;
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  const ssize_t written = write(fd, text.data(), text.size());
  static_cast<void>(written);
  using Close = int (*)(int);
  static const Close realClose = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
  realClose(fd);
}

const char* ModemRequestName(unsigned long request) {
  switch (request) {
    case TIOCMBIC: return "TIOCMBIC";
    case TIOCMBIS: return "TIOCMBIS";
    case TIOCMSET: return "TIOCMSET";
    default: return nullptr;
  }
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
  using Ioctl = int (*)(int, unsigned long, void*);
  static const Ioctl real = reinterpret_cast<Ioctl>(dlsym(RTLD_NEXT, "ioctl"));
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  if (request == TCSETS2 && getenv("TALVO_PROBE_REFUSE_BOTHER") != nullptr &&
      (static_cast<const termios2*>(argument)->c_cflag & CBAUD) == BOTHER) {
    errno = EINVAL;
    return -1;
  }
  if (const char* name = ModemRequestName(request)) {
    char line[64];
    snprintf(line, sizeof line, "%s %x", name, *static_cast<const int*>(argument));
    Log(line);
    ModemFds().insert(fd);
  }
  return real(fd, request, argument);
}

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
  if (ModemFds().erase(fd) != 0) Log("close");
  return real(fd);
}
