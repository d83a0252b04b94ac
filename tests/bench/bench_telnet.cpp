// The caller's input decoders (telnet, then the Enter key's line ends) over
// a megabyte of what a telnet caller sends, in reads of 1024 bytes as the
// serial driver takes them; and the encoder over the door's output. Each
// reports nanoseconds per byte beside its speed, to set against the local
// ANSI interpreter's (scripts/bench_ansi.sh).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "door/line_ends.h"
#include "door/telnet.h"

namespace {

constexpr size_t kStreamSize = 1 << 20;
constexpr size_t kReadSize = 1024;

// A stream made of one piece repeated.
std::string Repeat(const std::string& piece) {
  std::string stream;
  while (stream.size() < kStreamSize) stream += piece;
  stream.resize(kStreamSize);
  return stream;
}

// Pasted or uploaded text with no telnet in it at all.
std::string PlainText() { return Repeat("The quick brown fox jumps over the lazy dog 0123456789. "); }

// Lines of 60 characters ended with CR NUL, now and then an FFh sent as
// IAC IAC, and a window-size report and an option reply every 4 KiB.
std::string TelnetLines() {
  std::string piece;
  const std::string line(60, 'k');
  while (piece.size() < 4096) {
    piece += line + std::string("\r\0", 2);
    if (piece.size() % 7 == 0) piece += "\xff\xff";
  }
  piece += std::string("\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0\xff\xfb\x18", 12);
  return Repeat(piece);
}

void Decode(benchmark::State& state, const std::string& stream) {
  std::vector<uint8_t> buffer(kReadSize);
  TelnetDecoder telnet;
  LineEndFilter lineEnds;
  size_t kept = 0;
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += kReadSize) {
      const size_t n = std::min(kReadSize, stream.size() - at);
      std::copy_n(stream.data() + at, n, buffer.data());
      size_t left = TelnetDecode(telnet, buffer.data(), n);
      if (state.range(0) != 0) left = FilterLineEnds(lineEnds, buffer.data(), left);
      kept += left;
    }
    benchmark::DoNotOptimize(kept);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.counters["ns/byte"] = benchmark::Counter(
      static_cast<double>(state.iterations() * stream.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The copy into the read buffer alone, as the driver's read does it: the
// cost the decoders add is measured above this.
void CopyOnly(benchmark::State& state) {
  const std::string stream = TelnetLines();
  std::vector<uint8_t> buffer(kReadSize);
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += kReadSize) {
      std::copy_n(stream.data() + at, std::min(kReadSize, stream.size() - at), buffer.data());
      benchmark::DoNotOptimize(buffer.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.counters["ns/byte"] = benchmark::Counter(
      static_cast<double>(state.iterations() * stream.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void DecodePlain(benchmark::State& state) { Decode(state, PlainText()); }
void DecodeTelnetLines(benchmark::State& state) { Decode(state, TelnetLines()); }

// The door's output: ANSI screens with an FFh now and then.
void Encode(benchmark::State& state) {
  std::string piece = "\x1b[0;1;33;40mWelcome to Talvo Poker!\x1b[0;37;40m \xdb\xdb\xb0\xb1\xb2 ";
  piece += std::string(200, 'x') + "\xff\r\n";
  const std::string stream = Repeat(piece);
  std::string out;
  out.reserve(stream.size() * 2);
  for (auto _ : state) {
    out.clear();
    for (size_t at = 0; at < stream.size(); at += 4096)
      TelnetEncode(std::string_view(stream).substr(at, 4096), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.counters["ns/byte"] = benchmark::Counter(
      static_cast<double>(state.iterations() * stream.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// Argument 0: telnet only; 1: telnet and the line-end filter.
BENCHMARK(DecodePlain)->Arg(0)->Arg(1);
BENCHMARK(DecodeTelnetLines)->Arg(0)->Arg(1);
BENCHMARK(CopyOnly);
BENCHMARK(Encode);
BENCHMARK_MAIN();
