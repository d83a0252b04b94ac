// Run-time errors as the sysop meets them: the door ends with its DOS-style
// code, and standard error and the door log say which file failed and why.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/probe.h"
#include "tests/e2e/run_program.h"
#include "tests/e2e/whole_call.h"

namespace {

using namespace e2e;

const std::string kWednesday = "2026-01-07 12:00:00";

// The short call's screens and the keys that answer them, as far as the
// door goes; true when the caller reached the goodbye.
bool PlayAsFarAsTheDoorGoes(Call& call) {
  const struct {
    const char* what;
    bool (*shown)(const Screen&);
    const char* keys;
  } steps[] = {
      {"the welcome screen", WelcomeShown, "\r"},
      {"yesterday's top hand", YesterdayShown, "\r"},
      {"the wager prompt", WagerPromptShown, "Q"},
      {"the round box", RoundBoxShown, "N"},
      {"the high score", HighScoreShown, "N"},
  };
  for (const auto& step : steps) {
    if (!call.WaitFor(step.what, step.shown)) return false;
    call.Keys(step.keys);
  }
  return static_cast<bool>(call.WaitFor("the goodbye", GoodbyeShown));
}

CallStart WithLog(const Install& install, const std::string& shellFirst = "") {
  CallStart start;
  start.shellFirst = shellFirst;
  start.options = {"--log=" + install.dir.File("door.log")};
  return start;
}

std::string LastLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') + 1);
}

// A bulletin whose directory is not there ends the call as a path not
// found, after the caller's record is saved, and both standard error and
// the log's end line name the bulletin's path.
TEST(RunErrors, AMissingBulletinDirectoryIsNamed) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  const std::string bulletin = install.dir.File("gone") + "/poker.ans";
  install.Write("Sysop.cfg", "2\r\n3\r\n" + bulletin + "\r\n" + install.MonoBulletin() +
                                 "\r\n9\r\n2\r\n");
  Call call(install, kWednesday, WithLog(install));
  EXPECT_FALSE(PlayAsFarAsTheDoorGoes(call));
  EXPECT_EQ(call.Exit(), 3);
  const std::string said =
      "run-time error 3 (path not found): write " + bulletin + ": No such file or directory";
  EXPECT_NE(call.Errors().find("pokerdoor: " + said + "\n"), std::string::npos) << call.Errors();
  const std::string end = LastLine(install.Read("door.log"));
  EXPECT_NE(end.find(kPlayer + ": end, " + said), std::string::npos) << end;
  EXPECT_EQ(install.Read("poker.dat"),
            kSentinel + RecordBytes({kPlayer, "01/07/26", 1000, 1, 0}));
}

// Each kind of file error the door can end with, on standard error with
// --stdio: the code, its meaning, the operation, the file and the reason.
TEST(RunErrors, FileErrorsAreSaidOnStandardError) {
  SKIP_WITHOUT_FAKETIME();
  struct Case {
    const char* name;
    std::string shellFirst;
    const char* directory;  // made in the door directory
    int code;
    std::string said;
  };
  const Case cases[] = {
      {"a data file that is a directory", "", "TopTen.dat", 5,
       "run-time error 5 (access denied): write TopTen.dat: Is a directory"},
      // 2 blocks of 512 bytes: enough for the records, not for a bulletin.
      {"a file size limit", "ulimit -f 2", nullptr, 101,
       "run-time error 101 (write error): write BULLETIN: File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install install;
    const std::string said =
        std::regex_replace(c.said, std::regex("BULLETIN"), install.AnsiBulletin());
    if (c.directory != nullptr) std::filesystem::create_directory(install.dir.File(c.directory));
    Call call(install, kWednesday, WithLog(install, c.shellFirst));
    EXPECT_FALSE(PlayAsFarAsTheDoorGoes(call));
    EXPECT_EQ(call.Exit(), c.code);
    EXPECT_NE(call.Errors().find("pokerdoor: " + said + "\n"), std::string::npos)
        << call.Errors();
    EXPECT_NE(install.Read("door.log").find(": end, " + said), std::string::npos)
        << install.Read("door.log");
  }
}

// A start-up error about a file says why the file could not be opened.
TEST(RunErrors, AStartUpErrorGivesTheReason) {
  Install install;
  const std::string device = install.dir.File("no-such-tty");
  harness::Options options;
  options.program = POKERDOOR_PATH;
  options.args = {"Poker.cfg", "--port=" + device};
  options.workdir = install.dir.Path();
  options.stdio = harness::Stdio::kLinePipes;
  harness::Process door(options);
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_NE(door.ErrorOutput().find("ERROR: Unable to open serial port '" + device +
                                    "'!\n\xE2\x96\xA0 open " + device +
                                    ": No such file or directory\n"),
            std::string::npos)
      << door.ErrorOutput();
}

// pokerutil's commands say a run-time error once, with its file.
TEST(RunErrors, PokerutilSaysWhichFileFailed) {
  Install install;
  install.Write("poker.dat", kSentinel + RecordBytes({kPlayer, "01/07/26", 1000, 1, 0}));
  const Outcome outcome =
      RunProgram("/bin/sh",
                 {"-c", "ulimit -f 0 && exec \"$0\" \"$@\"", POKERUTIL_PATH, "--remove-player",
                  kPlayer},
                 install.dir.Path());
  EXPECT_EQ(outcome.code, 101);
  EXPECT_EQ(outcome.err,
            "pokerutil: run-time error 101 (write error): write poker.dat: File too large\n");
  EXPECT_EQ(install.Read("poker.dat"), kSentinel + RecordBytes({kPlayer, "01/07/26", 1000, 1, 0}));
}

// However few descriptors the door may open, it ends with a code the
// manual lists and says which file it could not open and why; a file that
// is there is never reported missing, and no data file is left torn.
TEST(RunErrors, TooFewDescriptorsNameTheFile) {
  SKIP_WITHOUT_FAKETIME();
  // What standard error says of a file that could not be opened: the
  // door's own "read Poker.cfg: Too many open files", or the system's
  // loader naming a library.
  const std::regex named(
      R"((read|write|open|delete|set aside) [^ :]+: Too many open files|)"
      R"(error while loading shared libraries: [^ :]+: cannot open shared object file)");
  for (int limit = 3; limit <= 16; ++limit) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    Install install;
    Call call(install, kWednesday, WithLog(install, "ulimit -n " + std::to_string(limit)));
    const bool played = PlayAsFarAsTheDoorGoes(call);
    const std::optional<int> code = call.Exit();
    ASSERT_TRUE(code.has_value());
    const std::string errors = call.Errors();
    EXPECT_EQ(errors.find("not found"), std::string::npos) << errors;
    if (played) {
      EXPECT_EQ(*code, 0) << errors;
    } else {
      // 0 for a start-up error, 4 for too many open files, 127 when the
      // system could not start the program at all.
      EXPECT_TRUE(*code == 0 || *code == 4 || *code == 127) << *code << "\n" << errors;
      EXPECT_TRUE(std::regex_search(errors, named)) << errors;
      if (*code == 4) {
        EXPECT_TRUE(std::regex_search(LastLine(install.Read("door.log")), named))
            << install.Read("door.log");
      }
    }
    if (install.Has("poker.dat")) {
      EXPECT_EQ(install.Read("poker.dat").size() % 43, 0u);
    }
    if (limit == 16) {
      EXPECT_TRUE(played) << errors;
    }
  }
}

}  // namespace
