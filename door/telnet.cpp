#include "door/telnet.h"

#include <cstring>

namespace {

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kSe = 0xF0;   // end of a subnegotiation
constexpr uint8_t kSb = 0xFA;   // start of a subnegotiation
constexpr uint8_t kWill = 0xFB;  // WILL, WONT, DO and DONT are FBh..FEh

// Moves a run of plain data (no IAC in it) from bytes[from] to bytes[to],
// dropping each NUL that follows a CR. Returns the new output position. The
// test for the CR before a NUL is made before that part of the run moves,
// so it always sees the caller's own byte.
size_t MoveData(TelnetDecoder& decoder, uint8_t* bytes, size_t to, size_t from, size_t length) {
  if (length == 0) return to;
  const size_t end = from + length;
  const bool lastIsCr = bytes[end - 1] == kCr;
  // Without a CR before it, no NUL is dropped: the run moves whole.
  if (!decoder.AfterCr && std::memchr(bytes + from, kCr, length) == nullptr) {
    if (to != from) std::memmove(bytes + to, bytes + from, length);
    decoder.AfterCr = false;
    return to + length;
  }
  size_t start = from;
  while (start < end) {
    const auto* nul = static_cast<const uint8_t*>(std::memchr(bytes + start, 0, end - start));
    size_t stop = nul != nullptr ? static_cast<size_t>(nul - bytes) : end;
    const bool pairedWithCr =
        nul != nullptr && (stop == from ? decoder.AfterCr : bytes[stop - 1] == kCr);
    // A NUL not after a CR is data and moves with the run.
    const size_t moved = nul != nullptr && !pairedWithCr ? stop + 1 - start : stop - start;
    if (to != start) std::memmove(bytes + to, bytes + start, moved);
    to += moved;
    start += moved;
    if (pairedWithCr) ++start;
  }
  // A NUL dropped as the last byte leaves no CR pending.
  decoder.AfterCr = lastIsCr;
  return to;
}

// The byte after an IAC.
void AfterIac(TelnetDecoder& decoder, uint8_t c, uint8_t* bytes, size_t& out) {
  if (c == kTelnetIac) {
    bytes[out++] = kTelnetIac;
    decoder.AfterCr = false;
    decoder.State = TelnetState::kData;
  } else if (c >= kWill) {
    decoder.State = TelnetState::kOption;
  } else if (c == kSb) {
    decoder.SubnegotiationLength = 0;
    decoder.State = TelnetState::kSubnegotiation;
  } else {
    // A two-byte command (NOP, AYT, GA and the rest), or a byte that is no
    // command at all: both are taken out.
    decoder.State = TelnetState::kData;
  }
}

// One byte more of a subnegotiation. No option the door could meet needs
// more than the cap: a longer one comes from a client that never sends its
// IAC SE, and it ends at the cap so that the caller's keys flow again. The
// first byte names the option; a window size keeps its four bytes.
void CountSubnegotiationByte(TelnetDecoder& decoder, uint8_t c) {
  if (decoder.SubnegotiationLength == 0) {
    decoder.InWindowSize = c == kTelnetNaws;
    decoder.WindowSizeCount = 0;
  } else if (decoder.InWindowSize) {
    if (decoder.WindowSizeCount < sizeof decoder.WindowSizeBytes)
      decoder.WindowSizeBytes[decoder.WindowSizeCount] = c;
    // One byte too many is a window size out of form, never taken.
    if (decoder.WindowSizeCount <= sizeof decoder.WindowSizeBytes) ++decoder.WindowSizeCount;
  }
  if (++decoder.SubnegotiationLength >= kTelnetSubnegotiationMax) {
    decoder.SubnegotiationLength = 0;
    decoder.State = TelnetState::kData;
  }
}

// At IAC SE: a window size of its four bytes, width then height, each
// high byte first, is the caller's from now on.
void EndWindowSize(TelnetDecoder& decoder) {
  if (decoder.InWindowSize && decoder.WindowSizeCount == sizeof decoder.WindowSizeBytes) {
    const uint8_t* b = decoder.WindowSizeBytes;
    decoder.WindowWidth = static_cast<uint16_t>(b[0] << 8 | b[1]);
    decoder.WindowHeight = static_cast<uint16_t>(b[2] << 8 | b[3]);
    decoder.WindowSizeSeen = true;
  }
  decoder.InWindowSize = false;
}

}  // namespace

size_t TelnetDecode(TelnetDecoder& decoder, uint8_t* bytes, size_t count) {
  size_t in = 0, out = 0;
  while (in < count) {
    if (decoder.State == TelnetState::kData) {
      // Most of what a caller sends is plain data: it moves as whole runs
      // up to the next IAC.
      const auto* iac =
          static_cast<const uint8_t*>(std::memchr(bytes + in, kTelnetIac, count - in));
      const size_t run = iac != nullptr ? static_cast<size_t>(iac - bytes) - in : count - in;
      out = MoveData(decoder, bytes, out, in, run);
      in += run;
      if (iac != nullptr) {
        decoder.State = TelnetState::kCommand;
        ++in;
      }
      continue;
    }
    const uint8_t c = bytes[in++];
    switch (decoder.State) {
      case TelnetState::kCommand:
        AfterIac(decoder, c, bytes, out);
        break;
      case TelnetState::kOption:
        decoder.State = TelnetState::kData;
        break;
      case TelnetState::kSubnegotiation:
        if (c == kTelnetIac)
          decoder.State = TelnetState::kSubnegotiationCommand;
        else
          CountSubnegotiationByte(decoder, c);
        break;
      case TelnetState::kSubnegotiationCommand:
        if (c == kSe) {
          decoder.State = TelnetState::kData;
          EndWindowSize(decoder);
        } else if (c == kTelnetIac || c < kSe) {
          // An FFh of the subnegotiation's own, or a stray byte: still
          // inside it.
          decoder.State = TelnetState::kSubnegotiation;
          CountSubnegotiationByte(decoder, c);
        } else {
          // Another command: the client never finished the subnegotiation,
          // and the command counts as one of its own.
          AfterIac(decoder, c, bytes, out);
        }
        break;
      case TelnetState::kData:
        break;
    }
  }
  return out;
}

void TelnetEncode(std::string_view bytes, std::string& out) {
  while (!bytes.empty()) {
    const size_t iac = bytes.find(static_cast<char>(kTelnetIac));
    if (iac == std::string_view::npos) {
      out += bytes;
      return;
    }
    out.append(bytes.substr(0, iac + 1));
    out += static_cast<char>(kTelnetIac);
    bytes.remove_prefix(iac + 1);
  }
}
