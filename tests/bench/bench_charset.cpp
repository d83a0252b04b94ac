// The UTF-8 caller's translation over a megabyte of the door's output (the
// game screen's sequences, box characters, suits and text), in batches of
// 1024 bytes as the serial driver sends them; beside it a plain copy of the
// same bytes, which is all a code page 437 caller's batch costs, and the
// shared encoder of glyphs alone.
#include <benchmark/benchmark.h>

#include <string>

#include "door/charset.h"
#include "platform/cp437.h"

namespace {

constexpr size_t kStreamSize = 1 << 20;
constexpr size_t kBatch = 1024;

std::string DoorOutput() {
  const std::string piece =
      "\x1b[2J\x1b[1;1H\x1b[0;1;33;44m\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\x1b[0m\r\n"
      "\x1b[1;37m\xB3 \x1b[31mK\x03 \x1b[37mQ\x06 J\x04 10\x05 9\x03 \xB3\x1b[0m\r\n"
      "Wager -> 250   Cash $1,250   Hands left 7\r\n"
      "\x1b[5;10H\x1b[1;32mFull house pays 9 to 1!\x1b[0m \xDB\xDB\xB0\xB1\xB2\r\n";
  std::string stream;
  while (stream.size() < kStreamSize) stream += piece;
  stream.resize(kStreamSize);
  return stream;
}

void BM_Utf8Translation(benchmark::State& state) {
  const std::string stream = DoorOutput();
  Utf8OutputState translation;
  std::string out;
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += kBatch) {
      out.clear();
      Cp437ToUtf8Stream(translation, std::string_view(stream).substr(at, kBatch), out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_Utf8Translation);

// The shared encoder alone (every byte a glyph, no sequences), as pokerutil's
// listings and the log use it.
void BM_Utf8Glyphs(benchmark::State& state) {
  const std::string stream = DoorOutput();
  std::string out;
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += kBatch) {
      out.clear();
      platform::AppendUtf8FromCp437(std::string_view(stream).substr(at, kBatch), out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_Utf8Glyphs);

void BM_Cp437Copy(benchmark::State& state) {
  const std::string stream = DoorOutput();
  std::string out;
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += kBatch) {
      out.assign(stream, at, kBatch);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_Cp437Copy);

}  // namespace

BENCHMARK_MAIN();
