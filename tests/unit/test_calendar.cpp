#include "utility/calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// Julian Day Numbers of a few Gregorian dates, from published tables.
constexpr int32_t kJan1st1900 = 2415021;
constexpr int32_t kDec25th1994 = 2449712;
constexpr int32_t kDec31st1999 = 2451544;

TEST(DayNumber, ReadsDatesAndRefusesWhatIsNoDate) {
  struct Case {
    std::string text;
    int32_t expected;
  };
  const Case cases[] = {
      {"12-25-94", kDec25th1994},
      {"12/25/94", kDec25th1994},
      {"12x25y94", kDec25th1994},
      {"01-01-95", kDec25th1994 + 7},
      {"01-01-00", kJan1st1900},
      {"12-31-99", kDec31st1999},
      {"01-01-70", 2440588},
      // Spaces around a single digit read as that digit.
      {"1 -5 -95", kDec25th1994 + 11},
      {" 1- 5-95", kDec25th1994 + 11},
      {"01-05-95 and more", kDec25th1994 + 11},
      // Only the first 8 characters count: the year field is 19.
      {"12-25-1994", DayNumber("12-25-19")},
      // Month, day or year out of range, missing or no number.
      {"13-01-95", -1},
      {"00-10-95", -1},
      {"01-00-95", -1},
      {"01-32-95", -1},
      {"1-5-95", -1},
      {"01-01--5", -1},
      {"", -1},
      {"01", -1},
      {"not a date", -1},
      {"ab-cd-ef", -1},
      {std::string(8, '\0'), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(DayNumber(c.text), c.expected);
  }
}

TEST(DayNumber, FollowsTheGregorianLeapYearRule) {
  struct Case {
    std::string text;
    std::string sameDayAs;
    int32_t offset;
  };
  // Every day of 29 to 31 is taken, in any month, and runs on into the next.
  const Case cases[] = {
      {"02-29-96", "02-28-96", 1},
      {"03-01-96", "02-29-96", 1},
      {"02-29-95", "03-01-95", 0},
      {"02-31-95", "03-03-95", 0},
      {"04-31-95", "05-01-95", 0},
      // Year field 00 is 1900, which is no leap year.
      {"02-29-00", "03-01-00", 0},
      {"12-31-99", "01-01-00", 36523},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " vs " + c.sameDayAs);
    EXPECT_EQ(DayNumber(c.text), DayNumber(c.sameDayAs) + c.offset);
  }
}

TEST(DateOfDayNumber, GivesZeroFilledMonthDayAndYear) {
  struct Case {
    int32_t dayNumber;
    std::string expected;
  };
  const Case cases[] = {
      {kDec25th1994, "12-25-94"},
      {kDec25th1994 + 7, "01-01-95"},
      {kJan1st1900, "01-01-00"},
      {kDec31st1999, "12-31-99"},
      {kDec31st1999 + 1, "01-01-00"},
      {kDec31st1999 + 60, "02-29-00"},
      // Near the start of the Julian period the year is negative: its digits
      // past the century stand where they fall.
      {-1, "11-23-71"},
      {0, "11-24-71"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dayNumber);
    EXPECT_EQ(DateOfDayNumber(c.dayNumber), c.expected);
  }
}

TEST(DateOfDayNumber, ReadsBackEveryDayOfTheCentury) {
  for (int32_t n = kJan1st1900; n <= kDec31st1999; ++n) {
    const std::string text = DateOfDayNumber(n);
    ASSERT_EQ(text.size(), 8u);
    ASSERT_EQ(DayNumber(text), n) << text;
  }
}

TEST(DateOfDayNumber, AlwaysGivesEightCharacters) {
  const int32_t wild[] = {std::numeric_limits<int32_t>::min(), -2000000000, -68570, -68569,
                          -32768, 1, 1000000000, std::numeric_limits<int32_t>::max()};
  for (int32_t n : wild) {
    SCOPED_TRACE(n);
    EXPECT_EQ(DateOfDayNumber(n).size(), 8u);
  }
}

TEST(AddDays, StepsBothWaysAcrossMonthsAndYears) {
  struct Case {
    std::string text;
    int16_t days;
    std::string expected;
  };
  const Case cases[] = {
      {"12-31-94", 1, "01-01-95"},
      {"03-01-96", -1, "02-29-96"},
      {"03-01-00", -1, "02-28-00"},
      {"12-25-94", 0, "12-25-94"},
      {"12/25/94", 7, "01-01-95"},
      {"01-08-95", -7, "01-01-95"},
      {"02-29-95", 0, "03-01-95"},
      {"12-31-99", 1, "01-01-00"},
      {"01-01-95", 365, "01-01-96"},
      {"01-01-96", 366, "01-01-97"},
      // A text that is no date counts as day number -1.
      {"no date", 0, "11-23-71"},
      {"13-01-95", 1, DateOfDayNumber(0)},
      {"", -1, DateOfDayNumber(-2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " + " + std::to_string(c.days));
    EXPECT_EQ(AddDays(c.text, c.days), c.expected);
  }
}

TEST(AddDays, WidensTheSixteenBitCountWithItsSign) {
  const int16_t counts[] = {std::numeric_limits<int16_t>::min(), -32767, -1, 32767};
  for (int16_t days : counts) {
    SCOPED_TRACE(days);
    EXPECT_EQ(AddDays("01-01-95", days), DateOfDayNumber(kDec25th1994 + 7 + days));
  }
  EXPECT_EQ(AddDays("01-01-95", std::numeric_limits<int16_t>::min()), "04-15-05");
  EXPECT_EQ(AddDays("01-01-00", std::numeric_limits<int16_t>::max()), "09-18-89");
}

}  // namespace
