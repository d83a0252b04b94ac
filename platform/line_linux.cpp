#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/line.h"
#include "platform/line_speed.h"
#include "platform/raw_mode_linux.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

// The line's state. A device opened by name is owned here and closed by
// LineClose; standard input and output and the descriptors handed down by
// the BBS belong to the BBS.
struct LineState {
  UniqueFd device;
  std::string devicePath;
  int inFd = -1;
  int outFd = -1;
  // A tty device with modem lines and a speed (opened or handed down).
  bool isDevice = false;
  // A socket: read and written with recv and send, which neither block nor
  // raise SIGPIPE whatever the socket's own flags are.
  bool isSocket = false;
  // The input is a terminal (a device, a pty or the console).
  bool inputIsTty = false;
  bool inputClosed = false;
  bool outputFailed = false;
  // What LineRestoreMode puts back. It may run in a signal handler, so this
  // is plain data and nothing on that path has a destructor.
  struct StdinMode {
    bool stdinRaw = false;
    // The descriptor shared with the BBS that was made non-blocking here.
    int madeNonBlockingFd = -1;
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
  // Standard output, or a terminal the BBS handed down, shares its open
  // file with the BBS: give it back blocking, as it was.
  if (restore.madeNonBlockingFd >= 0) {
    int flags = fcntl(restore.madeNonBlockingFd, F_GETFL);
    if (flags >= 0) fcntl(restore.madeNonBlockingFd, F_SETFL, flags & ~O_NONBLOCK);
    restore.madeNonBlockingFd = -1;
  }
}

namespace {

// Writes to a descriptor shared with the BBS must not block on a caller who
// reads nothing: the door waits for the line in poll() instead, watching
// the call's limits and the caller hanging up. The flag is taken off again
// by LineRestoreMode.
void MakeNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) {
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    line.restore.madeNonBlockingFd = fd;
  }
}

// Raw 8N1, hardware flow control, no kernel XON/XOFF, HUPCL off.
void SetUpDevice(int fd) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return;
  mode = RawMode(mode);
  // Without CLOCAL a carrier that drops hangs the line up, which wakes a
  // waiting door at once.
  mode.c_cflag |= CREAD | CRTSCTS;
  mode.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
  mode.c_cflag &= ~static_cast<tcflag_t>(HUPCL | CSIZE | PARENB | CSTOPB);
  mode.c_cflag |= CS8;
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tcsetattr(fd, TCSANOW, &mode);
}

void UseDescriptor(int fd, bool isDevice, bool isSocket) {
  line.inFd = line.outFd = fd;
  line.isDevice = isDevice;
  line.isSocket = isSocket;
  line.inputIsTty = !isSocket && isatty(fd);
  line.inputClosed = line.outputFailed = false;
}

// The descriptor as a number of this process, or -1.
int DescriptorOf(int64_t handle) {
  if (handle < 0 || handle > INT_MAX) return -1;
  const int fd = static_cast<int>(handle);
  return fcntl(fd, F_GETFD) >= 0 ? fd : -1;
}

}  // namespace

HandleKind InheritedHandleKind(int64_t handle) {
  const int fd = DescriptorOf(handle);
  if (fd < 0) return HandleKind::kNotOpen;
  struct stat info {};
  if (fstat(fd, &info) != 0) return HandleKind::kNotOpen;
  if (S_ISSOCK(info.st_mode)) return HandleKind::kSocket;
  if (isatty(fd)) return HandleKind::kTerminal;
  return HandleKind::kOther;
}

bool HandleIsStdio(int64_t handle) {
  const int fd = DescriptorOf(handle);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return false;
  for (int standard : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat other {};
    if (fstat(standard, &other) == 0 && other.st_dev == info.st_dev &&
        other.st_ino == info.st_ino && other.st_rdev == info.st_rdev)
      return true;
  }
  return false;
}

bool LineOpenSocket(int fd) {
  if (InheritedHandleKind(fd) != HandleKind::kSocket) return false;
  line.device.Reset();
  // A program the door runs (the sysop's shell) must not hold the caller's
  // connection.
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
  UseDescriptor(fd, false, true);
  return true;
}

bool LineOpenOwnedSocket(UniqueFd fd) {
  if (!fd || InheritedHandleKind(fd.Get()) != HandleKind::kSocket) return false;
  UseDescriptor(fd.Get(), false, true);
  line.device = std::move(fd);
  line.devicePath.clear();
  return true;
}

bool LineSendUrgent(uint8_t byte) {
  if (!line.isSocket || line.outFd < 0) return false;
  return send(line.outFd, &byte, 1, MSG_OOB | MSG_DONTWAIT | MSG_NOSIGNAL) == 1;
}

bool DetachStandardErrorFromSocket() {
  struct stat in {}, err {};
  if (fstat(STDIN_FILENO, &in) != 0 || fstat(STDERR_FILENO, &err) != 0 ||
      !S_ISSOCK(in.st_mode) || in.st_dev != err.st_dev || in.st_ino != err.st_ino)
    return false;
  UniqueFd null(open("/dev/null", O_WRONLY | O_CLOEXEC));
  return null && dup2(null.Get(), STDERR_FILENO) == STDERR_FILENO;
}

int LineOpenTerminal(int fd, long speed) {
  if (InheritedHandleKind(fd) != HandleKind::kTerminal) return kDosFileNotFound;
  line.device.Reset();
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
  SetUpDevice(fd);
  MakeNonBlocking(fd);
  UseDescriptor(fd, true, false);
  line.devicePath = "the BBS's descriptor " + std::to_string(fd);
  LineSetSpeed(speed);
  return kDosOk;
}

bool LineOpenStdio() {
  line.inFd = STDIN_FILENO;
  line.outFd = STDOUT_FILENO;
  line.isDevice = line.isSocket = false;
  line.inputIsTty = isatty(line.inFd);
  MakeNonBlocking(line.outFd);
  line.device.Reset();
  line.inputClosed = line.outputFailed = false;
  termios saved{};
  if (isatty(line.inFd) && tcgetattr(line.inFd, &saved) == 0) {
    line.restore.savedStdin = saved;
    const termios raw = RawMode(saved);
    if (tcsetattr(line.inFd, TCSANOW, &raw) == 0) line.restore.stdinRaw = true;
  }
  return true;
}

int LineOpenDevice(const std::string& path, long speed) {
  UniqueFd device(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!device) return DosErrorFromErrno(errno, false);
  SetUpDevice(device.Get());
  UseDescriptor(device.Get(), true, false);
  line.device = std::move(device);
  line.devicePath = path;
  LineSetSpeed(speed);
  return kDosOk;
}

void LineSetSpeed(long speed) {
  if (!line.isDevice || line.inFd < 0 || speed <= 0) return;
  const int fd = line.inFd;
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
  if (line.device && line.isDevice) {
    // RTS down tells the modem the door no longer takes data; DTR stays up
    // (and HUPCL off) so that the caller is not hung up.
    int rts = TIOCM_RTS;
    ioctl(line.device.Get(), TIOCMBIC, &rts);
  }
  // A socket the door connected itself is closed: the peer sees the end.
  line.device.Reset();
  line.inFd = line.outFd = -1;
  line.isDevice = line.isSocket = false;
}

int LineRead(uint8_t* buffer, size_t size) {
  if (line.inFd < 0 || line.inputClosed) return -1;
  // A socket's recv never blocks and says the end itself; standard input
  // may be a blocking descriptor shared with the BBS, so it is asked first.
  if (line.inputIsTty) {
    // A terminal is asked how many bytes it holds: its poll would first
    // wait for the kernel to finish passing on what the other side wrote
    // (a sleep and a wake-up each time the door looks between two batches
    // of output). A byte still on its way is read at the next look; a line
    // hung up fails the ioctl, and its poll then tells the end.
    int waiting = 0;
    if (ioctl(line.inFd, FIONREAD, &waiting) == 0 && waiting == 0) return 0;
  }
  if (!line.isSocket) {
    pollfd p{line.inFd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return 0;
    if (!(p.revents & POLLIN) && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      line.inputClosed = true;
      return -1;
    }
  }
  ssize_t n = line.isSocket ? recv(line.inFd, buffer, size, MSG_DONTWAIT)
                            : read(line.inFd, buffer, size);
  if (n > 0) return static_cast<int>(n);
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    line.inputClosed = true;
    return -1;
  }
  return 0;
}

long LineWrite(const uint8_t* bytes, size_t count) {
  if (line.outFd < 0 || line.outputFailed) return -1;
  size_t done = 0;
  while (done < count) {
    ssize_t n = line.isSocket
                    ? send(line.outFd, bytes + done, count - done, MSG_DONTWAIT | MSG_NOSIGNAL)
                    : write(line.outFd, bytes + done, count - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The line takes no more for now: the caller's side waits for it.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    line.outputFailed = true;
    return -1;
  }
  return static_cast<long>(done);
}

bool LineCarrier() {
  if (line.inFd < 0 || line.inputClosed || line.outputFailed) return false;
  if (line.isDevice) {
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

bool LineIsVirtual() {
  if (line.outFd < 0) return false;
  if (line.isSocket || !isatty(line.outFd)) return true;
  // A pseudo-terminal reports no modem lines.
  int status = 0;
  return ioctl(line.outFd, TIOCMGET, &status) != 0;
}

int LineInputFd() { return line.inputClosed ? -1 : line.inFd; }

int LineOutputFd() { return line.outputFailed ? -1 : line.outFd; }

}  // namespace platform
