// Whole-file replaces on what a sysop may point a file name at: devices,
// pipes, sockets and links stay what they are, a replaced file keeps its
// mode and owner, and no temporary file outlives its writer.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/files.h"
#include "records/store.h"
#include "support/data_dir.h"

namespace {

namespace fs = std::filesystem;

class ReplaceFile : public DataDirTest {
 protected:
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static mode_t ModeOf(const std::string& name) {
    struct stat info{};
    EXPECT_EQ(stat(name.c_str(), &info), 0) << name;
    return info.st_mode;
  }
};

// A bulletin linked to a device is written to the device: /dev/null takes
// it, /dev/full refuses it with a write error, and both stay devices (the
// link in this directory keeps them out of harm's way on the code of old).
TEST_F(ReplaceFile, ADeviceIsWrittenToNeverReplaced) {
  fs::create_symlink("/dev/null", "off.ans");
  fs::create_symlink("/dev/full", "full.ans");
  EXPECT_EQ(platform::ReplaceFile("off.ans", "bulletin"), platform::kDosOk);
  EXPECT_EQ(platform::ReplaceFile("full.ans", "bulletin"), platform::kDosWriteError);
  EXPECT_TRUE(fs::is_symlink("off.ans"));
  EXPECT_TRUE(fs::is_symlink("full.ans"));
  EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
  EXPECT_TRUE(S_ISCHR(ModeOf("/dev/full")));
  EXPECT_EQ(Names(), (std::vector<std::string>{"full.ans", "off.ans"}));
}

TEST_F(ReplaceFile, APipeGetsTheContentsWhenReadAndNothingWithoutAReader) {
  ASSERT_EQ(mkfifo("pipe.ans", 0644), 0);
  // Nobody reads: no wait, no error, and the pipe stays a pipe.
  EXPECT_EQ(platform::ReplaceFile("pipe.ans", "nobody reads this"), platform::kDosOk);
  EXPECT_TRUE(S_ISFIFO(ModeOf("pipe.ans")));

  const int reader = open("pipe.ans", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(platform::ReplaceFile("pipe.ans", "the bulletin"), platform::kDosOk);
  char buffer[64] = {};
  EXPECT_EQ(read(reader, buffer, sizeof buffer), 12);
  EXPECT_STREQ(buffer, "the bulletin");
  close(reader);
  EXPECT_TRUE(S_ISFIFO(ModeOf("pipe.ans")));
  EXPECT_EQ(Names(), std::vector<std::string>{"pipe.ans"});

  // A pipe among the door's descriptors, as /dev/stdout can be: /proc's
  // link to it names no file, and the pipe gets the contents.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fs::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), "out.ans");
  EXPECT_EQ(platform::ReplaceFile("out.ans", "to the pipe"), platform::kDosOk);
  char piped[64] = {};
  EXPECT_EQ(read(ends[0], piped, sizeof piped), 11);
  EXPECT_STREQ(piped, "to the pipe");
  close(ends[0]);
  close(ends[1]);
  EXPECT_TRUE(fs::is_symlink("out.ans"));
}

TEST_F(ReplaceFile, ASocketGetsTheContentsWhenListenedToAndNothingOtherwise) {
  const std::string path = (fs::current_path() / "bbs.sock").string();
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  std::string received;
  std::thread server([&] {
    const int peer = accept(listener, nullptr, nullptr);
    char buffer[256];
    for (ssize_t n; (n = read(peer, buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<size_t>(n));
    close(peer);
  });
  EXPECT_EQ(platform::ReplaceFile("bbs.sock", "top ten"), platform::kDosOk);
  server.join();
  EXPECT_EQ(received, "top ten");
  close(listener);
  // Nobody listens any more.
  EXPECT_EQ(platform::ReplaceFile("bbs.sock", "top ten"), platform::kDosOk);
  EXPECT_TRUE(S_ISSOCK(ModeOf("bbs.sock")));
}

// A link into the BBS's display directory stays a link, to the new
// contents; a dangling one makes the file it names.
TEST_F(ReplaceFile, ALinkKeepsPointingAtTheNewContents) {
  fs::create_directory("display");
  Write("display/poker.ans", "last week");
  fs::create_symlink("display/poker.ans", "poker.ans");
  fs::create_symlink("display/poker.asc", "poker.asc");
  EXPECT_EQ(platform::ReplaceFile("poker.ans", "this week"), platform::kDosOk);
  EXPECT_EQ(platform::ReplaceFile("poker.asc", "plain"), platform::kDosOk);
  EXPECT_TRUE(fs::is_symlink("poker.ans"));
  EXPECT_TRUE(fs::is_symlink("poker.asc"));
  EXPECT_EQ(Read("display/poker.ans"), "this week");
  EXPECT_EQ(Read("display/poker.asc"), "plain");
  // The week's start deletes through the link: the next write makes the
  // file anew there.
  store::DeleteBulletin("poker.ans");
  EXPECT_TRUE(fs::is_symlink("poker.ans"));
  EXPECT_FALSE(fs::exists("display/poker.ans"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"display", "poker.ans", "poker.asc"}));
  EXPECT_EQ(platform::ReplaceFile("poker.ans", "next week"), platform::kDosOk);
  EXPECT_EQ(Read("display/poker.ans"), "next week");
  // A plain delete takes the link itself (the one-shot UTILITY.GO).
  EXPECT_EQ(platform::DeleteFile("poker.asc"), platform::kDosOk);
  EXPECT_FALSE(fs::is_symlink("poker.asc"));
  EXPECT_EQ(Read("display/poker.asc"), "plain");
}

TEST_F(ReplaceFile, KeepsTheModeAndOwnerAndANewFileHasTheUmasks) {
  Write("TopTen.dat", "old");
  ASSERT_EQ(chmod("TopTen.dat", 0604), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown("TopTen.dat", 1234, 5678), 0);
  }
  EXPECT_EQ(platform::ReplaceFile("TopTen.dat", "new"), platform::kDosOk);
  struct stat info{};
  ASSERT_EQ(stat("TopTen.dat", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  if (root) {
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
  }
  EXPECT_EQ(Read("TopTen.dat"), "new");

  for (mode_t mask : {mode_t{022}, mode_t{027}, mode_t{0}}) {
    const mode_t old = umask(mask);
    fs::remove("Hscore.dat");
    EXPECT_EQ(platform::ReplaceFile("Hscore.dat", "x"), platform::kDosOk);
    umask(old);
    EXPECT_EQ(ModeOf("Hscore.dat") & 07777, 0666 & ~mask) << mask;
  }
}

// A temporary file whose writer was killed goes with the next replace; one
// that a writer still holds stays, and so does every file another program
// made, however much its name looks like one.
TEST_F(ReplaceFile, RemovesTemporaryFilesOfDeadWritersOnly) {
  Write(".talvo-TopTen.dat.tmpAbC123", "killed half-way");
  Write(".talvo-Hscore.dat.tmpXyZ789", "killed too");
  Write(".talvo-TopTen.dat.tmpLive00", "in flight");
  Write(".notes.tmp", "not ours");
  Write(".notes.txt.tmpAbC123", "an editor's");
  Write(".TopTen.dat.tmpXyZ789", "not ours either");
  fs::create_symlink("/nowhere", ".talvo-link.tmpAbC123");
  const int live = open(".talvo-TopTen.dat.tmpLive00", O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  const std::vector<std::string> foreign = {".TopTen.dat.tmpXyZ789", ".notes.tmp",
                                            ".notes.txt.tmpAbC123", ".talvo-link.tmpAbC123"};
  auto with = [&](std::vector<std::string> names) {
    names.insert(names.end(), foreign.begin(), foreign.end());
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(platform::ReplaceFile("TopTen.dat", "list"), platform::kDosOk);
  EXPECT_EQ(Names(),
            with({".talvo-Hscore.dat.tmpXyZ789", ".talvo-TopTen.dat.tmpLive00", "TopTen.dat"}));
  // The whole directory's, as the door's lock holder clears them.
  platform::RemoveStaleTemporaryFiles(".");
  EXPECT_EQ(Names(), with({".talvo-TopTen.dat.tmpLive00", "TopTen.dat"}));
  close(live);
  platform::RemoveStaleTemporaryFiles(".");
  EXPECT_EQ(Names(), with({"TopTen.dat"}));
  EXPECT_EQ(Read(".notes.txt.tmpAbC123"), "an editor's");
}

// A link in a directory everybody may write to is followed only when the
// door's user, the directory's owner or root made it, whatever the kernel's
// fs.protected_symlinks says, a directory's link on the way as much as the
// file's; elsewhere every link is followed. A refused link is neither
// written through, nor deleted through, nor set aside, and standard error
// names it.
TEST_F(ReplaceFile, ALinkAnotherUserPlantedIsNeverFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "a link owned by another user is made with lchown, as root";
  static std::vector<std::string> warnings;
  warnings.clear();
  platform::SetWarnSink([](const std::string& text) { warnings.push_back(text); });
  constexpr uid_t kOther = 4242, kThird = 4343;
  struct Case {
    const char* what;
    mode_t mode;
    uid_t dirOwner, linkOwner;
    bool followed;
  };
  const Case cases[] = {
      {"sticky, everybody's, another user's link", 01777, 0, kOther, false},
      {"not sticky, everybody's, another user's link", 0777, 0, kOther, false},
      {"everybody's, the directory owner's link", 01777, kOther, kOther, true},
      {"everybody's, the door user's link", 01777, kThird, 0, true},
      {"the group's, another user's link", 0775, kThird, kOther, true},
      {"nobody else's, another user's link", 0755, kThird, kOther, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string here = "case" + std::to_string(++n);
    const std::string shared = here + "/shared";
    fs::create_directories(shared);
    Write(here + "/root.txt", "root's");
    fs::create_symlink("../root.txt", shared + "/bul.ans");
    ASSERT_EQ(lchown((shared + "/bul.ans").c_str(), c.linkOwner, 0), 0);
    // A link of the door's own that leads to the one in the shared directory,
    // and a directory's link there on the way to the file.
    fs::create_symlink("shared/bul.ans", here + "/via.ans");
    fs::create_symlink("..", shared + "/up");
    ASSERT_EQ(lchown((shared + "/up").c_str(), c.linkOwner, 0), 0);
    ASSERT_EQ(chown(shared.c_str(), c.dirOwner, 0), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.mode), 0);
    warnings.clear();
    if (c.followed) {
      EXPECT_EQ(platform::ReplaceFile(shared + "/bul.ans", "bulletin"), platform::kDosOk);
      EXPECT_EQ(Read(here + "/root.txt"), "bulletin");
      EXPECT_EQ(platform::ReplaceFile(shared + "/up/root.txt", "again"), platform::kDosOk);
      EXPECT_EQ(Read(here + "/root.txt"), "again");
      EXPECT_TRUE(warnings.empty());
      continue;
    }
    for (const std::string& path :
         {shared + "/bul.ans", here + "/via.ans", shared + "/up/root.txt"}) {
      EXPECT_EQ(platform::ReplaceFile(path, "bulletin"), platform::kDosAccessDenied) << path;
      EXPECT_EQ(platform::DeleteFileThroughLinks(path), platform::kDosAccessDenied) << path;
      EXPECT_EQ(platform::SetAsideFile(path, ".bad"), platform::kDosAccessDenied) << path;
    }
    EXPECT_EQ(Read(here + "/root.txt"), "root's");
    EXPECT_TRUE(fs::is_symlink(shared + "/bul.ans"));
    EXPECT_FALSE(fs::exists(shared + "/bul.ans.bad") || fs::exists(here + "/via.ans.bad"));
    ASSERT_EQ(warnings.size(), 9u);
    const std::string refused =
        " is a link that another user made in a directory everybody may write to; the door "
        "leaves it alone.";
    EXPECT_EQ(warnings[0], "Talvo Poker: " + shared + "/bul.ans" + refused);
    // Reached through the door's own link, the planted one is named.
    EXPECT_EQ(warnings[3], warnings[0]);
    EXPECT_EQ(warnings[6], "Talvo Poker: " + shared + "/up" + refused);
  }
  platform::SetWarnSink(nullptr);
}

// A damaged file behind a link is set aside beside the link, under the name
// the path gives, also when the file is on another file system; the link
// stays, and the next replace makes the file anew where it points.
TEST_F(ReplaceFile, AFileBehindALinkIsSetAsideBesideTheLink) {
  fs::create_directory("store");
  Write("store/TopTen.dat", "damaged");
  fs::create_symlink("store/TopTen.dat", "TopTen.dat");
  std::vector<std::pair<std::string, std::string>> links = {{"TopTen.dat", "store/TopTen.dat"}};
  std::string elsewhere = "/dev/shm/talvo.XXXXXX";
  struct stat here{}, shm{};
  const bool made = mkdtemp(elsewhere.data()) != nullptr;
  const bool otherFileSystem = made && stat(".", &here) == 0 &&
                               stat(elsewhere.c_str(), &shm) == 0 && here.st_dev != shm.st_dev;
  if (otherFileSystem) {
    Write(elsewhere + "/2.dat", "damaged too");
    ASSERT_EQ(chmod((elsewhere + "/2.dat").c_str(), 0640), 0);
    fs::create_symlink(elsewhere + "/2.dat", "2.dat");
    links.emplace_back("2.dat", elsewhere + "/2.dat");
  }
  for (const auto& [link, target] : links) {
    SCOPED_TRACE(link);
    const std::string before = Read(target);
    EXPECT_EQ(platform::SetAsideFile(link, ".bad"), platform::kDosOk);
    EXPECT_EQ(Read(link + ".bad"), before);
    EXPECT_FALSE(fs::is_symlink(link + ".bad"));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(platform::ReplaceFile(link, "anew"), platform::kDosOk);
    EXPECT_EQ(Read(target), "anew");
  }
  if (otherFileSystem) {
    EXPECT_EQ(ModeOf("2.dat.bad") & 07777, 0640u);
  }
  if (made) fs::remove_all(elsewhere);
}

TEST_F(ReplaceFile, WhatIsNoFileIsRefused) {
  fs::create_directory("TopTen.dat");
  EXPECT_EQ(platform::ReplaceFile("TopTen.dat", "x"), platform::kDosAccessDenied);
  EXPECT_EQ(platform::ReplaceFile("missing/TopTen.dat", "x"), platform::kDosPathNotFound);
  fs::create_symlink("loop", "loop");
  EXPECT_EQ(platform::ReplaceFile("loop", "x"), platform::kDosPathNotFound);
  EXPECT_EQ(Names(), (std::vector<std::string>{"TopTen.dat", "loop"}));
}

}  // namespace
