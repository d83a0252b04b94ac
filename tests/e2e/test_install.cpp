// The programs as a sysop installs them: `cmake --install` into a prefix
// (and under DESTDIR), both programs run from there, --new-door finding
// the installed files beside its bin/, and the Debian package's contents,
// unpacked into a scratch root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_program.h"
#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

// The build tree: where the programs were built.
const std::string kBuildDir = fs::path(POKERUTIL_PATH).parent_path().string();

// Reads in binary mode so that comparisons are byte for byte. A file that cannot be opened comes
// back as an empty string, not as an error.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Single quotes keep spaces and shell characters in a path literal. The text itself must hold no
// single quote, which would end the quoting early.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs a shell command with its output in a file of the scratch directory;
// returns its exit status and puts the output in `output`.
int Shell(const harness::TempDir& scratch, const std::string& command, std::string& output) {
  // Every command in the same scratch directory overwrites this one log, so its text is read back
  // before the next command runs.
  const std::string log = scratch.File("command.log");
  const int status = std::system((command + " >" + Quoted(log) + " 2>&1").c_str());
  output = Slurp(log);
  // std::system returns a wait status, not an exit code: an exit with 1 typically arrives as 256.
  // A command ended by a signal gives -1, which no exit code (0 to 255) can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tool name goes to the shell unquoted, so it must be a plain word.
bool Available(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

using Ran = e2e::Outcome;

Ran RunInstalled(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workdir) {
  return e2e::RunProgram(program, args, workdir);
}

// The installed files below the prefix, the programs' directory apart
// (bin/ for an install, games/ in the Debian package).
const std::vector<std::string> kInstalledFiles = {
    "share/talvo-poker/ptable.dat",
    "share/talvo-poker/wpoker.dat",
    "share/talvo-poker/Poker.cfg",
    "share/talvo-poker/Sysop.cfg",
    "share/talvo-poker/dropfiles/DOOR.SYS",
    "share/talvo-poker/dropfiles/DORINFO1.DEF",
    "share/man/man6/pokerdoor.6.gz",
    "share/man/man6/pokerutil.6.gz",
    "share/doc/talvo-poker/README.md",
    "share/doc/talvo-poker/LICENSE",
    "share/doc/talvo-poker/copyright",
    "share/doc/talvo-poker/changelog.gz",
    "share/doc/talvo-poker/docs/door-server.md",
    "share/talvo-poker/pokerdoor-rlogin.default",
    "lib/systemd/system/pokerdoor-rlogin.socket",
    "lib/systemd/system/pokerdoor-rlogin@.service",
    "lib/sysusers.d/talvo-poker.conf",
    "lib/tmpfiles.d/talvo-poker.conf",
    "libexec/talvo-poker/pokerdoor-rlogin-inetd",
};
const std::vector<std::string> kPrograms = {"pokerdoor", "pokerutil"};

// Every file a relative link of the installed README names is installed
// beside it: the README shipped does not point at pictures or guides the
// package leaves out.
void ExpectTheReadmesLinksHold(const std::string& docDir) {
  const std::string readme = Slurp(docDir + "/README.md");
  ASSERT_FALSE(readme.empty());
  int links = 0;
  for (size_t at = readme.find("]("); at != std::string::npos; at = readme.find("](", at + 2)) {
    const size_t end = readme.find(')', at);
    if (end == std::string::npos) break;
    const std::string target = readme.substr(at + 2, end - at - 2);
    if (target.find("://") != std::string::npos || target.rfind('#', 0) == 0) continue;
    ++links;
    EXPECT_TRUE(fs::exists(docDir + "/" + target)) << "the README links " << target;
  }
  EXPECT_GT(links, 0);
}

TEST(Install, IntoAPrefixAndRunFromThere) {
  harness::TempDir scratch;
  const std::string prefix = scratch.File("opt/talvo");
  std::string output;
  ASSERT_EQ(Shell(scratch, "cmake --install " + Quoted(kBuildDir) + " --prefix " + Quoted(prefix),
                  output),
            0)
      << output;
  for (const std::string& file : kInstalledFiles)
    EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;
  for (const std::string& program : kPrograms)
    EXPECT_TRUE(fs::is_regular_file(prefix + "/bin/" + program)) << program;
  ExpectTheReadmesLinksHold(prefix + "/share/doc/talvo-poker");
  EXPECT_EQ(Slurp(prefix + "/share/talvo-poker/ptable.dat"),
            Slurp(std::string(TALVO_SOURCE_DIR) + "/install/ptable.dat"));

  for (const char* program : {"pokerdoor", "pokerutil"}) {
    const Ran version = RunInstalled(prefix + "/bin/" + program, {"--version"}, scratch.Path());
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string(program) + " (Talvo Poker) 1.0.0\n");
  }

  // --new-door takes the installed files, not the source tree's: a screen
  // changed in the prefix is the one copied.
  { std::ofstream(prefix + "/share/talvo-poker/wpoker.dat", std::ios::binary) << "the sysop's own"; }
  const std::string door = scratch.File("door");
  const Ran made = RunInstalled(prefix + "/bin/pokerutil", {"--new-door", door}, scratch.Path());
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_EQ(Slurp(door + "/wpoker.dat"), "the sysop's own");
  EXPECT_TRUE(fs::is_regular_file(door + "/ptable.dat"));
}

TEST(Install, DestDirIsHonoured) {
  harness::TempDir scratch;
  const std::string root = scratch.File("stage");
  std::string output;
  ASSERT_EQ(Shell(scratch,
                  "DESTDIR=" + Quoted(root) + " cmake --install " + Quoted(kBuildDir) +
                      " --prefix /usr/local",
                  output),
            0)
      << output;
  for (const std::string& file : kInstalledFiles)
    EXPECT_TRUE(fs::is_regular_file(root + "/usr/local/" + file)) << file;
  for (const std::string& program : kPrograms)
    EXPECT_TRUE(fs::is_regular_file(root + "/usr/local/bin/" + program)) << program;
  const Ran version =
      RunInstalled(root + "/usr/local/bin/pokerutil", {"--version"}, scratch.Path());
  EXPECT_EQ(version.code, 0);
}

// The package as scripts/make_deb.sh makes it for a sysop: the programs
// alone built (no test), installed under /usr with the programs in games/,
// and, where lintian is on the machine, clean of its errors and warnings.
TEST(Install, TheDebianPackage) {
  if (!Available("cpack") || !Available("dpkg-deb"))
    GTEST_SKIP() << "cpack or dpkg-deb is not on this machine";
  harness::TempDir scratch;
  const std::string build = scratch.File("package");
  std::string output;
  ASSERT_EQ(Shell(scratch,
                  "BUILD_DIR=" + Quoted(build) + " JOBS=4 TALVO_PACKAGE_MAINTAINER=" +
                      Quoted("A Sysop <sysop@bbs.example.net>") + " " +
                      Quoted(std::string(TALVO_SOURCE_DIR) + "/scripts/make_deb.sh"),
                  output),
            0)
      << output;
  std::string deb;
  for (const auto& entry : fs::directory_iterator(build))
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  ASSERT_FALSE(deb.empty()) << output;
  // Only the programs were built: no test program is there.
  EXPECT_FALSE(fs::exists(build + "/tests")) << output;

  std::string fields;
  ASSERT_EQ(Shell(scratch, "dpkg-deb -f " + Quoted(deb), fields), 0) << fields;
  EXPECT_NE(fields.find("Package: talvo-poker\n"), std::string::npos) << fields;
  EXPECT_NE(fields.find("Section: games\n"), std::string::npos) << fields;
  EXPECT_NE(fields.find("Maintainer: A Sysop <sysop@bbs.example.net>\n"), std::string::npos)
      << fields;
  // The shared-library scan names the C and C++ libraries.
  EXPECT_NE(fields.find("Depends: "), std::string::npos) << fields;
  EXPECT_NE(fields.find("libc6"), std::string::npos) << fields;
#if TALVO_LEAGUE_BUILT
  // The league signs its packets with libsodium.
  EXPECT_NE(fields.find("libsodium23"), std::string::npos) << fields;
#endif

  std::string contents;
  ASSERT_EQ(Shell(scratch, "dpkg-deb -c " + Quoted(deb), contents), 0) << contents;
  for (const std::string& file : kInstalledFiles)
    EXPECT_NE(contents.find("./usr/" + file), std::string::npos) << file << "\n" << contents;
  for (const std::string& program : kPrograms)
    EXPECT_NE(contents.find("./usr/games/" + program), std::string::npos) << contents;

  const std::string root = scratch.File("root");
  ASSERT_EQ(Shell(scratch, "dpkg -x " + Quoted(deb) + " " + Quoted(root), output), 0) << output;
  ExpectTheReadmesLinksHold(root + "/usr/share/doc/talvo-poker");
  const Ran version = RunInstalled(root + "/usr/games/pokerdoor", {"--version"}, scratch.Path());
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "pokerdoor (Talvo Poker) 1.0.0\n");
  // pokerutil finds the installed files from /usr/games as ../share.
  const Ran made = RunInstalled(root + "/usr/games/pokerutil", {"--new-door", scratch.File("door")},
                                scratch.Path());
  EXPECT_EQ(made.code, 0) << made.err;
  EXPECT_EQ(Slurp(scratch.File("door/ptable.dat")), Slurp(root + "/usr/share/talvo-poker/ptable.dat"));

  if (!Available("lintian")) GTEST_SKIP() << "lintian is not on this machine";
  std::string findings;
  Shell(scratch, "lintian --no-tag-display-limit " + Quoted(deb), findings);
  std::istringstream lines(findings);
  for (std::string line; std::getline(lines, line);)
    EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
}

}  // namespace
