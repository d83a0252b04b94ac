// The door with a damaged Sysop.cfg, and with bulletin paths that name the
// door's own files: the caller gets the game, the sysop a warning naming
// the line or the file, and no file of the door's is replaced.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/probe.h"
#include "tests/e2e/whole_call.h"

namespace {

namespace fs = std::filesystem;

const char kWednesday[] = "2026-01-07 12:00:00";

// The plays left that the call saved in poker.dat for its caller.
int PlaysLeftSaved(const e2e::Install& install) {
  const std::string bytes = install.Read("poker.dat");
  if (bytes.size() < 2 * 43) return -1000;
  const auto low = static_cast<uint8_t>(bytes[43 + 38]);
  const auto high = static_cast<uint8_t>(bytes[43 + 39]);
  return static_cast<int16_t>(low | (high << 8));
}

TEST(DoorSettings, ADamagedSysopCfgGivesTheDefaultsWithAWarningNamingTheLine) {
  SKIP_WITHOUT_FAKETIME();
  struct Case {
    const char* name;
    std::string contents;  // the bulletin lines are added where the case has "B"
    std::string hands;     // shown at the wager prompt
    std::vector<std::string> warned;
  };
  const std::string big(1 << 20, '9');
  const Case cases[] = {
      {"empty", "", "25", {"Sysop.cfg is empty"}},
      {"random bytes", std::string("\x8F\x01zq\r\n\xFF\xFE", 8), "25",
       {"Sysop.cfg line 1 (", "Sysop.cfg line 2 ("}},
      {"NaN", "NaN\r\nNaN\r\nB\r\n9\r\n2\r\n", "25",
       {"Sysop.cfg line 1 (\"NaN\")", "Sysop.cfg line 2 (\"NaN\")"}},
      {"negative counts", "-3\r\n-1\r\nB\r\n9\r\n-1\r\n", "25",
       {"Sysop.cfg line 1 (\"-3\")", "Sysop.cfg line 2 (\"-1\")", "Sysop.cfg line 6 (\"-1\")"}},
      {"beyond 16 bits", "65534\r\n40000\r\nB\r\n9\r\n2\r\n", "25",
       {"Sysop.cfg line 1 (\"65534\")", "Sysop.cfg line 2 (\"40000\")"}},
      {"a 1 MB line", big + "\r\n3\r\nB\r\n9\r\n2\r\n", "3",
       {"Sysop.cfg line 1 (\"99999999999999999999...\")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::Install install;
    std::string contents = c.contents;
    if (const size_t at = contents.find("B\r\n"); at != std::string::npos)
      contents.replace(at, 3, install.AnsiBulletin() + "\r\n" + install.MonoBulletin() + "\r\n");
    install.Write("Sysop.cfg", contents);
    e2e::Call call(install, kWednesday);
    ASSERT_TRUE(call.WaitFor("the welcome screen", e2e::WelcomeShown));
    call.Keys("\r");
    ASSERT_TRUE(call.WaitFor("yesterday's top hand", e2e::YesterdayShown));
    call.Keys("\r");
    // One play a day of the default: no rounds after this one.
    ASSERT_TRUE(call.WaitFor("the wager prompt", e2e::WagerPromptShown));
    {
      const harness::Screen s = call.Shown();
      EXPECT_EQ(s.Text(4, 14, 2), c.hands == "3" ? "3 " : c.hands) << s.Dump();
      EXPECT_TRUE(s.HasText(61, 14, "Rounds Left: 0")) << s.Dump();
    }
    call.Keys("Q");
    ASSERT_TRUE(call.WaitFor("the high score", e2e::HighScoreShown));
    call.Keys("N");
    ASSERT_TRUE(call.WaitFor("the goodbye", e2e::GoodbyeShown));
    EXPECT_EQ(call.Exit(), 0);
    EXPECT_EQ(PlaysLeftSaved(install), 0);
    const std::string errors = call.Errors();
    for (const std::string& warning : c.warned)
      EXPECT_NE(errors.find("Talvo Poker: " + warning), std::string::npos) << errors;
    EXPECT_LT(errors.size(), 2000u) << errors.substr(0, 2000);
  }
}

// A bulletin path that leads to one of the door's files, spelt in any case,
// through a link or a detour: the file keeps what it held, the sysop is
// told which file it is, and the caller plays as ever.
TEST(DoorSettings, ABulletinPathNamingADoorFileIsRefused) {
  SKIP_WITHOUT_FAKETIME();
  struct Case {
    std::string path;     // relative ones are taken in the door's directory
    std::string target;   // the door's file it names
    bool mono = false;    // the mono bulletin's line instead of the ANSI one's
  };
  const Case cases[] = {
      {"POKER.DAT", "poker.dat"},
      {"poker.dat", "poker.dat", true},
      {"Sysop.cfg", "Sysop.cfg"},
      {"SYSOP.CFG", "Sysop.cfg", true},
      {"Poker.cfg", "Poker.cfg"},
      {"topten.DAT", "TopTen.dat"},
      {"HSCORE.dat", "Hscore.dat"},
      {"Reset.dat", "reset.dat"},
      {"ptable.dat", "ptable.dat"},
      {"WPoker.dat", "wpoker.dat"},
      {"3.dat", "3.dat"},
      {"7.DAT", "7.dat"},
      {"door.sys", "DOOR.SYS"},
      {"@DIR@/Poker.DAT", "poker.dat"},
      {"sub/../ptable.dat", "ptable.dat"},
      {"link.ans", "Sysop.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    e2e::Install install;
    fs::create_directory(install.dir.File("sub"));
    fs::create_symlink("Sysop.cfg", install.dir.File("link.ans"));
    // Every top-hand file there beforehand.
    for (int day = 1; day <= 7; ++day)
      install.Write(std::to_string(day) + ".dat", "");
    std::string path = c.path;
    if (path.rfind("@DIR@", 0) == 0) path.replace(0, 5, install.dir.Path());
    const std::string settings =
        "1\r\n3\r\n" + (c.mono ? install.AnsiBulletin() : path) + "\r\n" +
        (c.mono ? path : install.MonoBulletin()) + "\r\n9\r\n2\r\n";
    install.Write("Sysop.cfg", settings);
    const std::vector<std::string> kept = {"Sysop.cfg", "Poker.cfg", "ptable.dat", "wpoker.dat",
                                           "DOOR.SYS"};
    std::vector<std::string> before;
    for (const std::string& name : kept) before.push_back(install.Read(name));
    e2e::Call call(install, kWednesday);
    e2e::PlayShortCall(call, {"", false});
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(install.Read(kept[i]), before[i]) << kept[i];
    // The data files hold no bulletin.
    for (const char* name : {"poker.dat", "TopTen.dat", "Hscore.dat", "reset.dat", "3.dat",
                                    "7.dat"})
      EXPECT_EQ(install.Read(name).find("TALVO Poker"), std::string::npos) << name;
    // The other bulletin is written as ever.
    EXPECT_NE(install.Read(c.mono ? "poker.ans" : "poker.asc").find("TALVO Poker"),
              std::string::npos);
    const std::string line = c.mono ? "line 4" : "line 3";
    EXPECT_NE(call.Errors().find("Talvo Poker: the " + std::string(c.mono ? "mono" : "ANSI") +
                                 " bulletin \"" + path + "\" (Sysop.cfg " + line +
                                 ") is the door's own "),
              std::string::npos)
        << call.Errors();
    EXPECT_NE(call.Errors().find(c.target), std::string::npos) << call.Errors();
  }
}

}  // namespace
