// BBSDEV.DRP as newer BBSes write it: found through BBSDEV_DRP or Poker.cfg,
// the caller's line and character set it names, its refusals, and the
// logoff time that ends a call.
#include <fcntl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/caller_line.h"
#include "tests/e2e/probe.h"

using harness::Process;
using harness::Stdio;
using harness::TempDir;
using namespace std::literals;

namespace {

using e2e::kLogSquare;

// The nineteen lines, as fields to change one at a time.
struct Bbsdev {
  std::array<std::string, 19> lines = {
      "1.0",  "stdio", "",       "Deuce",      "550e8400-e29b-41d4-a716-446655440000",
      "80",   "25",    "Y",      "N",          "",
      "",     "IBM437", "en-US", "Synchronet 3.21", "Example Board",
      "Example Sysop", "90", "2", "N"};
  Bbsdev& With(int line, const std::string& text) {
    lines[static_cast<size_t>(line - 1)] = text;
    return *this;
  }
  std::string Text() const {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }
};

void WriteConfig(const TempDir& dir, const std::string& type = "BBSDEV") {
  e2e::WriteProbeConfig(dir, type);
}

using e2e::AsDoor;

TEST(BbsdevDrp, EachEncodingOnStandardInputAndOutput) {
  // The caller step shows name, speed, port, minutes, security, ANSI and
  // first name; a box-drawing character shows the character set sent.
  struct Case {
    const char* encoding;
    std::string box;
  };
  const Case cases[] = {
      {"IBM437", "\xC4"},
      {"cp437", "\xC4"},
      {"UTF-8", "\xE2\x94\x80"},
      {"utf-8", "\xE2\x94\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    TempDir dir;
    WriteConfig(dir);
    dir.Write("BBSDEV.DRP", Bbsdev().With(12, c.encoding).Text());
    Process door(AsDoor(dir, Stdio::kLinePipes, "caller,write:\\xC4"));
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(harness::Printable(door.LineOutput()),
              harness::Printable("[started][Deuce|38400|0|60|90|ansi|Deuce]" + c.box + e2e::kGrey));
    EXPECT_EQ(door.ErrorOutput(), "");
  }
}

TEST(BbsdevDrp, TheInstalledSampleReads) {
  TempDir dir;
  WriteConfig(dir);
  std::filesystem::copy_file(
      std::filesystem::path(TALVO_SOURCE_DIR) / "install" / "dropfiles" / "BBSDEV.DRP",
      dir.File("BBSDEV.DRP"));
  Process door(AsDoor(dir, Stdio::kLinePipes, "caller"));
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(harness::Printable(door.LineOutput()),
            harness::Printable("[started][Ann Caller|38400|0|60|30|ansi|Ann]" + e2e::kGrey));
}

TEST(BbsdevDrp, ALocalCallOnTheConsole) {
  TempDir dir;
  WriteConfig(dir);
  dir.Write("BBSDEV.DRP", Bbsdev().With(2, "local").With(8, "N").With(17, "sysop").Text());
  Process door(AsDoor(dir, Stdio::kConsole, "caller"));
  EXPECT_TRUE(door.WaitForScreen(
      [](const harness::Screen& s) { return s.Contains("[Deuce|0|0|60|100|plain|Deuce]"); }))
      << door.GetScreen().Dump();
  EXPECT_EQ(door.WaitExit(), 0);
}

TEST(BbsdevDrp, ASocketHandedDown) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  fcntl(fds[1], F_SETFD, 0);
  TempDir dir;
  WriteConfig(dir);
  dir.Write("BBSDEV.DRP",
            Bbsdev().With(2, "socket").With(3, std::to_string(fds[1])).With(12, "UTF-8").Text());
  harness::Options options = AsDoor(dir, Stdio::kLinePipes, "caller,keys");
  options.args.push_back("--log=" + dir.File("door.log"));
  Process door(options);
  close(fds[1]);
  // A telnet socket: IAC IAC is one FFh, a negotiation is taken out.
  const std::string keys = "\xff\xfb\x01xq"s;
  ASSERT_EQ(send(fds[0], keys.data(), keys.size(), MSG_NOSIGNAL), static_cast<ssize_t>(keys.size()));
  EXPECT_EQ(door.WaitExit(), 0);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = recv(fds[0], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) got.append(buffer, n);
  close(fds[0]);
  EXPECT_EQ(harness::Printable(got),
            harness::Printable("[started][Deuce|38400|0|60|90|ansi|Deuce][78][71]" + e2e::kGrey));
  EXPECT_EQ(door.LineOutput(), "");
  std::ifstream log(dir.File("door.log"));
  const std::string logged((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(logged.find("start, " + dir.Path() + "/BBSDEV.DRP read, line socket on descriptor " +
                        std::to_string(fds[1]) + ", charset utf8"),
            std::string::npos)
      << logged;
}

TEST(BbsdevDrp, ATerminalHandedDownIsASerialLineAt38400) {
  TempDir dir;
  WriteConfig(dir);
  e2e::CallerLine caller(e2e::CallerLine::Prepared::kLikeASerialPort);
  const int handle = open(caller.Name().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(handle, 0);
  dir.Write("BBSDEV.DRP", Bbsdev().With(2, "serial").With(3, std::to_string(handle)).Text());
  Process door(AsDoor(dir, Stdio::kLinePipes, "caller,keys"));
  close(handle);
  ASSERT_TRUE(caller.WaitFor("[Deuce|38400|0|60|90|ansi|Deuce]")) << harness::Printable(caller.Bytes());
  const termios mode = caller.Mode();
  EXPECT_EQ(cfgetospeed(&mode), static_cast<speed_t>(B38400));
  e2e::ExpectFFhAKeyOfItsOwn(caller, door);
}

TEST(BbsdevDrp, TheEnvironmentVariableWinsOverPokerCfg) {
  TempDir dir;
  // Poker.cfg names DOOR32.SYS, which is there with another caller on a
  // socket handed down: neither its caller nor its line is taken.
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  fcntl(fds[1], F_SETFD, 0);
  WriteConfig(dir, "DOOR32");
  dir.Write("DOOR32.SYS", "2\r\n" + std::to_string(fds[1]) +
                              "\r\n38400\r\nMystic\r\n1\r\nJohn Smith\r\nJohnny\r\n30\r\n45\r\n1\r\n3\r\n");
  dir.Write("elsewhere.drp", Bbsdev().Text());
  harness::Options options = AsDoor(dir, Stdio::kLinePipes, "caller");
  options.env = {{"BBSDEV_DRP", dir.Path() + "/elsewhere.drp"}};
  Process door(options);
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(harness::Printable(door.LineOutput()),
            harness::Printable("[started][Deuce|38400|0|60|90|ansi|Deuce]" + e2e::kGrey));
  close(fds[1]);
  char byte;
  EXPECT_EQ(recv(fds[0], &byte, 1, MSG_DONTWAIT), 0);
  close(fds[0]);

  // A variable naming no file is refused by that name.
  options.env = {{"BBSDEV_DRP", dir.Path() + "/gone.drp"}};
  options.lineInputClosed = true;
  Process missing(options);
  EXPECT_EQ(missing.WaitExit(), 0);
  EXPECT_EQ(harness::Printable(missing.ErrorOutput()),
            harness::Printable(kLogSquare + "ERROR: " + dir.Path() + "/gone.drp not found!\n"));
  EXPECT_EQ(missing.LineOutput(), "");
}

TEST(BbsdevDrp, AFileOutOfFormIsRefusedNamingTheLine) {
  struct Case {
    const char* name;
    std::string file;
    std::string message;  // after the file's path
  };
  const Case cases[] = {
      {"major version 2", Bbsdev().With(1, "2.0").Text(),
       ", line 1: \"2.0\" is no version 1.x of the format!"},
      {"an encoding the door cannot send", Bbsdev().With(12, "KOI8-R").Text(),
       ", line 12: the character set is KOI8-R, which the door cannot send (it sends UTF-8 or "
       "IBM437)!"},
      {"a width of 0", Bbsdev().With(6, "0").Text(),
       ", line 6: the screen width is no number from 1 to 65535!"},
      {"a short file", Bbsdev().Text().substr(0, Bbsdev().Text().find("N\r\n\r\n")),
       ", line 9: the file ends before RIP!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteConfig(dir);
    dir.Write("BBSDEV.DRP", c.file);
    harness::Options options = AsDoor(dir, Stdio::kLinePipes, "caller");
    options.lineInputClosed = true;
    Process door(options);
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(harness::Printable(door.ErrorOutput()),
              harness::Printable(kLogSquare + "ERROR reading from file: " + dir.Path() +
                                 "/BBSDEV.DRP" + c.message + "\n"));
    EXPECT_EQ(door.LineOutput(), "");
  }
}

TEST(BbsdevDrp, TheLogoffTimeEndsTheCall) {
  SKIP_WITHOUT_FAKETIME();
  // Two and a half minutes to the logoff: the call has two whole minutes,
  // ended by the time limit before the idle limit's three.
  TempDir dir;
  WriteConfig(dir);
  dir.Write("BBSDEV.DRP", Bbsdev().With(11, "2026-12-21T12:02:30Z").Text());
  Process door(e2e::WithClock(AsDoor(dir, Stdio::kLinePipes, "caller,key"), "2026-12-21 12:00:00", 100));
  ASSERT_EQ(door.WaitExit(), 0);
  EXPECT_GE(door.FakeSecondsElapsed(), 120);
  EXPECT_EQ(harness::Printable(door.LineOutput()),
            harness::Printable("[started][Deuce|38400|0|2|90|ansi|Deuce]" +
                               e2e::ExitMessageBytes("Sorry, your time has expired!") + e2e::kGrey));
}

const std::string kTooSmall = "Talvo Poker needs an 80 x 25 screen.";

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(BbsdevDrp, ASmallScreenIsToldOnceAndTheCallGoesOn) {
  struct Case {
    const char* width;
    const char* height;
    bool told;
  };
  const Case cases[] = {{"79", "25", true}, {"80", "24", true}, {"40", "20", true},
                        {"80", "25", false}, {"132", "50", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    TempDir dir;
    WriteConfig(dir);
    dir.Write("BBSDEV.DRP", Bbsdev().With(6, c.width).With(7, c.height).Text());
    Process door(AsDoor(dir, Stdio::kLinePipes, "caller,key,key"));
    door.SendLine("ab");
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(harness::Printable(door.LineOutput()),
              harness::Printable((c.told ? kTooSmall + e2e::kGrey + "\r\n" + e2e::kGrey : "") +
                                 "[started][Deuce|38400|0|60|90|ansi|Deuce][61][62]" + e2e::kGrey));
  }
}

TEST(BbsdevDrp, ATelnetWindowTooSmallIsToldOnce) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  fcntl(fds[1], F_SETFD, 0);
  TempDir dir;
  WriteConfig(dir);
  dir.Write("BBSDEV.DRP", Bbsdev().With(2, "socket").With(3, std::to_string(fds[1])).Text());
  Process door(AsDoor(dir, Stdio::kLinePipes, "key,clear,key,clear,key,clear"));
  close(fds[1]);
  auto send = [&](const std::string& bytes) {
    ASSERT_EQ(::send(fds[0], bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  };
  std::string got;
  auto received = [&](const std::string& part) {
    for (int tries = 0; tries < 2000 && got.find(part) == std::string::npos; ++tries) {
      char buffer[4096];
      const ssize_t n = recv(fds[0], buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
      else usleep(5000);
    }
    return got;
  };
  // The window at 80 x 25 is no news; at 60 x 20 it is told at the top of
  // the next screen cleared, before the screen is drawn, so that it covers
  // no prompt; once only, however small the windows after it.
  send("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0x"s);
  received("[78]");
  send("\xff\xfa\x1f\x00\x3c\x00\x14\xff\xf0y"s);
  const std::string told = received(kTooSmall);
  ASSERT_NE(told.find(kTooSmall), std::string::npos) << harness::Printable(told);
  send("\xff\xfa\x1f\x00\x28\x00\x14\xff\xf0" "q"s);
  EXPECT_EQ(door.WaitExit(), 0);
  const std::string all = received("[71]");
  close(fds[0]);
  EXPECT_EQ(Count(all, kTooSmall), 1u) << harness::Printable(all);
  EXPECT_NE(all.find("[79]\x1b[2J\x1b[1;1H" + kTooSmall), std::string::npos)
      << harness::Printable(all);
  EXPECT_LT(all.find("[78]"), all.find(kTooSmall)) << harness::Printable(all);
}

}  // namespace
