#include "utility/calendar.h"

#include <cstdint>
#include <string>

#include "utility/strings.h"

namespace {

// The LongInt arithmetic of the DOS run time: every result wraps to 32 bits
// (well-defined conversion since C++20), so a wild day number gives a wild
// date but never undefined behaviour. Division truncates toward zero, as
// C++'s does.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(value); }

// Characters index..index+count-1 (1-based) of the text, as far as they exist.
std::string Copy(const std::string& text, size_t index, size_t count) {
  if (index > text.size()) return {};
  return text.substr(index - 1, count);
}

}  // namespace

int32_t DayNumber(const std::string& dateText) {
  const std::string date = dateText.substr(0, 8);
  int32_t year = TextToInt(Copy(date, 7, 2));
  const int32_t month = TextToInt(Copy(date, 1, 2));
  const int32_t day = TextToInt(Copy(date, 4, 2));
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31) return -1;
  if (year < 100) year += 1900;

  // Fliegel and Van Flandern; the fields are small enough that nothing can
  // overflow here.
  const int32_t a = (month - 14) / 12;
  return day - 32075 + (1461 * (year + 4800 + a)) / 4 + (367 * (month - 2 - 12 * a)) / 12 -
         (3 * ((year + 4900 + a) / 100)) / 4;
}

std::string DateOfDayNumber(int32_t dayNumber) {
  // The inverse formula of Fliegel and Van Flandern, each step wrapped to 32
  // bits before it is divided.
  int32_t l = Wrap(int64_t{dayNumber} + 68569);
  const int32_t n = Wrap(4 * int64_t{l}) / 146097;
  l = Wrap(int64_t{l} - Wrap(146097 * int64_t{n} + 3) / 4);
  const int32_t i = Wrap(4000 * (int64_t{l} + 1)) / 1461001;
  l = Wrap(int64_t{l} - Wrap(1461 * int64_t{i}) / 4 + 31);
  const int32_t j = Wrap(80 * int64_t{l}) / 2447;
  const int32_t day = Wrap(int64_t{l} - Wrap(2447 * int64_t{j}) / 80);
  l = j / 11;
  const int32_t month = Wrap(int64_t{j} + 2 - 12 * int64_t{l});
  const int32_t year = Wrap(100 * (int64_t{n} - 49) + i + l);

  // The fields are built by the 16-bit IntToText, so they are cut to their
  // low 16 bits on the way, and the text is MM-DD-YYYY at first.
  std::string text = IntToText(static_cast<int16_t>(month), 2) + "-" +
                     IntToText(static_cast<int16_t>(day), 2) + "-" +
                     IntToText(static_cast<int16_t>(year), 4);
  text.resize(10);
  if (text[0] == ' ') text[0] = '0';
  if (text[3] == ' ') text[3] = '0';
  text.erase(6, 2);
  return text;
}

std::string AddDays(const std::string& dateText, int16_t days) {
  return DateOfDayNumber(Wrap(int64_t{DayNumber(dateText)} + days));
}
