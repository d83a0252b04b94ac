// Date arithmetic on date texts: MM-DD-YY or MM/DD/YY with two-digit years
// (00 is 1900), and 32-bit Julian Day Numbers.
#pragma once

#include <cstdint>
#include <string>

// The Julian Day Number of the date in the first 8 characters of the text,
// or -1 when the text is no date.
int32_t DayNumber(const std::string& dateText);
// The date of a day number as MM-DD-YY.
std::string DateOfDayNumber(int32_t dayNumber);
// The date text moved by a signed number of days, as MM-DD-YY.
std::string AddDays(const std::string& dateText, int16_t days);
