#include "door/bbsdev_drp.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// 2026-08-29T19:30:00Z.
constexpr int64_t kNow = 1788031800;

std::string File(std::array<std::string, 19> lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::array<std::string, 19> Lines() {
  return {"1.0",   "socket", "5",      "Example User", "550e8400-e29b-41d4-a716-446655440000",
          "132",   "37",     "Y",      "N",            "1.332",
          "2026-08-29T20:00:00Z", "IBM437", "en-US", "Synchronet 3.21", "Example Board",
          "Example Sysop", "90", "7", "Y"};
}

std::array<std::string, 19> With(int line, const std::string& text) {
  auto lines = Lines();
  lines[static_cast<size_t>(line - 1)] = text;
  return lines;
}

TEST(BbsdevDrp, EveryFieldOfAWholeFile) {
  CallerInfoRecord caller;
  BbsdevProblem problem;
  ASSERT_TRUE(ParseBbsdevDrp(File(Lines()), kNow, caller, problem)) << problem.Reason;
  EXPECT_EQ(caller.CommName, "socket");
  EXPECT_EQ(caller.CommHandle, 5);
  EXPECT_EQ(caller.UserName, "Example User");
  EXPECT_EQ(caller.Alias, "Example User");
  EXPECT_EQ(caller.UserKey, "550e8400-e29b-41d4-a716-446655440000");
  EXPECT_EQ(caller.ScreenWidth, 132);
  EXPECT_EQ(caller.ScreenHeight, 37);
  EXPECT_TRUE(caller.AnsiEnabled);
  // Thirty minutes to the logoff: the default hour is cut to them.
  EXPECT_EQ(caller.TimeLeft, 30);
  EXPECT_FALSE(caller.Utf8);
  EXPECT_EQ(caller.BbsSoftware, "Synchronet 3.21");
  EXPECT_EQ(caller.BbsName, "Example Board");
  EXPECT_EQ(caller.SysopName, "Example Sysop");
  EXPECT_EQ(caller.SecurityLevel, 90);
  EXPECT_EQ(caller.NodeNumber, 7);
}

TEST(BbsdevDrp, CommTypesAndTheirParameters) {
  struct Case {
    const char* type;
    const char* parameter;
    int64_t handle;
    int16_t port;
  };
  const Case cases[] = {
      {"local", "", -1, 0},    {"stdio", "", -1, 0},       {"socket", "0", 0, 0},
      {"serial", "12", 12, 0}, {"uart", "02F8,3", -1, 2},  {"uart", "02E8,15", -1, 4},
      {"fossil", "0", -1, 1},  {"fossil", "3", -1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.parameter);
    auto lines = With(2, c.type);
    lines[2] = c.parameter;
    CallerInfoRecord caller;
    BbsdevProblem problem;
    ASSERT_TRUE(ParseBbsdevDrp(File(lines), kNow, caller, problem)) << problem.Reason;
    EXPECT_EQ(caller.CommName, c.type);
    EXPECT_EQ(caller.CommHandle, c.handle);
    EXPECT_EQ(caller.ComPort, c.port);
  }
}

TEST(BbsdevDrp, EncodingsByTheirNames) {
  for (const char* name : {"UTF-8", "utf-8", "UTF8"}) {
    CallerInfoRecord caller;
    BbsdevProblem problem;
    ASSERT_TRUE(ParseBbsdevDrp(File(With(12, name)), kNow, caller, problem)) << name;
    EXPECT_TRUE(caller.Utf8) << name;
  }
  for (const char* name : {"IBM437", "ibm437", "CP437", "437", "csPC8CodePage437"}) {
    CallerInfoRecord caller;
    BbsdevProblem problem;
    ASSERT_TRUE(ParseBbsdevDrp(File(With(12, name)), kNow, caller, problem)) << name;
    EXPECT_FALSE(caller.Utf8) << name;
  }
}

TEST(BbsdevDrp, EachLineOutOfFormIsNamed) {
  struct Case {
    std::string file;
    int line;
    std::string reason;
  };
  auto file = [](int line, const std::string& text) { return File(With(line, text)); };
  auto comm = [](const std::string& type, const std::string& parameter) {
    auto lines = With(2, type);
    lines[2] = parameter;
    return File(lines);
  };
  const Case cases[] = {
      {"", 1, "the file is empty"},
      {"\xEF\xBB\xBF" + File(Lines()), 1, "the file begins with a byte-order mark"},
      {file(1, "1.00"), 1, "\"1.00\" is no version 1.x of the format"},
      {file(1, "2.0"), 1, "\"2.0\" is no version 1.x of the format"},
      {file(2, "websocket"), 2,
       "the comm type is \"websocket\", none of local, stdio, socket, serial, winserial, uart and "
       "fossil"},
      {file(2, "Socket"), 2,
       "the comm type is \"Socket\", none of local, stdio, socket, serial, winserial, uart and "
       "fossil"},
      {comm("winserial", "4"), 2, "the comm type is winserial, a Windows handle, which the door cannot use"},
      {comm("stdio", "5"), 3, "the comm parameter must be empty for stdio"},
      {comm("socket", ""), 3, "the comm parameter is no descriptor number for socket"},
      {comm("socket", "-1"), 3, "the comm parameter is no descriptor number for socket"},
      {comm("serial", "007"), 3, "the comm parameter is no descriptor number for serial"},
      {comm("uart", "3F8,4"), 3, "the comm parameter is no UART base address and IRQ (such as 03F8,4)"},
      {comm("uart", "03F8,16"), 3, "the comm parameter is no UART base address and IRQ (such as 03F8,4)"},
      {comm("uart", "0100,4"), 3, "the comm parameter names a UART at 0100, which is no COM1 to COM4"},
      {comm("fossil", "255"), 3, "the comm parameter is no FOSSIL port number (0 to 254)"},
      {comm("fossil", "4"), 3, "the comm parameter names FOSSIL port 4, which is no COM1 to COM4"},
      {file(4, ""), 4, "the alias is empty"},
      {file(5, ""), 5, "the user key is empty"},
      {file(6, "0"), 6, "the screen width is no number from 1 to 65535"},
      {file(7, "65536"), 7, "the screen height is no number from 1 to 65535"},
      {file(8, "y"), 8, "ANSI is neither Y nor N"},
      {file(9, "No"), 9, "RIP is neither Y nor N"},
      {file(10, "v1"), 10, "the CTerm version is no version number"},
      {file(11, "2026-08-29 20:00:00"), 11,
       "the logoff time is no UTC time written YYYY-MM-DDTHH:MM:SSZ"},
      {file(11, "2026-08-29T20:00:00+01:00"), 11,
       "the logoff time is no UTC time written YYYY-MM-DDTHH:MM:SSZ"},
      {file(11, "2026-02-29T20:00:00Z"), 11,
       "the logoff time is no UTC time written YYYY-MM-DDTHH:MM:SSZ"},
      {file(12, ""), 12, "the character set is empty"},
      {file(12, "ISO-8859-1"), 12,
       "the character set is ISO-8859-1, which the door cannot send (it sends UTF-8 or IBM437)"},
      {file(13, "-US"), 13, "the language is no language tag (such as en-US)"},
      {file(14, ""), 14, "the BBS software is empty"},
      {file(15, ""), 15, "the board's name is empty"},
      {file(16, ""), 16, "the sysop's name is empty"},
      {file(17, "operator"), 17, "the access level is neither a number nor sysop or cosysop"},
      {file(18, "-1"), 18, "the node is no number"},
      {file(19, ""), 19, "the local display is neither Y nor N"},
      {File(Lines()).substr(0, File(Lines()).find("Example Sysop")), 16,
       "the file ends before the sysop's name"},
      {file(4, "Bad\tName"), 4, "the line holds a control character"},
      {file(4, "Bad\rName"), 4, "the line holds a control character"},
      {file(4, "Bad \xFF Name"), 4, "the line is no UTF-8"},
      {file(4, "\xC0\xA0"), 4, "the line is no UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    CallerInfoRecord caller;
    BbsdevProblem problem;
    EXPECT_FALSE(ParseBbsdevDrp(c.file, kNow, caller, problem));
    EXPECT_EQ(problem.Line, c.line);
    EXPECT_EQ(problem.Reason, c.reason);
  }
}

TEST(BbsdevDrp, WhatTheFormatAllows) {
  CallerInfoRecord caller;
  BbsdevProblem problem;
  // LF alone, a last line without its end, a newer minor version with a
  // line more, no logoff time, cosysop, a name in UTF-8.
  std::string file = File(With(1, "1.12"), "\n") + "a line of 1.12";
  ASSERT_TRUE(ParseBbsdevDrp(file, kNow, caller, problem)) << problem.Reason;
  auto lines = Lines();
  lines[3] = "Jos\xC3\xA9 \xE2\x98\x83";
  lines[10] = "";
  lines[16] = "cosysop";
  caller = CallerInfoRecord{};
  ASSERT_TRUE(ParseBbsdevDrp(File(lines), kNow, caller, problem)) << problem.Reason;
  // The name in code page 437: the snowman has no byte there.
  EXPECT_EQ(caller.UserName, "Jos\x82 ?");
  EXPECT_EQ(caller.TimeLeft, 60);
  EXPECT_EQ(caller.SecurityLevel, 100);
}

TEST(BbsdevDrp, TheLogoffTimeCutsTheMinutes) {
  struct Case {
    const char* logoff;
    int16_t minutes;
  };
  const Case cases[] = {
      {"2026-08-29T19:32:59Z", 2},   // whole minutes, never past the time
      {"2026-08-29T19:30:59Z", 0},
      {"2026-08-29T19:00:00Z", 0},   // already passed: no time at all
      {"2026-08-29T21:00:00Z", 60},  // later than the hour the door gives
      {"2026-08-30T00:00:00Z", 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logoff);
    CallerInfoRecord caller;
    BbsdevProblem problem;
    ASSERT_TRUE(ParseBbsdevDrp(File(With(11, c.logoff)), kNow, caller, problem));
    EXPECT_EQ(caller.TimeLeft, c.minutes);
  }
  int64_t seconds = 0;
  ASSERT_TRUE(BbsdevUtcSeconds("1970-01-01T00:00:00Z", seconds));
  EXPECT_EQ(seconds, 0);
  ASSERT_TRUE(BbsdevUtcSeconds("2000-02-29T23:59:59Z", seconds));
  EXPECT_EQ(seconds, 951868799);
  EXPECT_FALSE(BbsdevUtcSeconds("1900-02-29T00:00:00Z", seconds));
}

}  // namespace
