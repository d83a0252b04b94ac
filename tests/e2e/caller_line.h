// The caller's end of a serial line: the master of a pseudo-terminal pair
// whose slave the door opens as its port (--port=). Everything the door
// sends is collected from the start by a reader thread.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "tests/e2e/caller_screen.h"
#include "tests/harness/harness.h"

namespace e2e {

class CallerLine {
 public:
  // How the slave is left before the door opens it.
  enum class Prepared {
    // Raw, so that nothing is echoed before the door sets the line up.
    kRaw,
    // As a serial port is by default: cooked, and hanging up on close
    // (HUPCL), so that a test sees the door set the line up itself.
    kLikeASerialPort,
  };

  explicit CallerLine(Prepared prepared = Prepared::kRaw) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
      throw std::runtime_error("posix_openpt");
    name_ = ptsname(master_);
    // The door must not inherit the master: left open in it, it would keep
    // the caller "connected" after the test hangs up.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Held open so that the master stays readable before the door opens the
    // line and after it has gone, and the line's settings stay readable.
    slave_ = open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) throw std::runtime_error("open slave");
    termios mode{};
    tcgetattr(slave_, &mode);
    if (prepared == Prepared::kRaw)
      cfmakeraw(&mode);
    else
      mode.c_cflag |= HUPCL;
    tcsetattr(slave_, TCSANOW, &mode);
    tcgetattr(master_, &before_);
    reader_ = std::thread([this] { ReadLoop(); });
  }
  ~CallerLine() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    reader_.join();
    if (master_ >= 0) close(master_);
    close(slave_);
  }
  CallerLine(const CallerLine&) = delete;
  CallerLine& operator=(const CallerLine&) = delete;

  // The slave's name, for --port=.
  const std::string& Name() const { return name_; }

  // The line's settings before the door opened it, and now (the master
  // reports the slave's).
  termios ModeBefore() const { return before_; }
  termios Mode() {
    std::lock_guard lock(writeMutex_);
    termios mode{};
    tcgetattr(master_ >= 0 ? master_ : slave_, &mode);
    return mode;
  }

  void Send(std::string_view bytes) {
    std::lock_guard lock(writeMutex_);
    size_t done = 0;
    while (master_ >= 0 && done < bytes.size()) {
      ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else {
        pollfd p{master_, POLLOUT, 0};
        if (poll(&p, 1, static_cast<int>(harness::kTimeout.count())) <= 0) return;
      }
    }
  }

  // The caller hangs up: the master is closed.
  void HangUp() {
    std::lock_guard write(writeMutex_);
    std::lock_guard read(mutex_);
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  // Everything the door has sent so far.
  std::string Bytes() {
    std::lock_guard lock(mutex_);
    return bytes_;
  }

  bool WaitForBytes(const std::function<bool(const std::string&)>& done,
                    std::chrono::milliseconds timeout = harness::kTimeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(bytes_); });
  }
  // Waits until the text has come.
  bool WaitFor(std::string_view text, std::chrono::milliseconds timeout = harness::kTimeout) {
    return WaitForBytes(
        [&](const std::string& b) { return b.find(text) != std::string::npos; }, timeout);
  }
  // Waits until the caller has been sent exactly these bytes (or, with
  // more, bytes that begin with them).
  testing::AssertionResult WaitForExactly(const std::string& expected, bool more = false) {
    if (WaitForBytes([&](const std::string& b) {
          return more ? b.compare(0, expected.size(), expected) == 0 : b == expected;
        }))
      return testing::AssertionSuccess();
    const std::string got = Bytes();
    size_t same = 0;
    while (same < got.size() && same < expected.size() && got[same] == expected[same]) ++same;
    const size_t from = same > 30 ? same - 30 : 0;
    return testing::AssertionFailure()
           << "the caller's bytes differ after " << same << " of them\n  got:      "
           << harness::Printable(got.substr(from, 300))
           << "\n  expected: " << harness::Printable(expected.substr(from, 300));
  }

  // The caller's screen: everything sent so far, rendered.
  harness::Screen GetScreen() { return RenderCallerScreen(Bytes()); }
  bool WaitForScreen(const std::function<bool(const harness::Screen&)>& predicate) {
    return WaitForBytes([&](const std::string& b) { return predicate(RenderCallerScreen(b)); });
  }

 private:
  void ReadLoop() {
    for (;;) {
      int fd;
      {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        fd = master_;
      }
      if (fd < 0) {
        usleep(10000);
        continue;
      }
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
      char buffer[4096];
      std::unique_lock lock(mutex_);
      if (master_ != fd) continue;
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) continue;
      bytes_.append(buffer, static_cast<size_t>(n));
      lock.unlock();
      changed_.notify_all();
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::string name_;
  termios before_{};
  std::mutex writeMutex_;  // Send, Mode and HangUp
  std::mutex mutex_;       // the bytes, and the master while it is read
  std::condition_variable changed_;
  std::string bytes_;
  bool stop_ = false;
  std::thread reader_;
};

// The end of a call on a serial line, with the probe as the door: no telnet
// on a serial line, so FFh is a key of its own; "q" ends the call, and
// nothing of it went to standard output.
inline void ExpectFFhAKeyOfItsOwn(CallerLine& caller, harness::Process& door) {
  caller.Send("\xff\nq");
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_TRUE(caller.WaitFor("[FF][0D][71]")) << harness::Printable(caller.Bytes());
  EXPECT_EQ(door.LineOutput(), "");
}

}  // namespace e2e
