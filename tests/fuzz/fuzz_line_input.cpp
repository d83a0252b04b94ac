// The caller's input through the door's line on standard input, as a BBS
// hands it over with --stdio: the fuzzer's input goes into a pipe that is
// the door's standard input, and the serial driver reads it back. The first
// byte gives how many bytes are taken between the pieces the rest is
// written in, so that the ring of received bytes fills, overflows and
// drains at every point. XON and XOFF are flow control and never reach the
// door; every other byte arrives once, in order, with the caller's Enter
// made one CR (the line-end filter, whose state runs on from one input to
// the next as the driver's does). With the first byte's top bit the line
// takes a UTF-8 caller: each character comes out as its code page 437 byte,
// what has none is dropped, and a character may be split across inputs.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/charset.h"
#include "door/line_ends.h"
#include "door/serial.h"
#include "tests/fuzz/fuzz_check.h"

using fuzz::Check;

namespace {

constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;

int lineWriteEnd = -1;
// What the driver's line-end filter has seen of the inputs so far.
LineEndFilter expectedLineEnds;
// What the driver's UTF-8 reader has seen of the UTF-8 inputs so far.
Utf8InputState expectedUtf8;

// Once: a pipe in place of standard input, the driver's line opened on it.
// Standard output, where the driver would send, goes nowhere.
void OpenLine() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::abort();
  if (dup2(pipeFds[0], STDIN_FILENO) < 0) std::abort();
  close(pipeFds[0]);
  lineWriteEnd = pipeFds[1];
  const int nowhere = open("/dev/null", O_WRONLY);
  if (nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0) std::abort();
  close(nowhere);
  ComUseStdio();
  ComOpen(1);
  Check(ComIsOpen() && ComCarrier(), "the line on standard input did not open");
}

void WriteAll(const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(lineWriteEnd, bytes, size);
    Check(n > 0, "the pipe took no bytes");
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

// Takes up to count received bytes (all of them for SIZE_MAX).
void Take(std::string& got, size_t count) {
  for (size_t i = 0; i < count && ComCharReady(); ++i) {
    const uint16_t c = ComReadChar();
    Check(c <= 0xFF, "a byte was ready but none came");
    got.push_back(static_cast<char>(c));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (lineWriteEnd < 0) OpenLine();
  if (size == 0) return 0;
  const size_t takeBetween = data[0] % 4 == 0 ? 0 : size_t{1} << (data[0] % 13);
  const bool utf8 = (data[0] & 0x80) != 0;
  ComUseCharset(utf8 ? LineCharset::kUtf8 : LineCharset::kCp437);
  ++data;
  --size;
  std::string filtered(reinterpret_cast<const char*>(data), size);
  filtered.resize(FilterLineEnds(expectedLineEnds, reinterpret_cast<uint8_t*>(filtered.data()),
                                 filtered.size()));
  std::string expected;
  for (char c : filtered) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if (byte == kXon || byte == kXoff) continue;
    if (!utf8) {
      expected.push_back(c);
    } else if (const int cp437 = Utf8ToCp437Byte(expectedUtf8, byte); cp437 >= 0) {
      expected.push_back(static_cast<char>(cp437));
    }
  }

  std::string got;
  // Pieces of 1, 2, 4 .. 2048 bytes in turn, with some bytes taken after each.
  size_t piece = 1;
  for (size_t at = 0; at < size; at += piece, piece = piece >= 2048 ? 1 : piece * 2) {
    const size_t n = size - at < piece ? size - at : piece;
    WriteAll(data + at, n);
    Take(got, takeBetween);
  }
  Take(got, SIZE_MAX);
  Check(!ComCharReady() && ComReadChar() == 0xFFFF, "bytes left after the line was drained");
  Check(got == expected, "the bytes taken are not the bytes sent less XON and XOFF, Enter made CR, UTF-8 read");
  Check(ComCarrier(), "the carrier went while the pipe is open");
  return 0;
}
