// What sign-on learns of the caller's day, and the date texts it makes.
#pragma once

#include <cstdint>
#include <string>

struct SignOnStateRecord {
  std::string Today;  // MM/DD/YY
  uint16_t DayOfWeek = 0;
  uint16_t WeekdayNumber = 0;  // Monday 1 .. Sunday 7
  std::string PlayerName;
  bool IsNewPlayer = false;
  std::string PreviousPlayDate;
  uint16_t MissedDays = 0;
  uint16_t MakeupAvailable = 0;
  bool MakeupTaken = false;
  int16_t RefusalMark = 0;
  bool WeeklyResetDone = false;
  std::string ThisMonday;
};

// A date text of day, month and year: order 1 MDY, 2 DMY, 3 YMD, 4 YDM,
// 5 DYM, 6 MYD (any other order gives the empty text); zeroPad pads day and
// month to two digits, shortYear keeps the last two of a four-digit year.
std::string FormatDate(int day, int month, int year, bool zeroPad, bool shortYear,
                       char separator, int order);
