// The player file "poker.dat": its 43-byte record and the search by name.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "records/money.h"

// One 43-byte record of poker.dat.
struct PlayerRecord {
  std::string Name;        // at most 20 characters
  std::string LastPlayed;  // at most 8 characters
  Money Cash = 0;
  int16_t PlaysLeft = 0;
  uint8_t Reserved = 0;
  uint16_t MakeupDays = 0;
};

constexpr size_t kPlayerRecordSize = 43;
constexpr size_t kPlayerNameSize = 20;

// The record's 43 bytes, and back. Bytes past a text's length keep what
// `raw` held (for a record read from the file) or are 0. A length byte above
// the field's size gives the whole field; bytes past the 43rd are ignored and
// missing ones read as 0.
std::string EncodePlayerRecord(const PlayerRecord& record, const std::string& raw = "");
PlayerRecord DecodePlayerRecord(const std::string& bytes);
// The same on 43 bytes in place: decoding reuses the texts' storage, storing
// leaves the bytes past each text as they were.
void DecodePlayerRecordAt(const char* bytes, PlayerRecord& record);
void StorePlayerRecordAt(const PlayerRecord& record, char* bytes);

// Where a record's cash is: 8 bytes, little-endian.
constexpr size_t kPlayerCashAt = 30;
// The cash of the record at `bytes`, read without decoding the rest (for
// every record at sign-on, so it is inline).
inline Money PlayerCashAt(const char* bytes) {
  uint64_t value = 0;
  std::memcpy(&value, bytes + kPlayerCashAt, sizeof value);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  return static_cast<Money>(value);
}
// Sets it in place, leaving every other byte as it is.
void StorePlayerCashAt(Money cash, char* bytes);

// The record poker.dat starts with: "KOV" and every other byte 0.
std::string SentinelPlayerRecord();

// A caller's key in poker.dat: the first 20 characters of the name.
std::string PlayerKey(const std::string& userName);
// True when two player names are the same name: BBS user names are unique
// without regard to case, and drop files spell them differently ("Joe
// Caller" in one, "JOE CALLER" in an upper-casing BBS's). The ASCII letters
// are folded; every other byte must match.
bool SameName(std::string_view a, std::string_view b);
// Whether the record at `bytes` has the name `key` (as SameName compares);
// inline, for the pass over every record at sign-on.
inline bool PlayerNameIs(const char* bytes, std::string_view key) {
  const size_t length = static_cast<unsigned char>(bytes[0]) < kPlayerNameSize
                            ? static_cast<unsigned char>(bytes[0])
                            : kPlayerNameSize;
  if (length != key.size()) return false;
  // The first letters first, folded as SameName folds them: most names
  // differ there.
  auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  if (length > 0 && fold(bytes[1]) != fold(key[0])) return false;
  return SameName(std::string_view(bytes + 1, length), key);
}
// The first whole record from index `from` on whose name is `key` (as
// SameName compares), or -1.
int64_t FindPlayerRecord(const std::string& contents, int64_t from, const std::string& key);
