#include "door/keyboard.h"

#include <algorithm>
#include <string>

#include "door/caller_info.h"
#include "door/com.h"
#include "door/environment.h"
#include "door/screen.h"
#include "door/status.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/wait.h"

namespace {

constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kIdlePeriodSeconds = 60;
constexpr int kIdlePeriodsAllowed = 3;

const char* const kKeyboardExpired = "Keyboard input time has expired!";
const char* const kTimeExpired = "Sorry, your time has expired!";
const char* const kCarrierLost = "Loss of Carrier Detected!  Returning to BBS!";

int32_t SecondsNow() {
  return platform::SecondsOfDay(platform::GetDateTime());
}

// The time of day the call started, in seconds.
int32_t StartSeconds() {
  const TimeOfDay& start = DoorState.StartTime;
  return platform::SecondsOfDay(start.hour, start.minute, start.second);
}

// Seconds from one time of day to a later one, across midnight once.
int32_t SecondsBetween(int32_t from, int32_t to) {
  return to >= from ? to - from : to + kSecondsPerDay - from;
}

void ShowExitMessage(const char* message) {
  DoorGotoXY(1, 23);
  DoorSetColor(14, 0);
  DoorWriteLn("");
  DoorWriteLn(message);
}

[[noreturn]] void TimeExit(const char* message) {
  ShowExitMessage(message);
  platform::Delay(1000);
  platform::Halt(0);
}

// Milliseconds until the time of day reaches the given whole second
// (counted from the current second), so that the wait wakes when a limit
// can first be reached and not before.
int MillisecondsUntil(int32_t secondsAhead) {
  if (secondsAhead <= 0) return 0;
  platform::DateTime now = platform::GetDateTime();
  int64_t ms = int64_t{secondsAhead} * 1000 - now.hundredths * 10;
  return static_cast<int>(std::clamp<int64_t>(ms, 1, 3600 * 1000));
}

// How long the key wait may block: until the next inactivity period ends or
// the caller's time runs out, whichever comes first.
int WaitTimeout(int32_t t0) {
  int32_t now = SecondsNow();
  int32_t idleAhead = kIdlePeriodSeconds + 1 - SecondsBetween(t0, now);
  int32_t online = SecondsBetween(StartSeconds(), now);
  int32_t timeAhead = int32_t{CallerInfo.TimeLeft} * 60 - online;
  int timeout = MillisecondsUntil(std::min(idleAhead, timeAhead));
  int keyWait = platform::ConsoleKeyWaitMs();
  if (keyWait >= 0) timeout = std::min(timeout, keyWait);
  return std::max(timeout, 1);
}

// Blocks until a key, a byte from the caller, a signal or the next deadline.
void WaitForKey(int32_t t0) {
  unsigned events = platform::WaitForEvents(WaitTimeout(t0), DoorRemote());
  if (events == platform::kWaitTimeout && platform::ConsoleKeyWaitMs() >= 0)
    platform::ConsoleKeyTimeout();
  // A hang-up ends a waiting door at once; a BBS reuses the node soon.
  if (platform::HangupSignalled() || platform::BreakSignalled())
    CarrierLossExit();
}

}  // namespace

void TakeStartTime() {
  platform::DateTime now = platform::GetDateTime();
  DoorState.StartTime = TimeOfDay{now.hour, now.minute, now.second};
}

[[noreturn]] void CarrierLossExit() {
  ShowExitMessage(kCarrierLost);
  platform::Halt(0);
}

uint8_t ReadLocalKey() {
  uint8_t c = platform::ConsoleReadKey();
  if (c != 0) return c;
  HandleSysopKey(platform::ConsoleReadKey());
  return 0;
}

uint8_t DoorReadKey() {
  for (;;) {
    int32_t t0 = SecondsNow();
    DrawStatusLine(false);
    int idle = 0;
    if (DoorRemote() && !ComCarrier()) CarrierLossExit();
    bool sysopKeyServed = false;
    while (!sysopKeyServed) {
      if (platform::ConsoleKeyPressed()) {
        uint8_t c = ReadLocalKey();
        if (c != 0) return c;
        sysopKeyServed = true;
        continue;
      }
      if (DoorRemote()) {
        if (ComCharReady()) return static_cast<uint8_t>(ComReadChar());
        if (!ComCarrier()) CarrierLossExit();
      }
      if (SecondsBetween(t0, SecondsNow()) > kIdlePeriodSeconds) {
        DrawStatusLine(false);
        t0 = SecondsNow();
        if (++idle >= kIdlePeriodsAllowed) TimeExit(kKeyboardExpired);
      }
      if (MinutesLeft() < 1) TimeExit(kTimeExpired);
      if (DoorState.MultitaskerKind != 0) ReleaseTimeSlice();
      WaitForKey(t0);
    }
  }
}

int16_t MinutesOnline() {
  return static_cast<int16_t>(SecondsBetween(StartSeconds(), SecondsNow()) / 60);
}

int16_t MinutesLeft() {
  return static_cast<int16_t>(CallerInfo.TimeLeft - MinutesOnline());
}

int16_t WaitComChar(int16_t n) {
  int32_t ticks = int32_t{n} * 18;
  uint16_t t = platform::BiosTickCount();
  for (;;) {
    if (!ComCarrier()) platform::Halt(0);
    if (ComCharReady()) return static_cast<int16_t>(ComReadChar() & 0xFF);
    uint16_t now = platform::BiosTickCount();
    if (now != t) {
      // Every tick that passed costs one, as if each had been seen.
      ticks -= static_cast<uint16_t>(now - t);
      t = now;
      if (ticks <= 0) return -1;
    }
    // One tick is 1/18.2 second: wake for the last of the budget.
    int ms = static_cast<int>(ticks * 10000 / 182) + 1;
    platform::WaitForEvents(ms, true);
    if (platform::HangupSignalled()) platform::Halt(0);
  }
}

bool AnsiDetect() {
  if (!DoorRemote()) return true;
  while (ComCarrier() && ComCharReady()) ComReadChar();
  DoorWrite("\x1b[6n\b \b\b \b\b \b\b \b");
  int16_t c = WaitComChar(CallerInfo.BaudRate < 2400 ? 6 : 3);
  if (c != 0x1B) return false;
  while (ComCarrier()) {
    if (WaitComChar(1) == -1) break;
  }
  return true;
}
