// The telnet protocol on a caller's socket, as a pure codec: the decoder
// takes the commands and option negotiation out of what the caller sends,
// the encoder doubles the data byte FFh. Neither answers anything: the BBS
// negotiated the session before it started the door, and the door leaves it
// as it is. The one subnegotiation read is the window size (NAWS, RFC 1073)
// that a client sends when its window changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Where the decoder is in the caller's byte stream.
enum class TelnetState : uint8_t {
  kData,                   // plain data
  kCommand,                // after IAC
  kOption,                 // after IAC WILL, WONT, DO or DONT: the option byte
  kSubnegotiation,         // inside IAC SB ... IAC SE
  kSubnegotiationCommand,  // after an IAC inside a subnegotiation
};

// The decoder's state between reads: a command, a negotiation or a CR NUL
// pair may be cut anywhere by the end of a read.
struct TelnetDecoder {
  TelnetState State = TelnetState::kData;
  // The last data byte was CR: a NUL right after it is the second half of
  // the telnet Enter and is dropped.
  bool AfterCr = false;
  // Bytes of the current subnegotiation seen so far. Nothing of a
  // subnegotiation is kept: it is skipped up to its IAC SE, up to the next
  // command when the caller's client never finishes it, or up to
  // kTelnetSubnegotiationMax bytes, after which the bytes are data again.
  uint16_t SubnegotiationLength = 0;
  // The current subnegotiation is a window size: its bytes so far (an FFh
  // doubled counts once).
  bool InWindowSize = false;
  uint8_t WindowSizeBytes[4] = {};
  uint8_t WindowSizeCount = 0;
  // The last window size the caller's client sent, in columns and rows.
  bool WindowSizeSeen = false;
  uint16_t WindowWidth = 0;
  uint16_t WindowHeight = 0;
};

constexpr uint8_t kTelnetIac = 0xFF;
constexpr uint8_t kTelnetNaws = 0x1F;
constexpr uint16_t kTelnetSubnegotiationMax = 1024;

// Decodes count bytes in place: IAC IAC becomes one FFh, every other
// command (two-byte commands, WILL/WONT/DO/DONT with their option, SB ... SE)
// is taken out, and the NUL of CR NUL is dropped. Returns how many data
// bytes are left at the front of the buffer.
size_t TelnetDecode(TelnetDecoder& decoder, uint8_t* bytes, size_t count);

// Appends the data bytes to out with each FFh sent as FFh FFh.
void TelnetEncode(std::string_view bytes, std::string& out);
