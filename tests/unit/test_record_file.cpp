#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "platform/files.h"
#include "records/player.h"
#include "support/data_dir.h"

namespace {

class RecordFileAppend : public DataDirTest {};

// A file-size limit met half-way through a record: the append fails with a
// write error and the file is as it was, torn tail and all; once there is
// room, the record starts on the record boundary.
TEST_F(RecordFileAppend, AFailedAppendIsRolledBackAndTheNextOneStartsOnABoundary) {
  PlayerRecord jane;
  jane.Name = "Jane Caller";
  const std::string before =
      SentinelPlayerRecord() + EncodePlayerRecord(jane) + std::string(10, '\x55');
  Write("poker.dat", before);

  PlayerRecord joe;
  joe.Name = "Joe Caller";
  joe.Cash = 1234;
  struct sigaction ignore{}, previous{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = before.size() + 20;  // room for half a record after the boundary
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  int failed;
  {
    platform::RecordFile file;
    ASSERT_EQ(platform::RecordFileOpen(file, "poker.dat", kPlayerRecordSize), platform::kDosOk);
    failed = platform::RecordFileAppend(file, EncodePlayerRecord(joe));
  }
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  ASSERT_EQ(sigaction(SIGXFSZ, &previous, nullptr), 0);
  EXPECT_EQ(failed, platform::kDosWriteError);
  EXPECT_EQ(Read("poker.dat"), before);

  platform::RecordFile file;
  ASSERT_EQ(platform::RecordFileOpen(file, "poker.dat", kPlayerRecordSize), platform::kDosOk);
  ASSERT_EQ(platform::RecordFileAppend(file, EncodePlayerRecord(joe)), platform::kDosOk);
  ASSERT_EQ(platform::RecordFileClose(file), platform::kDosOk);
  EXPECT_EQ(Read("poker.dat"),
            SentinelPlayerRecord() + EncodePlayerRecord(jane) + EncodePlayerRecord(joe));
}

}  // namespace
