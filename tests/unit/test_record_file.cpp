#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <sys/resource.h>

#include <filesystem>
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

class RecordFileJournal : public DataDirTest {};

// A journal cut short at any length (a write of it that failed, a kill) is
// discarded and leaves the file as it was; the whole journal finishes the
// record, and either way the journal goes.
TEST_F(RecordFileJournal, AWholeJournalIsReplayedAndAnyPartOfOneDiscarded) {
  PlayerRecord jane;
  jane.Name = "Jane Caller";
  const std::string before = SentinelPlayerRecord() + EncodePlayerRecord(jane);
  PlayerRecord richer = jane;
  richer.Cash = 98765;
  // A journal as a write leaves it, taken from a write that succeeded.
  Write("poker.dat", before);
  {
    platform::RecordFile file;
    ASSERT_EQ(platform::RecordFileOpen(file, "poker.dat", kPlayerRecordSize), platform::kDosOk);
    ASSERT_EQ(platform::RecordFileWrite(file, 1, EncodePlayerRecord(richer)), platform::kDosOk);
    ASSERT_EQ(platform::RecordFileClose(file), platform::kDosOk);
  }
  const std::string after = SentinelPlayerRecord() + EncodePlayerRecord(richer);
  ASSERT_EQ(Read("poker.dat"), after);
  EXPECT_FALSE(std::filesystem::exists("poker.dat.journal"));

  // The journal's bytes: what the write wrote before the record went in.
  std::string journal;
  {
    Write("poker.dat", before);
    platform::RecordFile file;
    ASSERT_EQ(platform::RecordFileOpen(file, "poker.dat", kPlayerRecordSize), platform::kDosOk);
    // A read-only file descriptor makes the write in place fail, twice, so
    // the journal stays.
    const int readOnly = open("poker.dat", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    ASSERT_EQ(dup2(readOnly, file.fd), file.fd);
    close(readOnly);
    EXPECT_NE(platform::RecordFileWrite(file, 1, EncodePlayerRecord(richer)), platform::kDosOk);
    journal = Read("poker.dat.journal");
  }
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(Read("poker.dat"), before);

  for (size_t length = 0; length <= journal.size(); ++length) {
    SCOPED_TRACE(length);
    Write("poker.dat", before);
    Write("poker.dat.journal", journal.substr(0, length));
    platform::JournalFound found = platform::JournalFound::kNone;
    ASSERT_EQ(platform::RecordFileRecover("poker.dat", found), platform::kDosOk);
    const bool whole = length == journal.size();
    EXPECT_EQ(found, whole ? platform::JournalFound::kReplayed : platform::JournalFound::kDiscarded);
    EXPECT_EQ(Read("poker.dat"), whole ? after : before);
    EXPECT_FALSE(std::filesystem::exists("poker.dat.journal"));
  }
  // A damaged byte anywhere: discarded.
  for (size_t at = 0; at < journal.size(); ++at) {
    std::string damaged = journal;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    Write("poker.dat", before);
    Write("poker.dat.journal", damaged);
    platform::JournalFound found = platform::JournalFound::kNone;
    ASSERT_EQ(platform::RecordFileRecover("poker.dat", found), platform::kDosOk);
    EXPECT_EQ(found, platform::JournalFound::kDiscarded) << at;
    EXPECT_EQ(Read("poker.dat"), before) << at;
  }
  // A record past the end of the file (replaced since) is not written.
  Write("poker.dat", SentinelPlayerRecord());
  Write("poker.dat.journal", journal);
  platform::JournalFound found = platform::JournalFound::kNone;
  ASSERT_EQ(platform::RecordFileRecover("poker.dat", found), platform::kDosOk);
  EXPECT_EQ(found, platform::JournalFound::kDiscarded);
  EXPECT_EQ(Read("poker.dat"), SentinelPlayerRecord());
}

class RecordFileScan : public DataDirTest {};

// The records of the scan's blocks, put together, are the file's whole
// records, each block starting at its first record's index; a partial last
// record is the tail, at every size around a block's end.
TEST_F(RecordFileScan, TheBlocksAreTheWholeRecordsInOrderAndThePartialOneIsTheTail) {
  const size_t perBlock = platform::kRecordBlockBytes / kPlayerRecordSize;
  std::string all;
  for (size_t i = 0; i < 2 * perBlock + 2; ++i)
    all += EncodePlayerRecord({"P" + std::to_string(i), "03/06/95", static_cast<Money>(i), 1, 0, 0});
  const size_t records[] = {0, 1, perBlock - 1, perBlock, perBlock + 1, 2 * perBlock + 2};
  for (const size_t count : records) {
    for (const size_t torn : {size_t{0}, size_t{1}, kPlayerRecordSize - 1}) {
      const std::string file = all.substr(0, count * kPlayerRecordSize) + std::string(torn, '\x7f');
      Write("poker.dat", file);
      platform::RecordFile opened;
      ASSERT_EQ(platform::RecordFileOpen(opened, "poker.dat", kPlayerRecordSize, false),
                platform::kDosOk);
      std::string seen, tail;
      ASSERT_EQ(platform::RecordFileScan(
                    opened,
                    [&](int64_t first, std::string& block) {
                      EXPECT_EQ(static_cast<size_t>(first) * kPlayerRecordSize, seen.size());
                      EXPECT_EQ(block.size() % kPlayerRecordSize, 0u);
                      EXPECT_FALSE(block.empty());
                      seen += block;
                      return static_cast<int>(platform::kDosOk);
                    },
                    tail),
                platform::kDosOk);
      EXPECT_EQ(seen, file.substr(0, count * kPlayerRecordSize)) << count << " + " << torn;
      EXPECT_EQ(tail, std::string(torn, '\x7f')) << count << " + " << torn;
    }
  }
}

// A visit's error stops the scan and is its result; a record read by index
// is found only when the file holds it whole.
TEST_F(RecordFileScan, AnErrorStopsTheScanAndARecordIsReadOnlyWhole) {
  const size_t perBlock = platform::kRecordBlockBytes / kPlayerRecordSize;
  std::string file;
  for (size_t i = 0; i < 3 * perBlock; ++i)
    file += EncodePlayerRecord({"P" + std::to_string(i), "03/06/95", 0, 1, 0, 0});
  file += "torn";
  Write("poker.dat", file);
  platform::RecordFile opened;
  ASSERT_EQ(platform::RecordFileOpen(opened, "poker.dat", kPlayerRecordSize), platform::kDosOk);
  int visits = 0;
  std::string tail;
  EXPECT_EQ(platform::RecordFileScan(
                opened,
                [&](int64_t, std::string&) {
                  ++visits;
                  return static_cast<int>(platform::kDosWriteError);
                },
                tail),
            platform::kDosWriteError);
  EXPECT_EQ(visits, 1);

  const int64_t last = static_cast<int64_t>(3 * perBlock) - 1;
  const std::pair<int64_t, bool> cases[] = {{0, true}, {last, true}, {last + 1, false}, {-1, false}};
  for (const auto& [index, whole] : cases) {
    std::string record;
    bool found = !whole;
    ASSERT_EQ(platform::RecordFileRead(opened, index, record, found), platform::kDosOk);
    EXPECT_EQ(found, whole) << index;
    if (whole) {
      EXPECT_EQ(record, file.substr(static_cast<size_t>(index) * kPlayerRecordSize, kPlayerRecordSize));
    }
  }
}

}  // namespace
