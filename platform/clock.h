// Time: the local date and time of the system clock, the BIOS timer tick
// counter, and waits that block.
#pragma once

#include <cstdint>

namespace platform {

struct DateTime {
  int year;       // four digits
  int month;      // 1..12
  int day;        // 1..31
  int dayOfWeek;  // 0 Sunday .. 6 Saturday, as DOS gives it
  int hour;       // 0..23
  int minute;
  int second;
  int hundredths;
};

// Seconds since midnight of a time of day.
constexpr int SecondsOfDay(int hour, int minute, int second) {
  return (hour * 60 + minute) * 60 + second;
}
constexpr int SecondsOfDay(const DateTime& t) { return SecondsOfDay(t.hour, t.minute, t.second); }

DateTime GetDateTime();

// Seconds since 1970-01-01 00:00:00 UTC by the system clock: for times a
// file gives in UTC, whatever the local time zone.
int64_t UtcSecondsNow();

// The BIOS timer tick count: 18.2 ticks a second, a 16-bit counter that
// wraps.
uint16_t BiosTickCount();

// Milliseconds of a monotonic clock.
int64_t MonotonicMilliseconds();

}  // namespace platform
