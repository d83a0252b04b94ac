// The telnet codec and the Enter key's line ends: what the caller sends,
// and what comes out of it, whole and cut into reads at every place.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "door/line_ends.h"
#include "door/telnet.h"

using namespace std::literals;

namespace {

// Decodes the bytes in reads of the given sizes (the last one takes the rest).
std::string Decode(TelnetDecoder& decoder, std::string input, std::vector<size_t> reads = {}) {
  std::string out;
  size_t at = 0;
  size_t piece = 0;
  while (at < input.size()) {
    size_t size = piece < reads.size() ? reads[piece++] : input.size() - at;
    size = std::min(size, input.size() - at);
    std::vector<uint8_t> buffer(input.begin() + static_cast<long>(at),
                                input.begin() + static_cast<long>(at + size));
    const size_t kept = TelnetDecode(decoder, buffer.data(), buffer.size());
    out.append(buffer.begin(), buffer.begin() + static_cast<long>(kept));
    at += size;
  }
  return out;
}

std::string Decode(std::string input) {
  TelnetDecoder decoder;
  return Decode(decoder, std::move(input));
}

struct DecodeCase {
  const char* name;
  std::string input;
  std::string output;
};

const DecodeCase kDecodeCases[] = {
    {"plain data", "hello 123", "hello 123"},
    {"IAC IAC is one FFh", "a\xff\xff" "b\xff\xff\xff\xff", "a\xff" "b\xff\xff"},
    {"negotiation taken out", "\xff\xfb\x01\xff\xfd\x03x\xff\xfc\x22\xff\xfe\x18y", "xy"},
    {"option byte FFh is an option", "\xff\xfd\xffz", "z"},
    {"two-byte commands taken out", "a\xff\xf1" "b\xff\xf6\xff\xf9\xff\xf0" "c", "abc"},
    {"a byte after IAC that is no command", "a\xff\x41" "b", "ab"},
    {"subnegotiation taken out", "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0ok"s, "ok"},
    {"FFh inside a subnegotiation", "\xff\xfa\x18\x00\xff\xff\xf0\xff\xf0ok"s, "ok"},
    {"unfinished subnegotiation ended by a command",
     "\xff\xfa\x18junk\xff\xfb\x01ok", "ok"},
    {"unfinished subnegotiation ended by IAC IAC is still inside it",
     "\xff\xfa\x18\xff\xffjunk\xff\xf0ok", "ok"},
    {"CR NUL is CR", "a\r\0b\r\0"s, "a\rb\r"},
    {"NUL alone is data", "\0a\0"s, "\0a\0"s},
    {"CR NUL NUL keeps the second NUL", "\r\0\0"s, "\r\0"s},
    {"CR LF passes to the line-end filter", "a\r\n", "a\r\n"},
    {"CR, a command, NUL", "\r\xff\xf1\0x"s, "\rx"},
    {"FFh as data then NUL", "\xff\xff\0"s, "\xff\0"s},
};

TEST(TelnetDecode, CommandsAndNegotiationAreTakenOut) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.input), c.output);
  }
}

TEST(TelnetDecode, AReadMayEndAnywhere) {
  // Every input cut into two reads at every place, and into reads of one
  // byte, decodes as it does whole.
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    for (size_t cut = 0; cut <= c.input.size(); ++cut) {
      TelnetDecoder decoder;
      EXPECT_EQ(Decode(decoder, c.input, {cut}), c.output) << "cut at " << cut;
    }
    TelnetDecoder decoder;
    EXPECT_EQ(Decode(decoder, c.input, std::vector<size_t>(c.input.size(), 1)), c.output);
  }
}

TEST(TelnetDecode, IacAtTheEndOfAReadWaitsForItsCommand) {
  TelnetDecoder decoder;
  EXPECT_EQ(Decode(decoder, "ab\xff"), "ab");
  EXPECT_EQ(decoder.State, TelnetState::kCommand);
  EXPECT_EQ(Decode(decoder, "\xff" "c"), "\xff" "c");
  EXPECT_EQ(Decode(decoder, "\xff"), "");
  EXPECT_EQ(Decode(decoder, "\xfd"), "");
  EXPECT_EQ(Decode(decoder, "\x01" "d"), "d");
}

TEST(TelnetDecode, ASubnegotiationWithoutItsSeEndsAtTheCap) {
  // IAC SB and then 1 KiB of the subnegotiation (the option byte, and an
  // FFh of its own sent doubled, count as one byte each), cut across reads:
  // the next bytes are the caller's keys again.
  struct Case {
    const char* name;
    std::vector<std::string> reads;
  };
  const std::string kib(kTelnetSubnegotiationMax - 1, 'j');
  const Case cases[] = {
      {"in one read", {"\xff\xfa\x18" + kib + "ab"}},
      {"byte by byte across the cap", {"\xff\xfa", "\x18", kib.substr(1), "j", "a", "b"}},
      {"with IAC IAC inside", {"\xff\xfa\x18\xff", "\xff" + kib.substr(1), "ab"}},
      // One byte short of the cap: still inside, until the next byte.
      {"SE just before the cap", {"\xff\xfa\x18" + kib.substr(1), "\xff\xf0" "ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetDecoder decoder;
    std::string out;
    for (const std::string& read : c.reads) out += Decode(decoder, read);
    EXPECT_EQ(out, "ab");
    EXPECT_EQ(decoder.State, TelnetState::kData);
  }
  // A client that keeps sending loses no more than the cap's worth.
  TelnetDecoder decoder;
  EXPECT_EQ(Decode(decoder, "\xff\xfa" + std::string(100000, 'k')),
            std::string(100000 - kTelnetSubnegotiationMax, 'k'));
}

// The decoder one byte at a time, as plainly as it can be written: what the
// decoder must do, however it goes through the bytes.
struct ReferenceDecoder {
  TelnetState State = TelnetState::kData;
  bool AfterCr = false;
  uint16_t SubnegotiationLength = 0;

  void AfterIac(uint8_t c, std::string& out) {
    if (c == 0xFF) {
      out += '\xff';
      AfterCr = false;
      State = TelnetState::kData;
    } else if (c >= 0xFB) {
      State = TelnetState::kOption;
    } else if (c == 0xFA) {
      SubnegotiationLength = 0;
      State = TelnetState::kSubnegotiation;
    } else {
      State = TelnetState::kData;
    }
  }

  // A byte of a subnegotiation: at the cap it is over.
  void CountInside() {
    if (++SubnegotiationLength == kTelnetSubnegotiationMax) {
      SubnegotiationLength = 0;
      State = TelnetState::kData;
    }
  }

  void Take(uint8_t c, std::string& out) {
    switch (State) {
      case TelnetState::kData:
        if (c == 0xFF) {
          State = TelnetState::kCommand;
        } else {
          if (!(c == 0 && AfterCr)) out += static_cast<char>(c);
          AfterCr = c == '\r';
        }
        break;
      case TelnetState::kCommand:
        AfterIac(c, out);
        break;
      case TelnetState::kOption:
        State = TelnetState::kData;
        break;
      case TelnetState::kSubnegotiation:
        if (c == 0xFF)
          State = TelnetState::kSubnegotiationCommand;
        else
          CountInside();
        break;
      case TelnetState::kSubnegotiationCommand:
        if (c == 0xF0) {
          State = TelnetState::kData;
        } else if (c == 0xFF || c < 0xF0) {
          State = TelnetState::kSubnegotiation;
          CountInside();
        } else {
          AfterIac(c, out);
        }
        break;
    }
  }
};

TEST(TelnetDecode, MatchesAPlainByteByByteDecoder) {
  // Streams dense with the bytes the decoder looks at, at every offset
  // within the chunks it reads, in reads of random sizes: the output and
  // the state after every read are the plain decoder's.
  const uint8_t kBytes[] = {0x00, 0x00, 0x0D, 0x0D, 0xFF, 0xFF, 0xFF, 0xF0, 0xF1,
                            0xFA, 0xFB, 0xFD, 0x0A, 'a',  'b',  'c',  'd'};
  std::mt19937 random(12345);
  for (int stream = 0; stream < 3000; ++stream) {
    // Some streams are mostly plain text with a special byte now and then.
    const unsigned plainOdds = stream % 3 == 0 ? 0 : stream % 3 == 1 ? 4 : 40;
    std::vector<uint8_t> input(random() % 300);
    for (uint8_t& b : input)
      b = plainOdds != 0 && random() % plainOdds != 0 ? static_cast<uint8_t>('k')
                                                      : kBytes[random() % sizeof kBytes];
    TelnetDecoder decoder;
    ReferenceDecoder reference;
    size_t at = 0;
    while (at < input.size()) {
      const size_t size = std::min<size_t>(input.size() - at, random() % 70);
      std::vector<uint8_t> buffer(input.begin() + static_cast<long>(at),
                                  input.begin() + static_cast<long>(at + size));
      std::string expected;
      for (uint8_t b : buffer) reference.Take(b, expected);
      const size_t kept = TelnetDecode(decoder, buffer.data(), buffer.size());
      ASSERT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(kept)), expected)
          << "stream " << stream << " at " << at;
      ASSERT_EQ(decoder.State, reference.State) << "stream " << stream;
      ASSERT_EQ(decoder.AfterCr, reference.AfterCr) << "stream " << stream;
      ASSERT_EQ(decoder.SubnegotiationLength, reference.SubnegotiationLength);
      at += size;
    }
  }
}

TEST(TelnetEncode, FfIsDoubledAndNothingElseChanges) {
  const struct {
    std::string input, output;
  } cases[] = {
      {"", ""},
      {"plain \r\n\0 text"s, "plain \r\n\0 text"s},
      {"\xff", "\xff\xff"},
      {"a\xff\xff" "b\xff", "a\xff\xff\xff\xff" "b\xff\xff"},
  };
  for (const auto& c : cases) {
    std::string out = "kept:";
    TelnetEncode(c.input, out);
    EXPECT_EQ(out, "kept:" + c.output);
    // What the door sends comes back to the caller's data unchanged.
    EXPECT_EQ(Decode(out.substr(5)), c.input);
  }
}

std::string FilterEnds(LineEndFilter& filter, std::string input) {
  std::vector<uint8_t> buffer(input.begin(), input.end());
  const size_t kept = FilterLineEnds(filter, buffer.data(), buffer.size());
  return std::string(buffer.begin(), buffer.begin() + static_cast<long>(kept));
}

TEST(LineEnds, CrLfIsOneEnterAndLfAloneIsAnother) {
  const struct {
    const char* name;
    std::string input, output;
  } cases[] = {
      {"CR", "a\r", "a\r"},
      {"CR LF", "a\r\nb", "a\rb"},
      {"LF alone", "a\nb", "a\rb"},
      {"LF LF", "\n\n", "\r\r"},
      {"CR LF LF", "\r\n\n", "\r\r"},
      {"CR CR LF", "\r\r\n", "\r\r"},
      {"LF CR LF", "\n\r\n", "\r\r"},
      {"no line end", "abc", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineEndFilter whole;
    EXPECT_EQ(FilterEnds(whole, c.input), c.output);
    // One byte a read: the CR before an LF is remembered between reads.
    LineEndFilter bytewise;
    std::string out;
    for (char b : c.input) out += FilterEnds(bytewise, std::string(1, b));
    EXPECT_EQ(out, c.output);
  }
}

}  // namespace

namespace {

// The window size a client sends (NAWS): taken whole, cut at every place,
// an FFh of it doubled; one out of form, or another option's, sets none.
TEST(Telnet, WindowSizeFromTheClient) {
  struct Case {
    const char* name;
    std::string input;
    bool seen;
    uint16_t width, height;
  };
  const Case cases[] = {
      {"80 x 25", "a\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0" "b"s, true, 80, 25},
      {"255 x 300, FFh doubled", "\xff\xfa\x1f\x00\xff\xff\x01\x2c\xff\xf0"s, true, 255, 300},
      {"the newest of two", "\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0\xff\xfa\x1f\x00\x28\x00\x14\xff\xf0"s,
       true, 40, 20},
      {"three bytes", "\xff\xfa\x1f\x00\x50\x00\xff\xf0"s, false, 0, 0},
      {"five bytes", "\xff\xfa\x1f\x00\x50\x00\x19\x00\xff\xf0"s, false, 0, 0},
      {"another option", "\xff\xfa\x18\x00\x50\x00\x19\xff\xf0"s, false, 0, 0},
      {"never finished", "\xff\xfa\x1f\x00\x50\x00\x19\xff\xfb\x01"s, false, 0, 0},
  };
  for (const Case& c : cases) {
    for (size_t cut = 0; cut <= c.input.size(); ++cut) {
      SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(cut));
      TelnetDecoder decoder;
      const std::string data = Decode(decoder, c.input, {cut});
      EXPECT_EQ(data, std::string(c.name) == "80 x 25" ? "ab" : "");
      EXPECT_EQ(decoder.WindowSizeSeen, c.seen);
      EXPECT_EQ(decoder.WindowWidth, c.width);
      EXPECT_EQ(decoder.WindowHeight, c.height);
    }
  }
}

}  // namespace
