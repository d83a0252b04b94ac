#include "platform/unique_fd.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/line.h"

namespace {

bool IsOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

// A fresh descriptor to own: one end of a pipe, the other end closed.
int NewFd() {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  close(ends[1]);
  return ends[0];
}

TEST(UniqueFd, ClosesWhatItOwnsOnceAndOnlyThat) {
  const int a = NewFd();
  const int b = NewFd();
  ASSERT_TRUE(IsOpen(a) && IsOpen(b));
  {
    platform::UniqueFd first(a);
    platform::UniqueFd second(std::move(first));
    EXPECT_FALSE(first.Valid());
    EXPECT_EQ(second.Get(), a);
    EXPECT_TRUE(IsOpen(a));

    // Taking another descriptor closes the one held.
    platform::UniqueFd other(b);
    second = std::move(other);
    EXPECT_FALSE(IsOpen(a));
    EXPECT_EQ(second.Get(), b);
    EXPECT_FALSE(other);
  }
  EXPECT_FALSE(IsOpen(b));

  const int c = NewFd();
  {
    platform::UniqueFd owner(c);
    EXPECT_EQ(owner.Release(), c);
    EXPECT_EQ(owner.Get(), -1);
  }
  EXPECT_TRUE(IsOpen(c));
  platform::UniqueFd owner(c);
  owner.Reset();
  EXPECT_FALSE(IsOpen(c));
  owner.Reset();  // holding nothing: nothing to close
}

// The caller's line owns the device it opened and closes it when released.
TEST(UniqueFd, TheLineClosesItsDeviceWhenReleased) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string device = ptsname(master);

  ASSERT_EQ(platform::LineOpenDevice(device, 19200), platform::kDosOk);
  const int fd = platform::LineInputFd();
  EXPECT_TRUE(IsOpen(fd));
  platform::LineClose();
  EXPECT_FALSE(platform::LineIsOpen());
  EXPECT_FALSE(IsOpen(fd));

  EXPECT_EQ(platform::LineOpenDevice(device + "-missing", 19200), platform::kDosFileNotFound);
  EXPECT_FALSE(platform::LineIsOpen());
  close(master);
}

}  // namespace
