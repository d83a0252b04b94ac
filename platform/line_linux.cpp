#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/line.h"

namespace platform {

namespace {

int inFd = -1;
int outFd = -1;
bool isDevice = false;
bool inputClosed = false;
bool outputFailed = false;
bool stdinRaw = false;
bool stdoutMadeNonBlocking = false;
termios savedStdin{};

speed_t SpeedConstant(long speed) {
  static const struct {
    long speed;
    speed_t constant;
  } kSpeeds[] = {{300, B300},       {600, B600},       {1200, B1200},
                 {2400, B2400},     {4800, B4800},     {9600, B9600},
                 {19200, B19200},   {38400, B38400},   {57600, B57600},
                 {115200, B115200}, {230400, B230400}, {460800, B460800}};
  speed_t best = B0;
  for (const auto& row : kSpeeds)
    if (row.speed <= speed) best = row.constant;
  return best == B0 ? B300 : best;
}

}  // namespace

// Puts a raw-mode standard input back as it was; safe in a signal handler.
void LineRestoreMode() {
  if (stdinRaw) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedStdin);
    stdinRaw = false;
  }
  // Standard output may share its open file with the BBS: give it back
  // blocking, as it was.
  if (stdoutMadeNonBlocking) {
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags & ~O_NONBLOCK);
    stdoutMadeNonBlocking = false;
  }
}

bool LineOpenStdio() {
  inFd = STDIN_FILENO;
  outFd = STDOUT_FILENO;
  // Writes must not block for ever on a caller who reads nothing: the
  // output side waits in poll() with the send budget instead.
  int flags = fcntl(outFd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) {
    fcntl(outFd, F_SETFL, flags | O_NONBLOCK);
    stdoutMadeNonBlocking = true;
  }
  isDevice = false;
  inputClosed = outputFailed = false;
  if (isatty(inFd) && tcgetattr(inFd, &savedStdin) == 0) {
    termios raw = savedStdin;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(inFd, TCSANOW, &raw) == 0) stdinRaw = true;
  }
  return true;
}

int LineOpenDevice(const std::string& path, long speed) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, false);
  termios mode{};
  if (tcgetattr(fd, &mode) == 0) {
    cfmakeraw(&mode);
    // Without CLOCAL a carrier that drops hangs the line up, which wakes a
    // waiting door at once.
    mode.c_cflag |= CREAD | CRTSCTS;
    mode.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
    mode.c_cflag &= ~static_cast<tcflag_t>(HUPCL | CSIZE | PARENB | CSTOPB);
    mode.c_cflag |= CS8;
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (speed > 0) {
      cfsetispeed(&mode, SpeedConstant(speed));
      cfsetospeed(&mode, SpeedConstant(speed));
    }
    tcsetattr(fd, TCSANOW, &mode);
  }
  inFd = outFd = fd;
  isDevice = true;
  inputClosed = outputFailed = false;
  return kDosOk;
}

void LineSetSpeed(long speed) {
  if (!isDevice || speed <= 0) return;
  termios mode{};
  if (tcgetattr(inFd, &mode) != 0) return;
  cfsetispeed(&mode, SpeedConstant(speed));
  cfsetospeed(&mode, SpeedConstant(speed));
  tcsetattr(inFd, TCSANOW, &mode);
}

bool LineIsOpen() { return inFd >= 0; }

void LineClose() {
  if (inFd < 0) return;
  LineRestoreMode();
  if (isDevice) close(inFd);
  inFd = outFd = -1;
  isDevice = false;
}

int LineRead(uint8_t* buffer, size_t size) {
  if (inFd < 0 || inputClosed) return -1;
  pollfd p{inFd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return 0;
  if (!(p.revents & POLLIN) && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    inputClosed = true;
    return -1;
  }
  ssize_t n = read(inFd, buffer, size);
  if (n > 0) return static_cast<int>(n);
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    inputClosed = true;
    return -1;
  }
  return 0;
}

bool LineWrite(const uint8_t* bytes, size_t count) {
  if (outFd < 0 || outputFailed) return false;
  // Bytes that cannot be sent for this long (no CTS, a caller's terminal
  // that reads nothing) are dropped, as the serial driver's tick budget of
  // 2160 ticks dropped them; the next write tries again.
  constexpr int kSendBudgetMs = 2160 * 10000 / 182;
  size_t done = 0;
  int stalledMs = 0;
  while (done < count) {
    ssize_t n = write(outFd, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      stalledMs = 0;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (stalledMs >= kSendBudgetMs) return true;
      pollfd p{outFd, POLLOUT, 0};
      int ready = poll(&p, 1, 1000);
      if (ready == 0) stalledMs += 1000;
      if (ready < 0 && errno != EINTR) break;
      if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) break;
      continue;
    }
    break;
  }
  if (done < count) outputFailed = true;
  return !outputFailed;
}

bool LineCarrier() {
  if (inFd < 0 || inputClosed || outputFailed) return false;
  if (isDevice) {
    int status = 0;
    if (ioctl(inFd, TIOCMGET, &status) == 0) return (status & TIOCM_CAR) != 0;
    // A pty reports no modem lines: the carrier is the other side being open.
    pollfd p{inFd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLHUP)) return false;
    return true;
  }
  pollfd p{inFd, POLLIN, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) &&
      !(p.revents & POLLIN))
    return false;
  return true;
}

int LineInputFd() { return inputClosed ? -1 : inFd; }

}  // namespace platform
