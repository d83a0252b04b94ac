#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <type_traits>

#include "platform/files.h"
#include "platform/line.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

// The line's state. The device, when the line is one, is owned here and
// closed by LineClose; standard input and output belong to the BBS.
struct LineState {
  UniqueFd device;
  int inFd = -1;
  int outFd = -1;
  bool inputClosed = false;
  bool outputFailed = false;
  // What LineRestoreMode puts back. It may run in a signal handler, so this
  // is plain data and nothing on that path has a destructor.
  struct StdinMode {
    bool stdinRaw = false;
    bool stdoutMadeNonBlocking = false;
    termios savedStdin{};
  } restore;
};
static_assert(std::is_trivially_destructible_v<LineState::StdinMode>);

LineState line;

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
  LineState::StdinMode& restore = line.restore;
  if (restore.stdinRaw) {
    tcsetattr(STDIN_FILENO, TCSANOW, &restore.savedStdin);
    restore.stdinRaw = false;
  }
  // Standard output may share its open file with the BBS: give it back
  // blocking, as it was.
  if (restore.stdoutMadeNonBlocking) {
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags & ~O_NONBLOCK);
    restore.stdoutMadeNonBlocking = false;
  }
}

bool LineOpenStdio() {
  line.inFd = STDIN_FILENO;
  line.outFd = STDOUT_FILENO;
  // Writes must not block for ever on a caller who reads nothing: the
  // output side waits in poll() with the send budget instead.
  int flags = fcntl(line.outFd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) {
    fcntl(line.outFd, F_SETFL, flags | O_NONBLOCK);
    line.restore.stdoutMadeNonBlocking = true;
  }
  line.device.Reset();
  line.inputClosed = line.outputFailed = false;
  termios saved{};
  if (isatty(line.inFd) && tcgetattr(line.inFd, &saved) == 0) {
    line.restore.savedStdin = saved;
    termios raw = saved;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(line.inFd, TCSANOW, &raw) == 0) line.restore.stdinRaw = true;
  }
  return true;
}

int LineOpenDevice(const std::string& path, long speed) {
  UniqueFd device(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!device) return DosErrorFromErrno(errno, false);
  const int fd = device.Get();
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
  line.inFd = line.outFd = fd;
  line.device = std::move(device);
  line.inputClosed = line.outputFailed = false;
  return kDosOk;
}

void LineSetSpeed(long speed) {
  if (!line.device || speed <= 0) return;
  termios mode{};
  if (tcgetattr(line.device.Get(), &mode) != 0) return;
  cfsetispeed(&mode, SpeedConstant(speed));
  cfsetospeed(&mode, SpeedConstant(speed));
  tcsetattr(line.device.Get(), TCSANOW, &mode);
}

bool LineIsOpen() { return line.inFd >= 0; }

void LineClose() {
  if (line.inFd < 0) return;
  LineRestoreMode();
  line.device.Reset();
  line.inFd = line.outFd = -1;
}

int LineRead(uint8_t* buffer, size_t size) {
  if (line.inFd < 0 || line.inputClosed) return -1;
  pollfd p{line.inFd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return 0;
  if (!(p.revents & POLLIN) && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    line.inputClosed = true;
    return -1;
  }
  ssize_t n = read(line.inFd, buffer, size);
  if (n > 0) return static_cast<int>(n);
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    line.inputClosed = true;
    return -1;
  }
  return 0;
}

bool LineWrite(const uint8_t* bytes, size_t count) {
  if (line.outFd < 0 || line.outputFailed) return false;
  // Bytes that cannot be sent for this long (no CTS, a caller's terminal
  // that reads nothing) are dropped, as the serial driver's tick budget of
  // 2160 ticks dropped them; the next write tries again.
  constexpr int kSendBudgetMs = 2160 * 10000 / 182;
  size_t done = 0;
  int stalledMs = 0;
  while (done < count) {
    ssize_t n = write(line.outFd, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      stalledMs = 0;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (stalledMs >= kSendBudgetMs) return true;
      pollfd p{line.outFd, POLLOUT, 0};
      int ready = poll(&p, 1, 1000);
      if (ready == 0) stalledMs += 1000;
      if (ready < 0 && errno != EINTR) break;
      if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) break;
      continue;
    }
    break;
  }
  if (done < count) line.outputFailed = true;
  return !line.outputFailed;
}

bool LineCarrier() {
  if (line.inFd < 0 || line.inputClosed || line.outputFailed) return false;
  if (line.device) {
    int status = 0;
    if (ioctl(line.inFd, TIOCMGET, &status) == 0) return (status & TIOCM_CAR) != 0;
    // A pty reports no modem lines: the carrier is the other side being open.
    pollfd p{line.inFd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLHUP)) return false;
    return true;
  }
  pollfd p{line.inFd, POLLIN, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) &&
      !(p.revents & POLLIN))
    return false;
  return true;
}

int LineInputFd() { return line.inputClosed ? -1 : line.inFd; }

}  // namespace platform
