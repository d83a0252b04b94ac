// Sign-on, the end of a call and the weekly reset over a large poker.dat:
// sign-on reads the file once, a block at a time; the end of a call goes to
// the record sign-on found (or, when it has moved, looks again); the reset
// writes the new file while it reads the old.
//
//   bench_player_file [--records=N] [benchmark options]
//
// The file (1,000,000 records unless --records says otherwise) is generated
// in a temporary directory, with the caller's record near its end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/caller_info.h"
#include "door/keyboard.h"
#include "game/game_state.h"
#include "game/call_end.h"
#include "game/sign_on.h"
#include "platform/files.h"
#include "records/player.h"
#include "records/settings.h"
#include "records/store.h"
#include "records/store_keys.h"
#include "records/weekly_reset.h"
#include "support/fake_com.h"

namespace {

namespace fs = std::filesystem;

const char* const kCaller = "Jane Caller";
int64_t recordCount = 1000000;

// 6 March 1995, a Monday whose reset has been done; the bench signs on the
// Wednesday after it.
const platform::DateTime kWednesday = {1995, 3, 8, 3, 12, 0, 0, 0};

void WritePlayerFile(int64_t count) {
  std::string contents = SentinelPlayerRecord();
  contents.reserve(static_cast<size_t>(count) * kPlayerRecordSize);
  const int64_t callerAt = count - 10;
  PlayerRecord record{"", "03/07/95", 1000, 2, 0, 1};
  for (int64_t i = 1; i < count; ++i) {
    record.Name = i == callerAt ? kCaller : "Player " + std::to_string(i);
    contents += EncodePlayerRecord(record);
  }
  std::ofstream("poker.dat", std::ios::binary) << contents;
  std::ofstream("reset.dat", std::ios::binary) << "03/06/95";
  // On the disk before anything is timed: the writing back of a new file
  // would slow the syncs of the first benchmarks.
  const int fd = open("poker.dat", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// A returning caller, as sign-on leaves one.
void SignedOnState() {
  CallerInfo.UserName = kCaller;
  SignOnState = SignOnStateRecord{};
  SignOnState.Today = "03/08/95";
  SignOnState.PreviousPlayDate = "03/07/95";
  SignOnState.PlayerName = kCaller;
  // reset.dat as sign-on read it: the week has not changed since.
  SignOnState.ResetMarker = "03/06/95";
  // Where sign-on found the caller.
  SignOnState.RecordIndexes = {recordCount - 10};
  GameState.Cash = 2500;
}

// Sign-on's one pass: the caller's records found, every record's cash
// checked.
void BM_SignOnScanAndDecode(benchmark::State& state) {
  const std::string key = kCaller;
  for (auto _ : state) {
    const store::CallerRecords found = store::FindCallerRecords(key);
    benchmark::DoNotOptimize(found.records.data());
  }
  state.counters["records"] = static_cast<double>(recordCount);
}
BENCHMARK(BM_SignOnScanAndDecode)->Unit(benchmark::kMillisecond);

// The same bytes read through the same buffer and nothing done with them:
// the floor of the pass above.
void BM_PlayerFileReadOnly(benchmark::State& state) {
  for (auto _ : state) {
    platform::RecordFile file;
    platform::RecordFileOpen(file, "poker.dat", kPlayerRecordSize, false);
    std::string tail;
    size_t bytes = 0;
    platform::RecordFileScan(
        file,
        [&](int64_t, std::string& block) {
          bytes += block.size();
          return static_cast<int>(platform::kDosOk);
        },
        tail);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_PlayerFileReadOnly)->Unit(benchmark::kMillisecond);

// The whole sign-on, welcome screen included, the caller pressing Enter.
void BM_SignOn(benchmark::State& state) {
  CallerInfo.BaudRate = 19200;
  CallerInfo.UserName = kCaller;
  TakeStartTime();
  for (auto _ : state) {
    SignOnState = SignOnStateRecord{};
    FakeComReset();
    FakeComReceive("\rn");
    SignOnAt(kWednesday);
  }
}
BENCHMARK(BM_SignOn)->Unit(benchmark::kMillisecond);

// Sign-on of a caller whose BBS gives a user key (BBSDEV.DRP): keys.dat
// holds a key for every record, the caller's near its end.
void BM_SignOnByKey(benchmark::State& state) {
  std::string keys;
  for (int64_t i = 1; i < recordCount; ++i)
    keys += "550e8400-e29b-41d4-a716-" + std::to_string(100000000000 + i) + "\t" +
            (i == recordCount - 10 ? std::string(kCaller) : "Player " + std::to_string(i)) + "\r\n";
  std::ofstream("keys.dat", std::ios::binary) << keys;
  const std::string key = "550e8400-e29b-41d4-a716-" + std::to_string(100000000000 + recordCount - 10);
  for (auto _ : state) benchmark::DoNotOptimize(store::SignOnByKey(key, kCaller).Name);
  std::remove("keys.dat");
}
BENCHMARK(BM_SignOnByKey)->Unit(benchmark::kMillisecond);

void BM_SaveAtClose(benchmark::State& state) {
  for (auto _ : state) {
    SignedOnState();
    GameState.RoundsToday = 2;
    SaveAtClose();
  }
}
BENCHMARK(BM_SaveAtClose)->Unit(benchmark::kMillisecond);

// The caller's record no longer where sign-on found it (the sysop removed
// a player meanwhile): the file is searched once more.
void BM_SavePlayerRecordMoved(benchmark::State& state) {
  for (auto _ : state) {
    SignedOnState();
    SignOnState.RecordIndexes = {1};
    GameState.RoundsToday = 2;
    SaveAtClose();
  }
}
BENCHMARK(BM_SavePlayerRecordMoved)->Unit(benchmark::kMillisecond);

// Everything the end of a call writes: the record, the top ten, the high
// score (the bulletins are not set up here).
void BM_CallEnd(benchmark::State& state) {
  for (auto _ : state) {
    SignedOnState();
    GameState.RoundsToday = 2;
    benchmark::DoNotOptimize(SaveTheCall(1));
  }
}
BENCHMARK(BM_CallEnd)->Unit(benchmark::kMillisecond);

// Every record rewritten in memory; the whole-file replace of a reset is
// the same bytes written and synced once.
void BM_WeeklyResetOfAllRecords(benchmark::State& state) {
  const std::string contents = store::ReadPlayerFile();
  for (auto _ : state) {
    std::string after = ResetPlayerRecords(contents, "03-08-95", 3);
    benchmark::DoNotOptimize(after.data());
  }
}
BENCHMARK(BM_WeeklyResetOfAllRecords)->Unit(benchmark::kMillisecond);

// The reset of the file itself: read, reset and written to the new file a
// block at a time, synced and renamed over the old.
void BM_WeeklyResetOfTheFile(benchmark::State& state) {
  for (auto _ : state) store::ResetPlayers("03-08-95", 3);
}
BENCHMARK(BM_WeeklyResetOfTheFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--records=", 10) == 0)
      recordCount = std::max<int64_t>(11, std::atoll(argv[i] + 10));
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());

  std::string pattern = (fs::temp_directory_path() / "bench_player.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path previous = fs::current_path();
  fs::current_path(pattern);
  WritePlayerFile(recordCount);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::current_path(previous);
  fs::remove_all(pattern);
  return 0;
}
