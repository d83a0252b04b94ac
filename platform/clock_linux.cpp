#include <time.h>

#include "platform/clock.h"

namespace platform {

DateTime GetDateTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_wday,        local.tm_hour,    local.tm_min,
                  local.tm_sec,         static_cast<int>(now.tv_nsec / 10000000)};
}

int64_t UtcSecondsNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec);
}

int64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

uint16_t BiosTickCount() {
  // 18.2 ticks a second: 182 ticks every 10 seconds.
  return static_cast<uint16_t>(MonotonicMilliseconds() * 182 / 10000);
}

}  // namespace platform
