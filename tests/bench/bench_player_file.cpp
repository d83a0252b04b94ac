// Sign-on and saving the caller over a large poker.dat: the file is searched
// from the first record to the last each time, so these follow its size.
//
//   bench_player_file [--records=N] [benchmark options]
//
// The file (1,000,000 records unless --records says otherwise) is generated
// in a temporary directory, with the caller's record near its end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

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
  GameState.Cash = 2500;
}

void BM_SignOnScanAndDecode(benchmark::State& state) {
  const std::string key = kCaller;
  PlayerRecord record;
  for (auto _ : state) {
    const std::string contents = store::ReadPlayerFile();
    int found = 0;
    for (int64_t i = FindPlayerRecord(contents, 0, key); i >= 0;
         i = FindPlayerRecord(contents, i + 1, key)) {
      DecodePlayerRecordAt(contents.data() + i * static_cast<int64_t>(kPlayerRecordSize), record);
      ++found;
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["records"] = static_cast<double>(recordCount);
}
BENCHMARK(BM_SignOnScanAndDecode)->Unit(benchmark::kMillisecond);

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

void BM_SavePlayer(benchmark::State& state) {
  for (auto _ : state) {
    SignedOnState();
    GameState.RoundsToday = 2;
    SavePlayer();
  }
}
BENCHMARK(BM_SavePlayer)->Unit(benchmark::kMillisecond);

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
