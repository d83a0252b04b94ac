// Runs the caller's input decoders (telnet, then the Enter key's line ends)
// on the fuzzer's input. The first byte picks the size of the reads the
// rest arrives in; the same bytes are then decoded one read of one byte at
// a time, and both must give the same keys. Decoding never grows the
// input, a subnegotiation's count stays within its cap, and what the
// encoder makes of the keys decodes back to them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/line_ends.h"
#include "door/telnet.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz_telnet: %s\n", what);
    std::abort();
  }
}

struct Decoders {
  TelnetDecoder Telnet;
  LineEndFilter LineEnds;
};

std::string DecodeInReads(const uint8_t* data, size_t size, size_t readSize) {
  Decoders d;
  std::string keys;
  std::vector<uint8_t> buffer;
  for (size_t at = 0; at < size; at += readSize) {
    const size_t n = std::min(readSize, size - at);
    buffer.assign(data + at, data + at + n);
    size_t kept = TelnetDecode(d.Telnet, buffer.data(), n);
    Check(kept <= n, "the telnet decoder grew its input");
    Check(d.Telnet.SubnegotiationLength <= kTelnetSubnegotiationMax,
          "a subnegotiation counted past its cap");
    const size_t filtered = FilterLineEnds(d.LineEnds, buffer.data(), kept);
    Check(filtered <= kept, "the line-end filter grew its input");
    keys.append(buffer.begin(), buffer.begin() + static_cast<long>(filtered));
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t readSize = size_t{data[0]} * 4 + 1;
  ++data;
  --size;
  const std::string keys = DecodeInReads(data, size, readSize);
  Check(keys == DecodeInReads(data, size, 1), "the keys depend on where the reads end");

  // The door's own output, encoded, reaches a telnet client as it was.
  const std::string sent(reinterpret_cast<const char*>(data), size);
  std::string encoded;
  TelnetEncode(sent, encoded);
  TelnetDecoder decoder;
  std::vector<uint8_t> buffer(encoded.begin(), encoded.end());
  const size_t kept = TelnetDecode(decoder, buffer.data(), buffer.size());
  // The decoder also drops the NUL of CR NUL, which the door never pairs.
  std::string expected;
  for (size_t i = 0; i < sent.size(); ++i)
    if (!(sent[i] == '\0' && i > 0 && sent[i - 1] == '\r')) expected += sent[i];
  Check(std::string(buffer.begin(), buffer.begin() + static_cast<long>(kept)) == expected,
        "encoded output did not decode back");
  return 0;
}
