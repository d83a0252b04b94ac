#include "door/telnet.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kSe = 0xF0;   // end of a subnegotiation
constexpr uint8_t kSb = 0xFA;   // start of a subnegotiation
constexpr uint8_t kWill = 0xFB;  // WILL, WONT, DO and DONT are FBh..FEh

#if defined(__SSE2__)

// Plain data is decoded 16 bytes at a time. Every byte of output lands at
// or before the byte it came from, and each store writes only bytes that
// have already been read, so the compaction in place never overwrites
// input it has yet to see.
constexpr size_t kChunk = 16;

// Row k keeps the first k bytes of a chunk: the mask for taking byte k out.
struct alignas(16) LowBytesTable {
  uint8_t Rows[kChunk + 1][kChunk];
};
constexpr LowBytesTable kLowBytes = [] {
  LowBytesTable table{};
  for (size_t k = 0; k <= kChunk; ++k)
    for (size_t j = 0; j < k; ++j) table.Rows[k][j] = 0xFF;
  return table;
}();

// The chunk with byte k taken out and the bytes after it moved down; k of
// 16 takes nothing out.
__m128i TakeOut(__m128i chunk, unsigned k) {
  const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(kLowBytes.Rows[k]));
  return _mm_or_si128(_mm_and_si128(low, chunk), _mm_andnot_si128(low, _mm_srli_si128(chunk, 1)));
}

__m128i Splat(uint8_t c) { return _mm_set1_epi8(static_cast<char>(c)); }

unsigned Matches(__m128i chunk, __m128i c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, c)));
}

// Whether a chunk holds a NUL or an IAC: anything but plain data.
bool HasSpecial(__m128i chunk) {
  return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_setzero_si128()),
                                        _mm_cmpeq_epi8(chunk, Splat(kTelnetIac)))) != 0;
}

// A chunk of data decoded: Length bytes of it are data, up to the IAC of a
// command or the end of the chunk; Left bytes of them are kept, at the
// front of Kept.
struct DecodedChunk {
  unsigned Length;
  unsigned Left;
  __m128i Kept;
  // The last data byte was CR.
  bool AfterCr;
};

// Decodes the first valid bytes of a chunk; previous is the chunk of data
// before it. Bit j of each mask below stands for byte j.
DecodedChunk DecodeChunk(__m128i chunk, __m128i previous, unsigned valid) {
  const unsigned validBytes = (1u << valid) - 1;
  // Bit j: byte j - 1 is a CR. Bit 0 is the last byte of the chunk before,
  // and bit 16 the last byte of this one.
  const unsigned afterCr = (Matches(chunk, Splat(kCr)) << 1) | (Matches(previous, Splat(kCr)) >> 15);
  const unsigned iacs = Matches(chunk, Splat(kTelnetIac)) & validBytes;
  // IAC IAC is one FFh of data: in a run of IACs they pair from its start.
  // A pair on its own loses its first IAC here; any other IAC starts a
  // command, and the data ends there. A run of three or more is left to the
  // commands too, which pair it the same way. No run starts with the last
  // byte of the chunk before: such an IAC ends the data.
  const unsigned runStarts = iacs & ~(iacs << 1);
  const unsigned pairs = runStarts & (iacs >> 1) & ~(iacs >> 2);
  const auto length =
      static_cast<unsigned>(std::countr_zero((runStarts & ~pairs) | (1u << valid)));
  unsigned drop = ((Matches(chunk, _mm_setzero_si128()) & afterCr) | pairs) & ((1u << length) - 1);
  DecodedChunk decoded{length, length, chunk, ((afterCr >> length) & 1) != 0};
  // From the last to the first, so that the bytes before each one taken out
  // are still where they were.
  while (drop != 0) {
    const unsigned k = static_cast<unsigned>(std::bit_width(drop)) - 1;
    drop ^= 1u << k;
    --decoded.Left;
    decoded.Kept = TakeOut(decoded.Kept, k);
  }
  return decoded;
}

// Stores exactly the bytes kept: a whole store could reach input not yet
// read.
void StoreFront(uint8_t* to, const DecodedChunk& decoded) {
  alignas(16) uint8_t front[kChunk];
  _mm_store_si128(reinterpret_cast<__m128i*>(front), decoded.Kept);
  std::memcpy(to, front, decoded.Left);
}

__m128i Load(const uint8_t* from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)); }
void Store(uint8_t* to, __m128i chunk) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), chunk); }

// Decodes plain data from bytes[in] up to the IAC of the next command or
// the end of the read; returns where it stopped, with out moved past the
// data kept.
size_t DecodeData(TelnetDecoder& decoder, uint8_t* bytes, size_t in, size_t count, size_t& out) {
  // The chunk before, for the CR in front of a NUL at its start.
  __m128i previous = decoder.AfterCr ? Splat(kCr) : _mm_setzero_si128();
  for (;;) {
    // Long runs with nothing to take out, two chunks a step.
    while (count - in >= 2 * kChunk) {
      const __m128i first = Load(bytes + in);
      const __m128i second = Load(bytes + in + kChunk);
      // A NUL in either makes their lower bytes hold one, an FFh their higher.
      const __m128i special =
          _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(first, second), _mm_setzero_si128()),
                       _mm_cmpeq_epi8(_mm_max_epu8(first, second), Splat(kTelnetIac)));
      if (_mm_movemask_epi8(special) != 0) break;
      Store(bytes + out, first);
      Store(bytes + out + kChunk, second);
      in += 2 * kChunk;
      out += 2 * kChunk;
      previous = second;
    }
    if (count - in < kChunk) break;
    const __m128i chunk = Load(bytes + in);
    if (!HasSpecial(chunk)) {
      Store(bytes + out, chunk);
      in += kChunk;
      out += kChunk;
      previous = chunk;
      continue;
    }
    // Most often the chunk holds a line's CR NUL, an FFh sent as IAC IAC, or
    // both: one or two bytes to take out and no command.
    const unsigned iacs = Matches(chunk, Splat(kTelnetIac));
    const unsigned pairs = iacs & (iacs >> 1);
    if (iacs == pairs * 3) {
      const unsigned afterCr =
          (Matches(chunk, Splat(kCr)) << 1) | (Matches(previous, Splat(kCr)) >> 15);
      const unsigned drop = (Matches(chunk, _mm_setzero_si128()) & afterCr) | pairs;
      const unsigned second = drop & (drop - 1);
      if ((second & (second - 1)) == 0) {
        // The first one out moves the second one down a byte; row 16 keeps
        // them all.
        const auto k1 = static_cast<unsigned>(std::countr_zero(drop | (1u << kChunk)));
        const auto k2 = static_cast<unsigned>(std::countr_zero(second | (2u << kChunk))) - 1;
        Store(bytes + out, TakeOut(TakeOut(chunk, k1), k2));
        in += kChunk;
        out += kChunk - (drop != 0) - (second != 0);
        previous = chunk;
        continue;
      }
    }
    const DecodedChunk decoded = DecodeChunk(chunk, previous, kChunk);
    if (decoded.Length < kChunk) {
      StoreFront(bytes + out, decoded);
      out += decoded.Left;
      decoder.AfterCr = decoded.AfterCr;
      return in + decoded.Length;
    }
    Store(bytes + out, decoded.Kept);
    in += kChunk;
    out += decoded.Left;
    previous = chunk;
  }
  // Fewer than 16 bytes are left: they are decoded as a chunk of their own.
  const size_t rest = count - in;
  if (rest == 0) {
    decoder.AfterCr = (Matches(previous, Splat(kCr)) >> 15) != 0;
    return in;
  }
  alignas(16) uint8_t last[kChunk] = {};
  std::memcpy(last, bytes + in, rest);
  const DecodedChunk decoded =
      DecodeChunk(_mm_load_si128(reinterpret_cast<const __m128i*>(last)), previous,
                  static_cast<unsigned>(rest));
  StoreFront(bytes + out, decoded);
  out += decoded.Left;
  decoder.AfterCr = decoded.AfterCr;
  return in + decoded.Length;
}

#else

// Moves a run of plain data (no IAC in it) from bytes[from] to bytes[to],
// dropping each NUL that follows a CR. Returns the new output position. The
// test for the CR before a NUL is made before that part of the run moves,
// so it always sees the caller's own byte.
size_t MoveData(TelnetDecoder& decoder, uint8_t* bytes, size_t to, size_t from, size_t length) {
  if (length == 0) return to;
  const size_t end = from + length;
  const bool lastIsCr = bytes[end - 1] == kCr;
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

// Decodes plain data from bytes[in] up to the next IAC or the end of the
// read; returns where it stopped, with out moved past the data kept.
size_t DecodeData(TelnetDecoder& decoder, uint8_t* bytes, size_t in, size_t count, size_t& out) {
  const auto* iac = static_cast<const uint8_t*>(std::memchr(bytes + in, kTelnetIac, count - in));
  const size_t stop = iac != nullptr ? static_cast<size_t>(iac - bytes) : count;
  out = MoveData(decoder, bytes, out, in, stop - in);
  return stop;
}

#endif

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

}  // namespace

size_t TelnetDecode(TelnetDecoder& decoder, uint8_t* bytes, size_t count) {
  size_t in = 0, out = 0;
  while (in < count) {
    if (decoder.State == TelnetState::kData) {
      // Most of what a caller sends is plain data, taken in runs up to the
      // next IAC.
      in = DecodeData(decoder, bytes, in, count, out);
      if (in < count) {
        decoder.State = TelnetState::kCommand;
        ++in;
      }
      continue;
    }
    if (decoder.State == TelnetState::kSubnegotiation) {
      // A subnegotiation is skipped up to its next IAC, counted on the way.
      const auto* iac =
          static_cast<const uint8_t*>(std::memchr(bytes + in, kTelnetIac, count - in));
      const size_t stop = iac != nullptr ? static_cast<size_t>(iac - bytes) : count;
      const size_t length = decoder.SubnegotiationLength + (stop - in);
      decoder.SubnegotiationLength =
          static_cast<uint16_t>(length < kTelnetSubnegotiationMax ? length : kTelnetSubnegotiationMax);
      in = stop;
      if (iac != nullptr) {
        decoder.State = TelnetState::kSubnegotiationCommand;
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
      case TelnetState::kSubnegotiationCommand:
        if (c == kSe) {
          decoder.State = TelnetState::kData;
        } else if (c == kTelnetIac || c < kSe) {
          // An FFh of the subnegotiation's own, or a stray byte: still
          // inside it.
          decoder.State = TelnetState::kSubnegotiation;
        } else {
          // Another command: the client never finished the subnegotiation,
          // and the command counts as one of its own.
          AfterIac(decoder, c, bytes, out);
        }
        break;
      case TelnetState::kData:
      case TelnetState::kSubnegotiation:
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
