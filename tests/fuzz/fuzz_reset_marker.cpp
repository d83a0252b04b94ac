// The reset marker ("reset.dat") on the fuzzer's input: its first line, at
// most 8 characters, is the date of the last weekly reset. The date rules
// that read it must hold for whatever it holds: a day is never due against
// itself, a marker after today is none, a date read back from its day
// number is that day, and the Monday of a week is at most six days before.

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/weekly_reset.h"
#include "tests/fuzz/fuzz_check.h"
#include "utility/calendar.h"
#include "utility/text_file.h"

using fuzz::Check;

namespace {

// The day numbers of the two-digit years' century, 01-01-00 .. 12-31-99.
const int32_t kFirstDay = DayNumber("01-01-00");
const int32_t kLastDay = DayNumber("12-31-99");

bool InCentury(int64_t day) { return day >= kFirstDay && day <= kLastDay; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextReader reader(fuzz::Text(data, size));
  const std::string line = reader.ReadLine(8);
  Check(fuzz::IsReadLine(line, 8), "the marker's line is no line of 8");
  // The next line, when there is one, plays today's date; the byte after
  // it the day of the week and a number of days.
  const std::string today = reader.ReadLine(8);
  const uint8_t extra = reader.Eof() ? 0 : reader.ReadChar();

  Check(!MondayResetDue(line, line) && !MidweekResetDue(line, line), "a reset due against its own day");

  const int32_t day = DayNumber(line);
  if (day >= 0) {
    if (InCentury(day)) {
      Check(DayNumber(DateOfDayNumber(day)) == day, "a date does not read back as its day");
      const int16_t days = static_cast<int16_t>(static_cast<int8_t>(extra));
      if (InCentury(int64_t{day} + days))
        Check(DayNumber(AddDays(line, days)) == day + days, "adding days gave another day");
      if (InCentury(int64_t{day} + 7))
        Check(MidweekResetDue(AddDays(line, 7), line) && MondayResetDue(AddDays(line, 7), line),
              "a week later is no reset");
      if (InCentury(int64_t{day} + 7))
        Check(!MidweekResetDue(line, AddDays(line, 7)) && !MondayResetDue(line, AddDays(line, 7)),
              "a marker after today is a reset");
    }
  }

  const int32_t now = DayNumber(today);
  if (now >= 0 && InCentury(now - 6)) {
    const int32_t monday = DayNumber(MondayOfWeek(today, extra % 7));
    Check(monday <= now && monday >= now - 6, "the Monday is not in the week");
  }
  return 0;
}
