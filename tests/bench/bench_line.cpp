// The real door's CPU per megabyte on the caller's line, against cat's on
// the same line, in one run. Each figure is the CPU (user and system) of
// the program's process, from wait4, for a run with a large amount of data
// less that of a run with almost none, over the megabytes between the two:
// start-up and the end of the call cancel out.
//
//   bench_line DOOR INSTALL_DIR output pty|socket cp437|utf8 [MB] [REPEAT]
//       the welcome screen (wpoker.dat) made MB megabytes of BBS-style
//       ANSI text, shown to a new caller; per megabyte the caller receives
//   bench_line DOOR INSTALL_DIR cat pty|socket [MB] [REPEAT]
//       cat of the same file through the same kind of line
//   bench_line DOOR INSTALL_DIR input KIND cp437|utf8 [MB] [REPEAT]
//       MB megabytes sent through a DOOR32 telnet socket while the door
//       waits at the welcome screen's Enter prompt; per megabyte sent.
//       KIND: text, nul, ff (IAC IAC), telnet (commands and
//       subnegotiations), badutf8 (bytes that are no UTF-8), mixed
//
// Prints one line: "ms-per-MB MIN MEDIAN MAX" over REPEAT pairs of runs
// (3 by default). The door runs headless (no terminal on its standard
// input and output but the line itself in --stdio mode). MB is 10^6
// bytes. Nothing here is a test: the smoke test only keeps it working.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/bench/split_mix64.h"

namespace {

constexpr double kMegabyte = 1e6;
const std::string kEnterPrompt = ") to Continue";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_line: %s\n", what.c_str());
  std::exit(1);
}

// Lines of up to 79 characters ended by CR LF: words, colour changes, box
// lines and card suits of code page 437 (which UTF-8 callers get as two or
// three bytes each), a cursor move now and then.
std::string WelcomeText(size_t size) {
  SplitMix64 rng{20260101};
  static const char* const kColours[] = {"\x1b[0;1;33m", "\x1b[0;36m", "\x1b[1;31;44m",
                                         "\x1b[0;37;40m", "\x1b[32m"};
  static const char kBox[] = "\xb3\xba\xc4\xcd\xc9\xbb\xc8\xbc\xda\xbf\xc0\xd9\xb0\xb1\xb2\xdb"
                             "\x03\x04\x05\x06";
  std::string text;
  text.reserve(size + 256);
  while (text.size() < size) {
    int column = 0;
    const int width = 20 + rng.Below(60);
    while (column < width) {
      switch (rng.Below(8)) {
        case 0:
          text += kColours[rng.Below(5)];
          break;
        case 1:
          for (int i = rng.Below(6); i >= 0 && column < width; --i, ++column)
            text += kBox[rng.Below(sizeof kBox - 1)];
          break;
        case 2:
          if (rng.Below(4) == 0) text += "\x1b[" + std::to_string(1 + rng.Below(70)) + "C";
          break;
        default:
          for (int i = 2 + rng.Below(8); i > 0 && column < width; --i, ++column)
            text += static_cast<char>('a' + rng.Below(26));
          if (column < width) {
            text += ' ';
            ++column;
          }
      }
    }
    text += "\r\n";
  }
  return text;
}

// What a caller's flood is made of; none of it is CR, LF, XON or XOFF, so
// the door stays at its prompt and goes on sending.
std::string Flood(const std::string& kind, size_t size) {
  SplitMix64 rng{7};
  std::string bytes;
  bytes.reserve(size + 64);
  auto text = [&] {
    for (int i = 1 + rng.Below(12); i > 0; --i) bytes += static_cast<char>('a' + rng.Below(26));
  };
  auto nul = [&] { bytes += '\0'; };
  auto ff = [&] { bytes += "\xff\xff"; };
  auto telnet = [&] {
    if (rng.Below(2) == 0) {
      bytes += "\xff";
      bytes += static_cast<char>(0xFB + rng.Below(4));
      bytes += static_cast<char>(rng.Below(40));
    } else {
      bytes += std::string("\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", 9);
    }
  };
  static const char kNoUtf8[] = "\x80\xbf\xc0\xc1\xf5\xf8\xfe\xe2\x82\xed\xa0\x80";
  auto badUtf8 = [&] { bytes += kNoUtf8[rng.Below(sizeof kNoUtf8 - 1)]; };
  while (bytes.size() < size) {
    if (kind == "text") {
      text();
    } else if (kind == "nul") {
      nul();
    } else if (kind == "ff") {
      ff();
    } else if (kind == "telnet") {
      telnet();
    } else if (kind == "badutf8") {
      badUtf8();
    } else if (kind == "mixed") {
      switch (rng.Below(5)) {
        case 0: text(); break;
        case 1: nul(); break;
        case 2: ff(); break;
        case 3: telnet(); break;
        default: badUtf8(); break;
      }
    } else {
      Fail("no such kind of input: " + kind);
    }
  }
  return bytes;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) Fail("cannot write " + path.string());
}

// A door installed in a scratch directory, a new caller each run.
class Install {
 public:
  explicit Install(const std::string& source) {
    char name[] = "/tmp/talvo_bench_line_XXXXXX";
    if (mkdtemp(name) == nullptr) Fail("mkdtemp");
    dir_ = name;
    for (const char* file : {"ptable.dat", "wpoker.dat"})
      std::filesystem::copy_file(std::filesystem::path(source) / file, dir_ / file);
    WriteFile(dir_ / "Sysop.cfg",
              "2\r\n3\r\n" + (dir_ / "poker.ans").string() + "\r\n" +
                  (dir_ / "poker.asc").string() + "\r\n9\r\n2\r\n");
  }
  ~Install() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  Install(const Install&) = delete;
  Install& operator=(const Install&) = delete;

  std::filesystem::path File(const std::string& name) const { return dir_ / name; }
  void Welcome(std::string_view text) const { WriteFile(dir_ / "wpoker.dat", text); }

  // A fresh call: no player file, so the caller is new and is welcomed.
  void ForStdio() const {
    Clear();
    WriteFile(dir_ / "Poker.cfg", "GAP\r\n" + dir_.string() + "\r\nBench BBS\r\nSysop\r\n0\r\n");
    WriteFile(dir_ / "DOOR.SYS",
              "COM1:\r\n38400\r\n8\r\n1\r\nY\r\nY\r\nY\r\nY\r\nAnn Caller\r\nAnn Caller\r\n"
              "Springfield\r\n555-0100\r\n555-0101\r\nsecret\r\n30\r\n12\r\n01-01-26\r\n"
              "3600\r\n60\r\nGR\r\n");
  }
  void ForSocket(int handle) const {
    Clear();
    WriteFile(dir_ / "Poker.cfg",
              "DOOR32\r\n" + dir_.string() + "\r\nBench BBS\r\nSysop\r\n0\r\n");
    WriteFile(dir_ / "DOOR32.SYS", "2\r\n" + std::to_string(handle) +
                                       "\r\n38400\r\nBench\r\n1\r\nAnn Caller\r\nAnn\r\n30\r\n"
                                       "60\r\n1\r\n1\r\n");
  }

 private:
  void Clear() const {
    for (const char* file : {"poker.dat", "poker.ans", "poker.asc", "tpoker.dat"}) {
      std::error_code ignored;
      std::filesystem::remove(dir_ / file, ignored);
    }
  }
  std::filesystem::path dir_;
};

struct Line {
  int mine = -1;   // the caller's end
  int theirs = -1;  // the program's end
};

Line OpenLine(bool pty) {
  Line line;
  if (pty) {
    winsize size{25, 80, 0, 0};
    if (openpty(&line.mine, &line.theirs, nullptr, nullptr, &size) != 0) Fail("openpty");
    termios mode{};
    tcgetattr(line.theirs, &mode);
    cfmakeraw(&mode);
    tcsetattr(line.theirs, TCSANOW, &mode);
  } else {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) Fail("socketpair");
    line.mine = fds[0];
    line.theirs = fds[1];
  }
  fcntl(line.mine, F_SETFD, FD_CLOEXEC);
  fcntl(line.mine, F_SETFL, fcntl(line.mine, F_GETFL) | O_NONBLOCK);
  return line;
}

// Runs argv with the line as its standard input and output (stdio) or
// handed down as itself; everything else on /dev/null.
pid_t Start(const std::vector<std::string>& argv, const Line& line, bool stdio,
            const std::filesystem::path& workdir) {
  const pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(126);
    if (stdio) {
      setsid();
      dup2(line.theirs, 0);
      dup2(line.theirs, 1);
      ioctl(0, TIOCSCTTY, 0);
    } else {
      dup2(null, 0);
      dup2(null, 1);
    }
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

double CpuMs(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Waits for the program to end; its CPU in milliseconds.
double Reap(pid_t pid) {
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) Fail("wait4");
  return CpuMs(usage);
}

// The caller's side: reads what arrives, sends what is queued, until the
// text has arrived after `from` (or, with an empty text, until the other
// side closes).
class Caller {
 public:
  explicit Caller(int fd) : fd_(fd) {}
  void Queue(std::string bytes) {
    pending_ = std::move(bytes);
    sent_ = 0;
  }
  size_t Received() const { return received_; }
  void RunUntil(const std::string& text) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
      if (!text.empty() && sent_ == pending_.size() && tail_.find(text) != std::string::npos) {
        tail_.clear();
        return;
      }
      pollfd p{fd_, static_cast<short>(POLLIN | (sent_ < pending_.size() ? POLLOUT : 0)), 0};
      if (poll(&p, 1, 60000) <= 0) Fail("the program went silent");
      if (p.revents & POLLIN) {
        const ssize_t n = read(fd_, buffer.data(), buffer.size());
        if (n <= 0) {
          if (text.empty()) return;
          Fail("the line closed before \"" + text + "\"");
        }
        received_ += static_cast<size_t>(n);
        tail_.append(buffer.data(), static_cast<size_t>(n));
        if (tail_.size() > 4096) tail_.erase(0, tail_.size() - 64);
      } else if (p.revents & (POLLHUP | POLLERR)) {
        if (text.empty()) return;
        Fail("the line hung up before \"" + text + "\"");
      }
      if ((p.revents & POLLOUT) && sent_ < pending_.size()) {
        const ssize_t n = write(fd_, pending_.data() + sent_, pending_.size() - sent_);
        if (n > 0) sent_ += static_cast<size_t>(n);
      }
    }
  }

 private:
  int fd_;
  std::string pending_;
  size_t sent_ = 0;
  size_t received_ = 0;
  std::string tail_;
};

struct Run {
  double cpuMs = 0;
  size_t bytes = 0;  // received (output) or sent (input)
};

std::vector<std::string> DoorArgs(const std::string& door, bool stdio, const std::string& charset) {
  std::vector<std::string> args{door};
  if (stdio) args.push_back("--stdio");
  if (charset == "utf8") args.push_back("--charset=utf8");
  args.push_back("Poker.cfg");
  return args;
}

// One call: the welcome screen shown, the flood sent at its prompt and an
// Enter after it, the next screen begun; then the caller hangs up.
Run RunDoor(const std::string& door, const Install& install, bool pty, const std::string& charset,
            const std::string& flood) {
  Line line = OpenLine(pty);
  if (pty)
    install.ForStdio();
  else
    install.ForSocket(line.theirs);
  const pid_t pid = Start(DoorArgs(door, pty, charset), line, pty, install.File(""));
  close(line.theirs);
  Caller caller(line.mine);
  caller.RunUntil(kEnterPrompt);
  const size_t shown = caller.Received();
  caller.Queue(flood + "\r");
  // The prompt is wiped once the Enter is taken.
  caller.RunUntil(std::string(78, ' '));
  close(line.mine);
  Run run;
  run.cpuMs = Reap(pid);
  run.bytes = flood.empty() ? shown : flood.size();
  return run;
}

Run RunCat(const Install& install, bool pty) {
  Line line = OpenLine(pty);
  const pid_t pid = Start({"/bin/cat", install.File("wpoker.dat").string()}, line, true, "");
  close(line.theirs);
  Caller caller(line.mine);
  caller.RunUntil("");
  close(line.mine);
  Run run;
  run.cpuMs = Reap(pid);
  run.bytes = caller.Received();
  return run;
}

// BENCH_LINE_VERBOSE=1 shows each run.
void Show(const char* what, const Run& run) {
  if (std::getenv("BENCH_LINE_VERBOSE") == nullptr) return;
  std::fprintf(stderr, "%s: %.1f ms, %zu bytes\n", what, run.cpuMs, run.bytes);
}

void Report(std::vector<double> figures) {
  std::sort(figures.begin(), figures.end());
  std::printf("ms-per-MB %.3f %.3f %.3f\n", figures.front(), figures[figures.size() / 2],
              figures.back());
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: bench_line DOOR INSTALL_DIR output pty|socket cp437|utf8 [MB] [REPEAT]\n"
                 "       bench_line DOOR INSTALL_DIR cat pty|socket [MB] [REPEAT]\n"
                 "       bench_line DOOR INSTALL_DIR input KIND cp437|utf8 [MB] [REPEAT]\n");
    return 2;
  }
  const std::string door = std::filesystem::absolute(argv[1]).string();
  Install install(argv[2]);
  const std::string mode = argv[3];
  const int sized = mode == "cat" ? 5 : 6;
  const double mb = argc > sized ? std::atof(argv[sized]) : 10;
  const int repeat = argc > sized + 1 ? std::max(1, std::atoi(argv[sized + 1])) : 3;
  const size_t size = static_cast<size_t>(mb * kMegabyte);
  const std::string small = WelcomeText(4096);
  std::vector<double> figures;
  if (mode == "output" || mode == "cat") {
    const bool pty = std::string(argv[4]) == "pty";
    const std::string charset = mode == "output" && argc > 5 ? argv[5] : "cp437";
    const std::string large = WelcomeText(size);
    for (int i = 0; i < repeat; ++i) {
      install.Welcome(small);
      const Run little = mode == "cat" ? RunCat(install, pty) : RunDoor(door, install, pty, charset, "");
      install.Welcome(large);
      const Run big = mode == "cat" ? RunCat(install, pty) : RunDoor(door, install, pty, charset, "");
      Show("small", little);
      Show("large", big);
      figures.push_back((big.cpuMs - little.cpuMs) / (static_cast<double>(big.bytes - little.bytes) / kMegabyte));
    }
  } else if (mode == "input") {
    const std::string charset = argc > 5 ? argv[5] : "cp437";
    const std::string flood = Flood(argv[4], size);
    install.Welcome(small);
    for (int i = 0; i < repeat; ++i) {
      const Run little = RunDoor(door, install, false, charset, "");
      const Run big = RunDoor(door, install, false, charset, flood);
      Show("no flood", little);
      Show("flood", big);
      figures.push_back((big.cpuMs - little.cpuMs) / (static_cast<double>(big.bytes) / kMegabyte));
    }
  } else {
    Fail("no such mode: " + mode);
  }
  Report(figures);
  return 0;
}
