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
#include <vector>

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
// that a writer still holds stays.
TEST_F(ReplaceFile, RemovesTemporaryFilesOfDeadWritersOnly) {
  Write(".TopTen.dat.tmpAbC123", "killed half-way");
  Write(".Hscore.dat.tmpXyZ789", "killed too");
  Write(".TopTen.dat.tmpLive00", "in flight");
  Write(".notes.tmp", "not ours");
  const int live = open(".TopTen.dat.tmpLive00", O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  EXPECT_EQ(platform::ReplaceFile("TopTen.dat", "list"), platform::kDosOk);
  EXPECT_EQ(Names(), (std::vector<std::string>{".Hscore.dat.tmpXyZ789", ".TopTen.dat.tmpLive00",
                                               ".notes.tmp", "TopTen.dat"}));
  // The whole directory's, as the door's lock holder clears them.
  platform::RemoveStaleTemporaryFiles(".");
  EXPECT_EQ(Names(),
            (std::vector<std::string>{".TopTen.dat.tmpLive00", ".notes.tmp", "TopTen.dat"}));
  close(live);
  platform::RemoveStaleTemporaryFiles(".");
  EXPECT_EQ(Names(), (std::vector<std::string>{".notes.tmp", "TopTen.dat"}));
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
