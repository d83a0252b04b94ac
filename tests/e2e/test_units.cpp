// The door server's systemd units as the build makes them, checked by
// systemd's own systemd-analyze verify, and the inetd wrapper by the shell.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

const std::string kBuildDir = fs::path(POKERDOOR_PATH).parent_path().string();

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs a command; its output (both streams) in output.
int RunShell(const harness::TempDir& scratch, const std::string& command, std::string& output) {
  const std::string log = scratch.File("output.log");
  const int status = std::system((command + " >'" + log + "' 2>&1").c_str());
  output = Slurp(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The units with the door named where this build has it, since verify
// checks that the program is there.
void CopyUnits(const harness::TempDir& scratch) {
  fs::copy_file(fs::path(TALVO_SOURCE_DIR) / "systemd/pokerdoor-rlogin.socket",
                scratch.File("pokerdoor-rlogin.socket"));
  std::string service = Slurp(kBuildDir + "/systemd/pokerdoor-rlogin@.service");
  const std::string exec = "ExecStart=";
  const size_t at = service.find(exec);
  ASSERT_NE(at, std::string::npos);
  const size_t end = service.find(' ', at);
  service.replace(at + exec.size(), end - at - exec.size(), POKERDOOR_PATH);
  scratch.Write("pokerdoor-rlogin@.service", service);
}

TEST(Units, SystemdAnalyzeVerifiesThem) {
  if (std::system("command -v systemd-analyze >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "systemd-analyze is not on this machine (Debian's systemd package has it)";
  harness::TempDir scratch;
  CopyUnits(scratch);
  std::string output;
  const int code = RunShell(scratch,
                       "cd '" + scratch.Path() +
                           "' && systemd-analyze verify --man=no pokerdoor-rlogin.socket "
                           "pokerdoor-rlogin@.service",
                       output);
  EXPECT_EQ(code, 0) << output;
  // An unknown or misspelt setting is only a warning: there must be none.
  EXPECT_EQ(output, "");
}

TEST(Units, TheInetdWrapperIsShell) {
  harness::TempDir scratch;
  std::string output;
  EXPECT_EQ(RunShell(scratch, "sh -n '" + kBuildDir + "/systemd/pokerdoor-rlogin-inetd'", output), 0)
      << output;
}

}  // namespace
