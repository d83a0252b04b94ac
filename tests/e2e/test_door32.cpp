// DOOR32.SYS as today's BBSes write it, and the caller's line it names: a
// socket handed down and spoken as telnet, a terminal device handed down,
// or standard input and output; its fields and its messages.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/caller_line.h"
#include "tests/e2e/probe.h"

using harness::Process;
using harness::Stdio;
using harness::TempDir;
using namespace std::literals;

namespace {

using e2e::kLogSquare;

// The eleven lines of a DOOR32.SYS, as fields to change one at a time.
struct Door32 {
  std::string commType = "2";
  std::string handle = "-1";
  std::string speed = "38400";
  std::string software = "Mystic 1.12";
  std::string record = "17";
  std::string realName = "John Smith";
  std::string alias = "Johnny";
  std::string security = "30";
  std::string minutes = "45";
  std::string emulation = "1";
  std::string node = "3";

  std::string Text(const std::string& end = "\r\n") const {
    std::string text;
    for (const std::string* line : {&commType, &handle, &speed, &software, &record, &realName,
                                    &alias, &security, &minutes, &emulation, &node})
      text += *line + end;
    return text;
  }
};

void WriteConfig(const TempDir& dir) { e2e::WriteProbeConfig(dir, "DOOR32"); }

using e2e::AsDoor;

// The caller's end of a socket whose other end the door inherits.
class SocketCaller {
 public:
  // A pair of Unix sockets, or (tcp) a connection over the loopback.
  explicit SocketCaller(bool tcp = false) {
    int fds[2];
    if (tcp) {
      TcpPair(fds);
    } else if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
      throw std::runtime_error("socketpair");
    }
    mine_ = fds[0];
    doors_ = fds[1];
    // Only the door's end is handed down.
    fcntl(doors_, F_SETFD, 0);
  }
  ~SocketCaller() {
    CloseDoorsEnd();
    if (mine_ >= 0) close(mine_);
  }
  SocketCaller(const SocketCaller&) = delete;
  SocketCaller& operator=(const SocketCaller&) = delete;

  int DoorsHandle() const { return doors_; }
  // Once the door has started, the test lets its copy of the door's end go.
  void CloseDoorsEnd() {
    if (doors_ >= 0) close(doors_);
    doors_ = -1;
  }

  void Send(std::string_view bytes) {
    ASSERT_EQ(send(mine_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // The caller hangs up; with reset, a TCP connection is reset instead.
  void HangUp(bool reset = false) {
    if (reset) {
      linger abort{1, 0};
      setsockopt(mine_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    close(mine_);
    mine_ = -1;
  }
  // The caller's program stops reading: the door's writes fail.
  void StopReading() { shutdown(mine_, SHUT_RD); }

  // Reads until the text has come (or, with an empty text, until the door
  // has closed its end or the time is up).
  bool WaitFor(std::string_view text, std::chrono::milliseconds timeout = harness::kTimeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (text.empty() || bytes_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || mine_ < 0) return false;
      pollfd p{mine_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t n = recv(mine_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) return text.empty();
      bytes_.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  static void TcpPair(int fds[2]) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("listen");
    fds[0] = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fds[0], reinterpret_cast<sockaddr*>(&address), length) != 0)
      throw std::runtime_error("connect");
    fds[1] = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
    if (fds[1] < 0) throw std::runtime_error("accept");
  }

  int mine_ = -1;
  int doors_ = -1;
  std::string bytes_;
};

TEST(Door32Sys, EachFieldReachesTheCaller) {
  // The probe's caller step shows name, speed, port, minutes, security,
  // ANSI and first name. On --stdio the call is remote whatever the file
  // says; a speed of 0 shows as 38400.
  struct Case {
    const char* name;
    Door32 file;
    std::string lineEnd;
    const char* fileName;
    std::string shown;
  };
  auto with = [](auto change) {
    Door32 d;
    change(d);
    return d;
  };
  const Case cases[] = {
      {"as Mystic writes it", Door32{}, "\r\n", "DOOR32.SYS",
       "[John Smith|38400|0|45|30|ansi|John]"},
      {"LF line ends, lower-case name", with([](Door32& d) { d.speed = "115200"; }), "\n",
       "door32.sys", "[John Smith|115200|0|45|30|ansi|John]"},
      {"no real name: the alias", with([](Door32& d) { d.realName = ""; }), "\r\n", "Door32.Sys",
       "[Johnny|38400|0|45|30|ansi|Johnny]"},
      {"emulation 0 is plain text", with([](Door32& d) { d.emulation = "0"; }), "\r\n",
       "DOOR32.SYS", "[John Smith|38400|0|45|30|plain|John]"},
      {"emulation 4 takes ANSI", with([](Door32& d) { d.emulation = "4"; }), "\r\n",
       "DOOR32.SYS", "[John Smith|38400|0|45|30|ansi|John]"},
      {"a local call keeps no speed", with([](Door32& d) {
         d.commType = "0";
         d.speed = "0";
         d.minutes = "120";
       }),
       "\r\n", "DOOR32.SYS", "[John Smith|38400|0|120|30|ansi|John]"},
      {"numbers held to their fields, spaces around them", with([](Door32& d) {
         d.security = " 99999 ";
         d.minutes = "\t-5";
         d.speed = "-2400";
       }),
       "\r\n", "DOOR32.SYS", "[John Smith|38400|0|-5|32767|ansi|John]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteConfig(dir);
    std::string text = c.file.Text(c.lineEnd);
    // The last line may lack its line end.
    if (c.lineEnd == "\n") text.pop_back();
    dir.Write(c.fileName, text);
    Process door(AsDoor(dir, Stdio::kLinePipes, "caller", {"--stdio"}));
    EXPECT_EQ(door.WaitExit(), 0);
    // A caller without ANSI gets no colour at the end either.
    const bool ansi = c.shown.find("|ansi|") != std::string::npos;
    EXPECT_EQ(harness::Printable(door.LineOutput()),
              harness::Printable("[started]" + c.shown + (ansi ? e2e::kGrey : "")));
    EXPECT_EQ(door.ErrorOutput(), "");
  }
}

TEST(Door32Sys, ALocalCallSendsNothingToALine) {
  TempDir dir;
  WriteConfig(dir);
  Door32 file;
  file.commType = "0";
  file.handle = "0";
  dir.Write("door32.sys", file.Text());
  Process door(AsDoor(dir, Stdio::kConsole, "caller"));
  EXPECT_TRUE(door.WaitForScreen(
      [](const harness::Screen& s) { return s.Contains("[John Smith|0|0|45|30|ansi|John]"); }))
      << door.GetScreen().Dump();
  EXPECT_EQ(door.WaitExit(), 0);
}

TEST(Door32Sys, BadFilesGiveAMessageNeverACrash) {
  auto with = [](auto change) {
    Door32 d;
    change(d);
    return d.Text();
  };
  const std::string eleven = Door32{}.Text();
  struct Case {
    const char* name;
    std::optional<std::string> file;  // none: no DOOR32.SYS at all
    std::string message;              // after the directory
  };
  const std::string read = "ERROR reading from file: ";
  const Case cases[] = {
      {"missing", std::nullopt, "DOOR32.SYS not found!"},
      {"empty", "", "DOOR32.SYS!"},
      {"ten lines", eleven.substr(0, eleven.rfind("3\r\n")), "DOOR32.SYS!"},
      {"minutes no number", with([](Door32& d) { d.minutes = "lots"; }), "DOOR32.SYS!"},
      {"an empty number line", with([](Door32& d) { d.security = ""; }), "DOOR32.SYS!"},
      {"node 12abc", with([](Door32& d) { d.node = "12abc"; }), "DOOR32.SYS!"},
      {"comm type 3", with([](Door32& d) { d.commType = "3"; }), "DOOR32.SYS!"},
      {"comm type -1", with([](Door32& d) { d.commType = "-1"; }), "DOOR32.SYS!"},
      {"a number line of 100,000 letters",
       with([](Door32& d) { d.speed = std::string(100000, '9') + "x"; }), "DOOR32.SYS!"},
      {"binary bytes for a number", with([](Door32& d) { d.record = "\x01\x80\xff"; }),
       "DOOR32.SYS!"},
      // Lines of a name may hold anything; the handles below name no line.
      {"no socket on handle -1", with([](Door32& d) { d.realName = std::string(100000, 'n'); }),
       "!"},
      {"huge handle", with([](Door32& d) { d.handle = std::string(40, '9'); }), "!"},
      {"handle not open", with([](Door32& d) { d.handle = "987"; }), "!"},
      {"serial handle -1", with([](Door32& d) { d.commType = "1"; }), "!"},
  };
  const std::map<std::string, std::string> handleMessages = {
      {"no socket on handle -1", "ERROR: Handle -1 in %DOOR32.SYS is not an open socket!"},
      {"huge handle",
       "ERROR: Handle 9223372036854775807 in %DOOR32.SYS is not an open socket!"},
      {"handle not open", "ERROR: Handle 987 in %DOOR32.SYS is not an open socket!"},
      {"serial handle -1", "ERROR: Handle -1 in %DOOR32.SYS is not an open serial port!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteConfig(dir);
    if (c.file) dir.Write("DOOR32.SYS", *c.file);
    // The directory as it is spelt.
    const std::string path = dir.Path() + "/";
    std::string message;
    if (auto h = handleMessages.find(c.name); h != handleMessages.end()) {
      message = h->second;
      message.replace(message.find('%'), 1, path);
    } else {
      message = (c.file ? read : "ERROR: ") + path + c.message;
    }
    // Standard input is no terminal and no socket: there is no line to
    // fall back on.
    harness::Options options = AsDoor(dir, Stdio::kLinePipes, "caller");
    options.lineInputClosed = true;
    Process door(options);
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(harness::Printable(door.ErrorOutput()),
              harness::Printable(kLogSquare + message + "\n"));
    EXPECT_EQ(door.LineOutput(), "");
  }
}

// The door started on a DOOR32.SYS that names the socket; its standard
// input and output are pipes that must stay unused.
struct SocketDoor {
  explicit SocketDoor(const std::string& steps, bool tcp = false,
                      std::vector<std::string> options = {})
      : caller(tcp) {
    WriteConfig(dir);
    Door32 file;
    file.handle = std::to_string(caller.DoorsHandle());
    dir.Write("DOOR32.SYS", file.Text());
    door.emplace(AsDoor(dir, Stdio::kLinePipes, steps, std::move(options)));
    caller.CloseDoorsEnd();
  }
  TempDir dir;
  SocketCaller caller;
  std::optional<Process> door;
};

TEST(TelnetSocket, BytesBothWaysAreTelnet) {
  SocketDoor s("write:\\xFFready\\xFF,keys");
  ASSERT_TRUE(s.caller.WaitFor("ready")) << harness::Printable(s.caller.Bytes());
  // Negotiation and a window-size subnegotiation, cut across two sends;
  // IAC IAC; CR NUL, CR LF and LF alone, each one Enter.
  s.caller.Send("\xff\xfb\x01\xff\xfd\x03" "a\xff\xfa\x1f\x00\x50"s);
  s.caller.Send("\x00\x18\xff\xf0\xff\xff\r\0b\r\nc\n\xff\xf1q"s);
  EXPECT_EQ(s.door->WaitExit(), 0);
  s.caller.WaitFor("");
  EXPECT_EQ(harness::Printable(s.caller.Bytes()),
            harness::Printable("[started]\xff\xffready\xff\xff[61][FF][0D][62][0D][63][0D][71]" +
                               e2e::kGrey));
  EXPECT_EQ(s.door->LineOutput(), "");
  EXPECT_EQ(s.door->ErrorOutput(), "");
}

TEST(TelnetSocket, ASubnegotiationWithoutItsEndSwallowsNoMoreThanOneKibibyte) {
  // The caller's client starts a subnegotiation and never ends it: past
  // 1 KiB of it, the caller's keys arrive again.
  SocketDoor s("write:ready,keys");
  ASSERT_TRUE(s.caller.WaitFor("ready")) << harness::Printable(s.caller.Bytes());
  s.caller.Send("\xff\xfa\x18" + std::string(1023, 'x'));
  s.caller.Send("ab\rq");
  EXPECT_EQ(s.door->WaitExit(), 0);
  s.caller.WaitFor("");
  EXPECT_EQ(harness::Printable(s.caller.Bytes()),
            harness::Printable("[started]ready[61][62][0D][71]" + e2e::kGrey));
}

TEST(TelnetSocket, TheCallerHangingUpEndsAKeyWaitAtOnce) {
  // The idle limit is three real minutes away: an end within seconds comes
  // from the loss of carrier.
  struct Case {
    const char* name;
    bool tcp;
    void (*hangUp)(SocketCaller&);
  };
  const Case cases[] = {
      {"closed", false, [](SocketCaller& c) { c.HangUp(); }},
      {"TCP closed", true, [](SocketCaller& c) { c.HangUp(); }},
      {"TCP reset", true, [](SocketCaller& c) { c.HangUp(true); }},
      // A write that fails: the echo of the key cannot go out.
      {"stops reading", false,
       [](SocketCaller& c) {
         c.StopReading();
         c.Send("x");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocketDoor s("write:waiting,keys", c.tcp);
    ASSERT_TRUE(s.caller.WaitFor("waiting")) << harness::Printable(s.caller.Bytes());
    const auto start = std::chrono::steady_clock::now();
    c.hangUp(s.caller);
    EXPECT_EQ(s.door->WaitExit(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(s.door->LineOutput(), "");
  }
}

TEST(TelnetSocket, ACallerWhoReadsNothingHoldsTheNodeOnlyUntilALimit) {
  // A long display to a caller whose program reads nothing: the door's end
  // of the socket takes a few kilobytes and then no more.
  SKIP_WITHOUT_FAKETIME();
  TempDir dir;
  WriteConfig(dir);
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "Line " + std::to_string(i) + std::string(68, 'x') + "\r\n";
  dir.Write("long.txt", text);
  struct Case {
    const char* name;
    std::string minutes;
    double leastFakeSeconds;
    double mostFakeSeconds;
  };
  const Case cases[] = {
      {"one minute left", "1", 60, 120},
      {"inactivity", "45", 180, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocketCaller caller;
    const int small = 4096;
    ASSERT_EQ(setsockopt(caller.DoorsHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    Door32 file;
    file.handle = std::to_string(caller.DoorsHandle());
    file.minutes = c.minutes;
    dir.Write("DOOR32.SYS", file.Text());
    Process door(e2e::WithClock(AsDoor(dir, Stdio::kLinePipes, "write:ready,show:" + dir.File("long.txt") + ",key"),
                                "2026-12-21 12:00:00", 50));
    caller.CloseDoorsEnd();
    ASSERT_EQ(door.WaitExit(), 0) << "the caller who reads nothing held the node";
    EXPECT_GE(door.FakeSecondsElapsed(), c.leastFakeSeconds);
    EXPECT_LE(door.FakeSecondsElapsed(), c.mostFakeSeconds);
    // What the socket took is the start of the display; the limit's
    // message could not be sent and was dropped.
    caller.WaitFor("");
    const std::string& bytes = caller.Bytes();
    EXPECT_EQ(bytes.rfind("[started]readyLine 0x", 0), 0u) << harness::Printable(bytes.substr(0, 40));
    EXPECT_EQ(bytes.find("Line 2999"), std::string::npos);
    EXPECT_EQ(bytes.find("expired"), std::string::npos);
  }
}

TEST(TelnetSocket, StdioWinsOverTheFile) {
  SocketDoor s("write:ready,keys", false, {"--stdio"});
  ASSERT_TRUE(s.door->WaitForLineOutput("ready"));
  s.door->SendLine("a\nq");
  EXPECT_EQ(s.door->WaitExit(), 0);
  EXPECT_EQ(harness::Printable(s.door->LineOutput()),
            harness::Printable("[started]ready[61][0D][71]" + e2e::kGrey));
  s.caller.WaitFor("");
  EXPECT_EQ(s.caller.Bytes(), "");
}

TEST(Door32Line, ATerminalHandedDownIsTheLineAsASerialPort) {
  TempDir dir;
  WriteConfig(dir);
  e2e::CallerLine caller(e2e::CallerLine::Prepared::kLikeASerialPort);
  const int handle = open(caller.Name().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(handle, 0);
  Door32 file;
  file.commType = "1";
  file.handle = std::to_string(handle);
  file.speed = "19200";
  dir.Write("DOOR32.SYS", file.Text());
  Process door(AsDoor(dir, Stdio::kLinePipes, "caller,keys"));
  close(handle);
  ASSERT_TRUE(caller.WaitFor("[John Smith|19200|0|45|30|ansi|John]"))
      << harness::Printable(caller.Bytes());
  const termios mode = caller.Mode();
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(mode.c_cflag & HUPCL, 0u);
  EXPECT_EQ(cfgetospeed(&mode), static_cast<speed_t>(B19200));
  e2e::ExpectFFhAKeyOfItsOwn(caller, door);
}

TEST(Door32Line, NoHandleFallsBackOnATerminalOnStandardInput) {
  // As several BBSes write for the doors they run on a pty: comm type 2,
  // handle -1. The pty is the caller's line, raw, and no local console.
  TempDir dir;
  WriteConfig(dir);
  dir.Write("DOOR32.SYS", Door32{}.Text());
  Process door(AsDoor(dir, Stdio::kLinePty, "caller,keys"));
  ASSERT_TRUE(door.WaitForLineOutput("[started][John Smith|38400|0|45|30|ansi|John]"))
      << harness::Printable(door.LineOutput());
  door.SendLine("a\rq");
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(harness::Printable(door.LineOutput()),
            harness::Printable("[started][John Smith|38400|0|45|30|ansi|John][61][0D][71]" +
                               e2e::kGrey));
}

}  // namespace
