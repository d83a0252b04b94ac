// Files that others put where the door writes: a link another user planted
// in a directory everybody may write to is never followed, a file that only
// looks like one of the door's temporary files is left alone, and a damaged
// file behind a link is set aside beside the link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/probe.h"
#include "tests/e2e/whole_call.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

const std::string kWednesday = "2026-01-07 12:00:00";
const std::string kMonday = "2026-01-12 12:00:00";
constexpr uid_t kOtherUser = 4242;

// The door, run as root, with both bulletins in a sticky directory that
// everybody may write to: the ANSI one through the sysop's own link, the
// plain one a link that another user made to a file of root's. The root
// file is neither written at the call's end nor deleted by Monday's reset;
// the sysop's link keeps working and standard error names the planted link.
TEST(ForeignFiles, ALinkAnotherUserPlantedIsNeverFollowed) {
  SKIP_WITHOUT_FAKETIME();
  if (geteuid() != 0)
    GTEST_SKIP() << "a link owned by another user is made with lchown, which needs root";
  Install install;
  fs::create_directories(install.dir.File("display"));
  fs::create_directories(install.dir.File("board"));
  ASSERT_EQ(chmod(install.dir.File("display").c_str(), 01777), 0);
  const std::string rootFile = install.dir.File("root.txt");
  install.Write("root.txt", "root's own\n");
  install.Write("board/poker.ans", "last week\r\n");
  const std::string own = install.dir.File("display/poker.ans");
  const std::string planted = install.dir.File("display/poker.asc");
  fs::create_symlink(install.dir.File("board/poker.ans"), own);
  fs::create_symlink(rootFile, planted);
  ASSERT_EQ(lchown(planted.c_str(), kOtherUser, kOtherUser), 0);
  install.Write("Sysop.cfg", "2\r\n3\r\n" + own + "\r\n" + planted + "\r\n9\r\n2\r\n");
  const std::string warning = "Talvo Poker: " + planted +
                              " is a link that another user made in a directory everybody may "
                              "write to; the door leaves it alone.";

  {
    Call call(install, kWednesday);
    ASSERT_TRUE(call.WaitFor("the welcome screen", WelcomeShown));
    call.Keys("\r");
    STEP(call, "yesterday's top hand", YesterdayShown, "\r");
    STEP(call, "the wager prompt", WagerPromptShown, "Q");
    STEP(call, "the round box", RoundBoxShown, "N");
    STEP(call, "the high score", HighScoreShown, "N");
    // The caller's record is saved before the bulletins; the refused one is
    // a run-time error, as any bulletin the door may not write.
    EXPECT_EQ(call.Exit(), 5);
    EXPECT_NE(call.Errors().find(warning), std::string::npos) << call.Errors();
  }
  EXPECT_EQ(install.Read("root.txt"), "root's own\n");
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_TRUE(fs::is_symlink(own));
  EXPECT_EQ(install.Read("board/poker.ans").rfind("@MOREOFF@\r\n", 0), 0u);
  EXPECT_EQ(harness::Printable(install.Read("poker.dat")),
            harness::Printable(kSentinel + RecordBytes({kPlayer, "01/07/26", 1000, 1, 0})));

  {
    Call call(install, kMonday);
    call.Door().WaitExit();
    EXPECT_NE(call.Errors().find(warning), std::string::npos) << call.Errors();
  }
  EXPECT_EQ(install.Read("root.txt"), "root's own\n");
  EXPECT_TRUE(fs::is_symlink(planted));
}

// The door's own directory everybody may write to, and poker.dat a link
// that another user made to a file of root's: the player file is written in
// place, and that open refuses the link as a replace does, so the root file
// is never written.
TEST(ForeignFiles, APlantedPlayerFileLinkIsNeverWrittenThrough) {
  SKIP_WITHOUT_FAKETIME();
  if (geteuid() != 0)
    GTEST_SKIP() << "a link owned by another user is made with lchown, which needs root";
  Install install;
  ASSERT_EQ(chmod(install.dir.Path().c_str(), 01777), 0);
  const std::string rootFile = install.dir.File("root.dat");
  const std::string records = kSentinel + RecordBytes({kPlayer, "01/06/26", 1000, 3, 0});
  install.Write("root.dat", records);
  const std::string planted = install.dir.File("poker.dat");
  fs::create_symlink(rootFile, planted);
  ASSERT_EQ(lchown(planted.c_str(), kOtherUser, kOtherUser), 0);

  Call call(install, kWednesday);
  EXPECT_EQ(call.Door().WaitExit(), 5);
  EXPECT_NE(call.Errors().find("Talvo Poker: poker.dat is a link that another user made"),
            std::string::npos)
      << call.Errors();
  EXPECT_EQ(install.Read("root.dat"), records);
  EXPECT_TRUE(fs::is_symlink(planted));
}

// Files of other programs whose names look like temporary files, in the
// door's directory and beside a bulletin, outlive a call; the door's own
// that a killed door left are removed.
TEST(ForeignFiles, AFileThatLooksTemporaryIsLeftAlone) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  fs::create_directories(install.dir.File("board"));
  install.Write("Sysop.cfg", "2\r\n3\r\n" + install.dir.File("board/bul.ans") + "\r\n" +
                                 install.dir.File("board/bul.asc") + "\r\n9\r\n2\r\n");
  const std::vector<std::string> foreign = {".notes.txt.tmpAbC123", "board/.bul.ans.tmpXyZ789",
                                            ".TopTen.dat.tmpQwE456"};
  for (const std::string& name : foreign) install.Write(name, "someone else's\n");
  install.Write(".talvo-TopTen.dat.tmpAbC123", "a killed door's");
  install.Write("board/.talvo-bul.ans.tmpXyZ789", "a killed door's");

  Call call(install, kWednesday);
  ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {}));
  for (const std::string& name : foreign) EXPECT_EQ(install.Read(name), "someone else's\n") << name;
  EXPECT_FALSE(install.Has(".talvo-TopTen.dat.tmpAbC123"));
  EXPECT_FALSE(install.Has("board/.talvo-bul.ans.tmpXyZ789"));
  EXPECT_EQ(install.Read("board/bul.ans").rfind("@MOREOFF@\r\n", 0), 0u);
}

// TopTen.dat a link into another directory, to a file that cannot be read:
// the damaged file is kept as TopTen.dat.bad beside the link, as standard
// error says, and the new list is made where the link points.
TEST(ForeignFiles, ADamagedFileBehindALinkIsSetAsideBesideTheLink) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  fs::create_directories(install.dir.File("keep"));
  install.Write("keep/TopTen.dat", " \r\nabc\r\n");
  fs::create_symlink("keep/TopTen.dat", install.dir.File("TopTen.dat"));

  Call call(install, kWednesday);
  ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {}));
  EXPECT_NE(call.Errors().find("TopTen.dat cannot be read; it is kept as TopTen.dat.bad"),
            std::string::npos)
      << call.Errors();
  EXPECT_EQ(install.Read("TopTen.dat.bad"), " \r\nabc\r\n");
  EXPECT_FALSE(install.Has("keep/TopTen.dat.bad"));
  EXPECT_TRUE(fs::is_symlink(install.dir.File("TopTen.dat")));
  EXPECT_EQ(install.Read("keep/TopTen.dat").rfind(kPlayer + "\r\n" + ScoreText(1000) + "\r\n", 0),
            0u);
}

}  // namespace
