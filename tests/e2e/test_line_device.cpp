// The serial device as the door programs it: the speed the UART's divisor
// gives, exactly, with the nearest standard speed on a device that refuses
// it; and RTS down, DTR up when the door lets the line go.
#include <sys/ioctl.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/caller_line.h"
#include "tests/e2e/probe.h"
#include "tests/support/termios2_probe.h"

using harness::Process;
using harness::TempDir;

namespace {

void WriteCall(const TempDir& dir, const std::string& speed) {
  e2e::WriteProbeConfig(dir, "GAP");
  dir.Write("DOOR.SYS", "COM1:\r\n" + speed +
                            "\r\n8\r\n1\r\nY\r\nY\r\nY\r\nY\r\nJohn Smith\r\nJohn Smith\r\n"
                            "Springfield\r\n555-0100\r\n555-0101\r\nsecret\r\n30\r\n12\r\n"
                            "01-01-26\r\n3600\r\n45\r\nGR\r\n");
}

// The probe started as the door on the caller's pty device, with the ioctl
// probe preloaded and the environment given.
harness::Options Door(const TempDir& dir, const e2e::CallerLine& caller,
                      std::vector<std::pair<std::string, std::string>> env) {
  harness::Options options;
  options.program = DOORKIT_PROBE_PATH;
  options.args = {"--door", "--steps=key", "--port=" + caller.Name(), "Poker.cfg"};
  options.stdio = harness::Stdio::kLinePipes;
  options.workdir = dir.Path();
  env.emplace_back("LD_PRELOAD", IOCTL_PROBE_PATH);
  // Under the sanitizers the probe comes before their run time.
  env.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0");
  options.env = std::move(env);
  return options;
}

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST(LineDevice, SpeedIsTheOneTheDivisorGivesExactly) {
  struct Case {
    const char* drop;
    long speed;
  };
  // 115200 div 33600 is 3: the UART runs at 38400.
  const Case cases[] = {{"7200", 7200},   {"14400", 14400}, {"28800", 28800},
                        {"33600", 38400}, {"57600", 57600}, {"115200", 115200},
                        {"2400", 2400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drop);
    TempDir dir;
    WriteCall(dir, c.drop);
    e2e::CallerLine caller;
    Process door(Door(dir, caller, {}));
    ASSERT_TRUE(caller.WaitFor("[started]")) << door.ErrorOutput();
    EXPECT_EQ(DeviceSpeed(caller.Name()), c.speed);
    caller.Send("q");
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(door.ErrorOutput(), "");
  }
}

TEST(LineDevice, DeviceThatRefusesASpeedGetsTheNearestStandardOneAndTheSysopIsTold) {
  struct Case {
    const char* drop;
    long speed;
  };
  // Between two standard speeds as near, the lower.
  const Case cases[] = {{"14400", 9600}, {"33600", 38400}, {"2400", 2400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drop);
    TempDir dir;
    WriteCall(dir, c.drop);
    e2e::CallerLine caller;
    Process door(Door(dir, caller, {{"TALVO_PROBE_REFUSE_BOTHER", "1"}}));
    ASSERT_TRUE(caller.WaitFor("[started]")) << door.ErrorOutput();
    EXPECT_EQ(DeviceSpeed(caller.Name()), c.speed);
    caller.Send("q");
    EXPECT_EQ(door.WaitExit(), 0);
    const std::string warning = c.speed == 9600 ? "Line speed 14400 refused by " + caller.Name() +
                                                      "; running at 9600\n"
                                                : "";
    EXPECT_EQ(door.ErrorOutput(), warning);
  }
}

TEST(LineDevice, DoorLetsTheLineGoWithRtsDownAndDtrUp) {
  TempDir dir;
  WriteCall(dir, "19200");
  e2e::CallerLine caller;
  const std::string log = dir.File("ioctl.log");
  Process door(Door(dir, caller, {{"TALVO_PROBE_IOCTL_LOG", log}}));
  ASSERT_TRUE(caller.WaitFor("[started]")) << door.ErrorOutput();
  caller.Send("q");
  EXPECT_EQ(door.WaitExit(), 0);
  char rts[16];
  std::snprintf(rts, sizeof rts, "%x", TIOCM_RTS);
  // Only RTS is cleared, once, before the device is closed; nothing else
  // touches the modem lines.
  EXPECT_EQ(FileText(log), "TIOCMBIC " + std::string(rts) + "\nclose\n");
  EXPECT_EQ(caller.Mode().c_cflag & HUPCL, 0u) << "closing would drop DTR";
}

}  // namespace
