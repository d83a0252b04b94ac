// A hang-up while the local logon asks for the sysop's name ends the door
// with exit code 0, as every hang-up does.
#include <signal.h>

#include <gtest/gtest.h>

#include "tests/e2e/hang_ups.h"
#include "tests/e2e/probe.h"

using harness::Process;
using harness::TempDir;

namespace {

TEST(LocalLogonHangUp, HangUpAtTheNamePromptEndsWithCodeZero) {
  for (const e2e::HangUp& c : e2e::kConsoleHangUps) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("p.cfg", "GAP\r\n" + dir.Path() + "/nowhere\r\nTalvo BBS\r\nSam Sysop\r\n0\r\n");
    harness::Options options;
    options.program = POKERDOOR_PATH;
    options.args = {"p.cfg", "/L"};
    options.workdir = dir.Path();
    Process door(options);
    ASSERT_TRUE(door.WaitForText(1, 2, "Please enter your name: ")) << e2e::Shown(door);
    c.act(door);
    EXPECT_EQ(door.WaitExit(), 0);
  }
}

}  // namespace
