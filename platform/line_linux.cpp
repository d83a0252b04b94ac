#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <type_traits>

#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/line.h"
#include "platform/line_speed.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

// The line's state. The device, when the line is one, is owned here and
// closed by LineClose; standard input and output belong to the BBS.
struct LineState {
  UniqueFd device;
  std::string devicePath;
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

// The speeds termios names with a constant of its own.
struct StandardSpeed {
  long speed;
  speed_t constant;
};
constexpr StandardSpeed kStandardSpeeds[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}};

// The constant of exactly this speed, or B0.
speed_t ExactConstant(long speed) {
  for (const StandardSpeed& row : kStandardSpeeds)
    if (row.speed == speed) return row.constant;
  return B0;
}

// The standard speed nearest to this one; between two as near, the lower.
const StandardSpeed& NearestStandard(long speed) {
  const StandardSpeed* best = &kStandardSpeeds[0];
  for (const StandardSpeed& row : kStandardSpeeds)
    if (std::labs(row.speed - speed) < std::labs(best->speed - speed)) best = &row;
  return *best;
}

void SetStandardSpeed(int fd, speed_t constant) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return;
  cfsetispeed(&mode, constant);
  cfsetospeed(&mode, constant);
  tcsetattr(fd, TCSANOW, &mode);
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
    tcsetattr(fd, TCSANOW, &mode);
  }
  line.inFd = line.outFd = fd;
  line.device = std::move(device);
  line.devicePath = path;
  line.inputClosed = line.outputFailed = false;
  LineSetSpeed(speed);
  return kDosOk;
}

void LineSetSpeed(long speed) {
  if (!line.device || speed <= 0) return;
  const int fd = line.device.Get();
  const speed_t constant = ExactConstant(speed);
  if (constant != B0) {
    SetStandardSpeed(fd, constant);
    return;
  }
  // A device's driver reports the speed it can really make; within 2
  // percent an asynchronous line still works.
  const long made = SetExactLineSpeed(fd, speed);
  if (made > 0 && std::labs(made - speed) * 50 <= speed) return;
  const StandardSpeed& nearest = NearestStandard(speed);
  SetStandardSpeed(fd, nearest.constant);
  WarnLine("Line speed " + std::to_string(speed) + " refused by " + line.devicePath +
           "; running at " + std::to_string(nearest.speed));
}

bool LineIsOpen() { return line.inFd >= 0; }

void LineClose() {
  if (line.inFd < 0) return;
  LineRestoreMode();
  if (line.device) {
    // RTS down tells the modem the door no longer takes data; DTR stays up
    // (and HUPCL off) so that the caller is not hung up.
    int rts = TIOCM_RTS;
    ioctl(line.device.Get(), TIOCMBIC, &rts);
  }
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
