// A hang-up while the local logon asks for the sysop's name ends the door
// with exit code 0, as every hang-up does.
#include <signal.h>

#include <gtest/gtest.h>

#include "tests/e2e/probe.h"

using harness::Process;
using harness::TempDir;

namespace {

TEST(LocalLogonHangUp, HangUpAtTheNamePromptEndsWithCodeZero) {
  struct Case {
    const char* name;
    void (*hangUp)(Process&);
  };
  const Case cases[] = {
      {"console closes", [](Process& p) { p.CloseConsole(); }},
      {"SIGHUP", [](Process& p) { p.Signal(SIGHUP); }},
      {"SIGTERM", [](Process& p) { p.Signal(SIGTERM); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("p.cfg", "GAP\r\n" + dir.Path() + "/nowhere\r\nTalvo BBS\r\nSam Sysop\r\n0\r\n");
    harness::Options options;
    options.program = POKERDOOR_PATH;
    options.args = {"p.cfg", "/L"};
    options.workdir = dir.Path();
    Process door(options);
    ASSERT_TRUE(door.WaitForText(1, 2, "Please enter your name: ")) << e2e::Shown(door);
    c.hangUp(door);
    EXPECT_EQ(door.WaitExit(), 0);
  }
}

}  // namespace
