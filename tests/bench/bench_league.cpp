// The league with 100 member boards: a packet's size with a full top ten,
// one export (99 packets signed and handed to a BSO outbound, the standings
// written) and one import of 99 packets (each read, checked, its signature
// verified, kept and moved, then the standings written).
//
//   bench_league [benchmark options]
//
// Everything happens in a temporary door directory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "league/config.h"
#include "league/export.h"
#include "league/import.h"
#include "league/keys.h"
#include "league/packet.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBoards = 100;
const platform::DateTime kWednesday = {2026, 1, 7, 3, 12, 0, 0, 0};

struct Bench {
  std::string directory;
  std::vector<league::PublicKey> publicKeys;
  std::vector<league::SecretKey> secretKeys;
  league::Config config;
};

std::string BoardId(int k) {
  char id[8];
  std::snprintf(id, sizeof id, "b%03d", k);
  return id;
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A top ten of ten 20-character names with amounts of 16 digits: the
// largest packet a board sends.
league::Packet FullPacket(const std::string& from, const std::string& to, uint64_t sequence) {
  league::Packet packet;
  packet.league = "benchleague";
  packet.from = from;
  packet.to = to;
  packet.week = league::MondayOf(league::DayNumberOf(2026, 1, 7));
  packet.day = packet.week + 2;
  packet.sequence = sequence;
  for (int k = 0; k < 10; ++k)
    packet.top.push_back({"Player Number " + std::to_string(100000 + k),
                          999'999'999'999'999 - k});
  packet.high = {"Player Number 100000", "01-06-26", 999'999'999'999'999};
  packet.hand = {"Player Number 100000", 4000, {1, 14, 27, 40, 52}};
  return packet;
}

Bench& Setup() {
  static Bench bench = [] {
    Bench b;
    char pattern[] = "/tmp/talvo-bench-league-XXXXXX";
    b.directory = mkdtemp(pattern);
    platform::ChangeDirectory(b.directory);
    std::string config = "league benchleague\nboard b000\naddress 21:1/1000\n"
                         "outbound bso " + b.directory + "/outbound\n"
                         "inbound " + b.directory + "/inbound\n";
    for (int k = 0; k < kBoards; ++k) {
      league::PublicKey publicKey;
      league::SecretKey secretKey;
      league::MakeKeyPair(publicKey, secretKey);
      b.publicKeys.push_back(publicKey);
      b.secretKeys.push_back(secretKey);
      config += "member " + BoardId(k) + " 21:" + std::to_string(1 + k / 10) + "/" +
                std::to_string(1000 + k) + " " + league::Hex(publicKey.data(), publicKey.size()) +
                " Board Number " + std::to_string(k) + "\n";
    }
    Write("league.cfg", config);
    Write("league.key", league::SecretKeyFileText(b.secretKeys[0]));
    fs::permissions("league.key", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories("inbound");
    Write("Sysop.cfg", "3\r\n10\r\npokerbul.ans\r\npokerbul.asc\r\n9\r\n2\r\n");
    std::string error;
    if (!league::ParseConfig(config, b.config, error)) std::cerr << error << "\n";
    return b;
  }();
  return bench;
}

// The commands' own lines on standard output go nowhere while timed.
class QuietOutput {
 public:
  QuietOutput() {
    std::cout.flush();
    std::fflush(stdout);
    saved_ = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietOutput() {
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

void BM_PacketSize(benchmark::State& state) {
  Bench& bench = Setup();
  size_t size = 0;
  for (auto _ : state) {
    const std::string bytes = league::EncodePacket(FullPacket("b001", "b000", 1), bench.secretKeys[1]);
    size = bytes.size();
    benchmark::DoNotOptimize(size);
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PacketSize);

void BM_Export100Boards(benchmark::State& state) {
  Bench& bench = Setup();
  for (auto _ : state) {
    const QuietOutput quiet;
    benchmark::DoNotOptimize(league::ExportLeague(bench.config, kWednesday));
  }
}
BENCHMARK(BM_Export100Boards)->Unit(benchmark::kMillisecond);

void BM_Import100Boards(benchmark::State& state) {
  Bench& bench = Setup();
  uint64_t sequence = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++sequence;
    for (int k = 1; k < kBoards; ++k)
      Write("inbound/" + BoardId(k) + "-" + std::to_string(sequence) + ".tpl",
            league::EncodePacket(FullPacket(BoardId(k), "b000", sequence), bench.secretKeys[k]));
    state.ResumeTiming();
    const QuietOutput quiet;
    benchmark::DoNotOptimize(league::ImportLeague(bench.config, kWednesday));
  }
}
BENCHMARK(BM_Import100Boards)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Setup().directory);
  return 0;
}
