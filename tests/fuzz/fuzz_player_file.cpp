// The player file ("poker.dat") on the fuzzer's input, taken as the file's
// bytes: every whole record is decoded, written back over its own bytes and
// looked up by its name, and the weekly reset runs over the whole file.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "records/player.h"
#include "records/weekly_reset.h"
#include "tests/fuzz/fuzz_check.h"

using fuzz::Check;

namespace {

bool SameRecord(const PlayerRecord& a, const PlayerRecord& b) {
  return a.Name == b.Name && a.LastPlayed == b.LastPlayed && a.Cash == b.Cash &&
         a.PlaysLeft == b.PlaysLeft && a.Reserved == b.Reserved && a.MakeupDays == b.MakeupDays;
}

// The record's layout: a length byte, then the name's 20 bytes; a length
// byte, then the date's 8 bytes.
constexpr size_t kNameLengthAt = 0;
constexpr size_t kDateLengthAt = 21;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string contents = fuzz::Text(data, size);
  const size_t count = size / kPlayerRecordSize;
  for (size_t i = 0; i < count; ++i) {
    const std::string raw = contents.substr(i * kPlayerRecordSize, kPlayerRecordSize);
    const PlayerRecord record = DecodePlayerRecord(raw);
    Check(record.Name.size() <= kPlayerNameSize && record.LastPlayed.size() <= 8,
          "a text longer than its field");
    PlayerRecord inPlace;
    DecodePlayerRecordAt(raw.data(), inPlace);
    Check(SameRecord(record, inPlace), "decoding in place differs");

    const std::string written = EncodePlayerRecord(record, raw);
    Check(written.size() == kPlayerRecordSize, "a written record is not 43 bytes");
    Check(SameRecord(DecodePlayerRecord(written), record), "a record does not read back");
    // Lengths within their fields: the bytes come back as they were.
    if (static_cast<uint8_t>(raw[kNameLengthAt]) <= kPlayerNameSize &&
        static_cast<uint8_t>(raw[kDateLengthAt]) <= 8)
      Check(written == raw, "a record written over its own bytes changed them");

    // The search finds this record or an earlier one of the same name (as
    // names compare: without regard to letter case).
    const int64_t found = FindPlayerRecord(contents, 0, record.Name);
    Check(found >= 0 && found <= static_cast<int64_t>(i), "a record is not found by its name");
    Check(SameName(DecodePlayerRecord(contents.substr(static_cast<size_t>(found) * kPlayerRecordSize,
                                                      kPlayerRecordSize))
                       .Name,
                   record.Name),
          "the search found another name");
  }
  // A partial record at the end reads as if filled with zeros; a search
  // from outside the file finds nothing.
  DecodePlayerRecord(contents.substr(count * kPlayerRecordSize));
  Check(FindPlayerRecord(contents, static_cast<int64_t>(count), "") == -1 &&
            FindPlayerRecord(contents, -1, "") == -1,
        "a search from outside the file found a record");

  // The weekly reset: every whole record gets the week's cash, the plays
  // and the date, and keeps its name; a partial record stays as it was.
  const std::string reset = ResetPlayerRecords(contents, "12-21-26", 3);
  Check(reset.size() == contents.size(), "the reset changed the file's size");
  Check(std::memcmp(reset.data() + count * kPlayerRecordSize,
                    contents.data() + count * kPlayerRecordSize,
                    size - count * kPlayerRecordSize) == 0,
        "the reset changed a partial record");
  for (size_t i = 0; i < count; ++i) {
    const PlayerRecord before = DecodePlayerRecord(contents.substr(i * kPlayerRecordSize, kPlayerRecordSize));
    const PlayerRecord after = DecodePlayerRecord(reset.substr(i * kPlayerRecordSize, kPlayerRecordSize));
    Check(after.Name == before.Name && after.Cash == kWeeklyCash && after.PlaysLeft == 3 &&
              after.MakeupDays == 0 && after.LastPlayed == "12-21-26",
          "a record not reset for the new week");
  }
  return 0;
}
