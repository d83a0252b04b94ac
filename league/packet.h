// The packet a board sends each member board: its week's scores, signed.
//
//   "TPL1"             4 bytes, the format
//   signature          64 bytes, Ed25519 over the 4 format bytes and the body
//   body               UTF-8 JSON, one object (docs/league.md lists its fields)
//
// A packet is at most kMaxPacketSize bytes; the reader refuses anything
// else with a reason a sysop can act on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "league/config.h"
#include "league/keys.h"
#include "records/money.h"

namespace league {

inline constexpr size_t kMaxPacketSize = 8192;
inline constexpr char kPacketMagic[] = "TPL1";
inline constexpr size_t kPacketHeaderSize = 4 + kSignatureSize;
inline constexpr char kPacketExtension[] = ".tpl";
// A player's name in a packet: at most this many characters.
inline constexpr size_t kMaxPlayerNameLength = 20;

struct ScoreEntry {
  std::string name;  // UTF-8
  Money amount = 0;
};

struct Packet {
  std::string league;
  std::string from;  // the sending board's id
  std::string to;    // the board it is addressed to
  int32_t week = 0;  // the Monday of the scores' week, as a day number
  uint64_t sequence = 0;
  int32_t day = 0;  // the day it was made (within the week)
  std::vector<ScoreEntry> top;  // the week's top ten, best first, at most 10
  struct {
    std::string name;
    std::string date;  // as the board keeps it (MM-DD-YY)
    Money amount = 0;
  } high;
  struct {
    std::string name;
    Money payoff = 0;
    std::array<int, 5> cards{};  // 1 .. 52, 0 for none
  } hand;
};

// Day numbers (Julian Day Numbers) and ISO dates, "YYYY-MM-DD".
int32_t DayNumberOf(int year, int month, int day);
std::string IsoDate(int32_t dayNumber);
// False when the text is no date of that form.
bool ParseIsoDate(const std::string& text, int32_t& dayNumber);
// The Monday of the week of a day number.
inline int32_t MondayOf(int32_t dayNumber) { return dayNumber - dayNumber % 7; }

// A player's name fit for a packet: printable, no control codes (C0, DEL,
// C1) and no markup characters '<' and '>', at most 20 characters.
bool ValidPlayerName(const std::string& utf8);

// The body's exact bytes, and the whole signed packet.
std::string PacketBody(const Packet& packet);
std::string EncodePacket(const Packet& packet, const SecretKey& secretKey);

// Reads a packet: its size, format and every field's type and limit; false
// with the reason. The signature is not checked here (SignedBy).
bool DecodePacket(const std::string& bytes, Packet& packet, std::string& reason);
// Whether the packet's signature is the key's.
bool SignedBy(const std::string& bytes, const PublicKey& publicKey);

}  // namespace league
