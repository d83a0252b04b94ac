// The directory lock's line of waiters, in a directory of its own: the
// waits themselves are the node tests' (tests/e2e/test_nodes.cpp).
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class LockLine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "talvo-lock.XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Line() const { return (dir_ / "queue.lock").string(); }
  long LineSize() const {
    struct stat info {};
    return stat(Line().c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
  }
  std::filesystem::path dir_;
};

TEST_F(LockLine, NoWaitMakesNoLineAndAWaitMakesIt) {
  platform::DirectoryLock lock;
  std::string reason;
  ASSERT_EQ(lock.Acquire(dir_.string(), 100, reason), platform::LockResult::kHeld);
  lock.Release();
  EXPECT_EQ(LineSize(), -1) << "a free lock made the line's file";

  // Another holder: the wait that runs out joined the line and left it.
  const int held = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(lock.Acquire(dir_.string(), 50, reason), platform::LockResult::kBusy);
  close(held);
  EXPECT_EQ(LineSize(), 1);
  // Once there is a line, every taking of the lock goes through it.
  ASSERT_EQ(lock.Acquire(dir_.string(), 100, reason), platform::LockResult::kHeld);
  lock.Release();
  EXPECT_EQ(LineSize(), 2);
}

TEST_F(LockLine, ALongLineIsBegunAgainWhenNobodyIsBehind) {
  std::ofstream(Line(), std::ios::binary) << std::string(64 * 1024 - 1, '\0');
  platform::DirectoryLock lock;
  std::string reason;
  ASSERT_EQ(lock.Acquire(dir_.string(), 100, reason), platform::LockResult::kHeld);
  EXPECT_EQ(LineSize(), 64 * 1024);
  lock.Release();
  EXPECT_EQ(LineSize(), 0);
}

TEST_F(LockLine, ALinkNamedAsTheLineIsNotFollowed) {
  const std::string elsewhere = (dir_ / "elsewhere").string();
  std::ofstream(elsewhere) << "";
  ASSERT_EQ(symlink(elsewhere.c_str(), Line().c_str()), 0);
  platform::DirectoryLock lock;
  std::string reason;
  ASSERT_EQ(lock.Acquire(dir_.string(), 100, reason), platform::LockResult::kHeld);
  lock.Release();
  EXPECT_EQ(std::filesystem::file_size(elsewhere), 0u);
}

}  // namespace
