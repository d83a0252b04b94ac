#include "records/player.h"

#include <algorithm>
#include <cstring>

namespace {

// Offsets and sizes of the record's fields.
constexpr size_t kNameAt = 0, kNameSize = kPlayerNameSize;
constexpr size_t kLastPlayedAt = 21, kLastPlayedSize = 8;
constexpr size_t kCashAt = 30;
constexpr size_t kPlaysLeftAt = 38;
constexpr size_t kReservedAt = 40;
constexpr size_t kMakeupDaysAt = 41;

// A text field's length: a length byte above the field's size gives the
// whole field, never more.
size_t TextLength(const char* field, size_t size) {
  return std::min<size_t>(static_cast<uint8_t>(field[0]), size);
}

void StoreText(char* field, size_t size, const std::string& text) {
  size_t length = std::min(text.size(), size);
  field[0] = static_cast<char>(length);
  std::memcpy(field + 1, text.data(), length);
}

uint64_t LoadLittleEndian(const char* bytes, size_t count) {
  uint64_t value = 0;
  for (size_t i = count; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[i]);
  return value;
}

void StoreLittleEndian(char* bytes, size_t count, uint64_t value) {
  for (size_t i = 0; i < count; ++i, value >>= 8)
    bytes[i] = static_cast<char>(value & 0xFF);
}

}  // namespace

void DecodePlayerRecordAt(const char* bytes, PlayerRecord& record) {
  record.Name.assign(bytes + kNameAt + 1, TextLength(bytes + kNameAt, kNameSize));
  record.LastPlayed.assign(bytes + kLastPlayedAt + 1,
                           TextLength(bytes + kLastPlayedAt, kLastPlayedSize));
  record.Cash = static_cast<int64_t>(LoadLittleEndian(bytes + kCashAt, 8));
  record.PlaysLeft = static_cast<int16_t>(LoadLittleEndian(bytes + kPlaysLeftAt, 2));
  record.Reserved = static_cast<uint8_t>(bytes[kReservedAt]);
  record.MakeupDays = static_cast<uint16_t>(LoadLittleEndian(bytes + kMakeupDaysAt, 2));
}

void StorePlayerRecordAt(const PlayerRecord& record, char* bytes) {
  StoreText(bytes + kNameAt, kNameSize, record.Name);
  StoreText(bytes + kLastPlayedAt, kLastPlayedSize, record.LastPlayed);
  StoreLittleEndian(bytes + kCashAt, 8, static_cast<uint64_t>(record.Cash));
  StoreLittleEndian(bytes + kPlaysLeftAt, 2, static_cast<uint16_t>(record.PlaysLeft));
  bytes[kReservedAt] = static_cast<char>(record.Reserved);
  StoreLittleEndian(bytes + kMakeupDaysAt, 2, record.MakeupDays);
}

std::string EncodePlayerRecord(const PlayerRecord& record, const std::string& raw) {
  std::string bytes = raw;
  bytes.resize(kPlayerRecordSize, '\0');
  StorePlayerRecordAt(record, bytes.data());
  return bytes;
}

PlayerRecord DecodePlayerRecord(const std::string& bytes) {
  std::string whole = bytes;
  whole.resize(kPlayerRecordSize, '\0');
  PlayerRecord record;
  DecodePlayerRecordAt(whole.data(), record);
  return record;
}

static_assert(kCashAt == kPlayerCashAt);

void StorePlayerCashAt(Money cash, char* bytes) {
  StoreLittleEndian(bytes + kCashAt, 8, static_cast<uint64_t>(cash));
}

std::string SentinelPlayerRecord() {
  PlayerRecord sentinel;
  sentinel.Name = "KOV";
  return EncodePlayerRecord(sentinel);
}

int64_t FindPlayerRecord(const std::string& contents, int64_t from, const std::string& key) {
  const size_t length = key.size();
  if (length > kNameSize) return -1;
  const int64_t count = static_cast<int64_t>(contents.size() / kPlayerRecordSize);
  if (from < 0 || from >= count) return -1;
  const char* record = contents.data() + from * static_cast<int64_t>(kPlayerRecordSize);
  for (int64_t i = from; i < count; ++i, record += kPlayerRecordSize) {
    if (TextLength(record + kNameAt, kNameSize) == length &&
        SameName(std::string_view(record + kNameAt + 1, length), key))
      return i;
  }
  return -1;
}

std::string PlayerKey(const std::string& userName) { return userName.substr(0, kNameSize); }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}
