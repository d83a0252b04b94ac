#include "door/keyboard.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "door/caller_info.h"
#include "door/door_log.h"
#include "door/door_state.h"
#include "door/screen.h"
#include "door/serial.h"
#include "door/status.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/wait.h"

namespace {

constexpr int64_t kIdlePeriodMs = 60 * 1000;
constexpr int kIdlePeriodsAllowed = 3;

const char* const kKeyboardExpired = "Keyboard input time has expired!";
const char* const kTimeExpired = "Sorry, your time has expired!";
const char* const kCarrierLost = "Loss of Carrier Detected!  Returning to BBS!";

// The time the probes give the caller's terminal to answer.
int16_t ProbeAnswerSeconds() { return CallerInfo.BaudRate < 2400 ? 6 : 3; }

// The limits measure the call with the monotonic clock, never with the
// time of day: a clock set back or forward, or a change of summer time,
// neither ends a call nor gives it more time. A period or a minute counts
// whole seconds of the call, as the time of day's seconds did.

// The inactivity count: when the current period began (monotonic
// milliseconds) and how many periods of more than 60 seconds have passed
// without a key.
struct IdleCount {
  int64_t t0 = 0;
  int periods = 0;
};

// The inactivity count of the key wait in progress, which output held by
// the caller (XOFF, or a caller who reads nothing) goes on counting; a hold
// outside a key wait counts from its own start.
struct KeyWaitRecord {
  bool waiting = false;
  IdleCount count;
  IdleCount hold;
};

KeyWaitRecord KeyWait;

// Type-ahead taken as a streak: once a key read has done its whole round
// (the status line, the carrier, the limits, the local keyboard) and
// returned a caller's byte, the bytes already waiting behind it are handed
// out at once, for as long as the game reads them without showing anything
// and without waiting in between. Nothing the round would do could differ
// then but by the clock, and no time passes but the few microseconds of
// the streak itself, which is cut after kStreakMax keys: a flood of input
// costs what its bytes cost, and a local key or a limit is seen a streak
// later at most.
struct KeyStreakRecord {
  bool open = false;
  int keys = 0;
  unsigned long waits = 0;
  unsigned long output = 0;
};

constexpr int kStreakMax = 256;

KeyStreakRecord KeyStreak;

// When the call began (monotonic milliseconds), and whether a limit has
// ended it: output still held then is dropped at once.
struct CallTimeRecord {
  int64_t startMs = 0;
  bool limitEnded = false;
};

CallTimeRecord CallTime;

int64_t NowMs() { return platform::MonotonicMilliseconds(); }

// Whole seconds from a monotonic reading to now.
int64_t SecondsSince(int64_t fromMs) { return (NowMs() - fromMs) / 1000; }

void ShowExitMessage(const char* message) {
  DoorGotoXY(1, 23);
  DoorSetColor(14, 0);
  DoorWriteLn("");
  DoorWriteLn(message);
}

[[noreturn]] void TimeExit(const char* message) {
  CallTime.limitEnded = true;
  DoorSetEndReason(message == kKeyboardExpired ? "inactivity" : "time up");
  ShowExitMessage(message);
  platform::Delay(1000);
  platform::Halt(0);
}

// Milliseconds until the next inactivity period ends or the caller's time
// runs out, whichever comes first; at least 1, at most an hour.
int LimitTimeout(int64_t t0) {
  const int64_t now = NowMs();
  // A period ends once more than 60 whole seconds have passed.
  const int64_t idleEnd = t0 + kIdlePeriodMs + 1000;
  // Time is up once TimeLeft whole minutes of the call have passed.
  const int64_t timeEnd = CallTime.startMs + int64_t{CallerInfo.TimeLeft} * 60 * 1000;
  const int64_t ms = std::min(idleEnd, timeEnd) - now;
  return static_cast<int>(std::clamp<int64_t>(ms, 1, 3600 * 1000));
}

// How long the key wait may block: to the next limit, or less while the
// console waits for the rest of a key sequence.
int WaitTimeout(int64_t t0) {
  int timeout = LimitTimeout(t0);
  int keyWait = platform::ConsoleKeyWaitMs();
  if (keyWait >= 0) timeout = std::min(timeout, keyWait);
  return std::max(timeout, 1);
}

// Counts an inactivity period that has ended (the status line's clock is
// redrawn then). Returns the message of the limit reached, or nullptr.
const char* LimitReached(IdleCount& count) {
  if (SecondsSince(count.t0) * 1000 > kIdlePeriodMs) {
    DrawStatusLine(false);
    count.t0 = NowMs();
    if (++count.periods >= kIdlePeriodsAllowed) return kKeyboardExpired;
  }
  if (MinutesLeft() < 1) return kTimeExpired;
  return nullptr;
}

// The idle step of a key wait: the limits.
void IdleStep() {
  if (const char* message = LimitReached(KeyWait.count)) TimeExit(message);
}

// The limits of the call while the caller's XOFF holds output: the carrier,
// the inactivity limit (of the key wait in progress, or from the start of
// the hold: a chat's key waits count no inactivity) and the time limit.
int WatchHeldOutput(bool holdStarts, bool mayEnd) {
  const bool inKeyWait = KeyWait.waiting && !DoorState.ChatActive;
  if (holdStarts && !inKeyWait) KeyWait.hold = IdleCount{NowMs(), 0};
  IdleCount& count = inKeyWait ? KeyWait.count : KeyWait.hold;
  if (!ComCarrier()) {
    if (mayEnd) CarrierLossExit();
    return -1;
  }
  if (CallTime.limitEnded) return 0;
  if (const char* message = LimitReached(count)) {
    if (!mayEnd) return 0;
    TimeExit(message);
  }
  return LimitTimeout(count.t0);
}

// Blocks until a key, a byte from the caller, a signal or the next deadline.
void WaitForKey(int64_t t0) {
  unsigned events = platform::WaitForEvents(WaitTimeout(t0), DoorRemote());
  if (events == platform::kWaitTimeout && platform::ConsoleKeyWaitMs() >= 0)
    platform::ConsoleKeyTimeout();
  // A hang-up ends a waiting door at once; a BBS reuses the node soon.
  if (platform::HangupSignalled() || platform::BreakSignalled())
    CarrierLossExit();
}

}  // namespace

void KeyWaitReset() {
  KeyWait = KeyWaitRecord{};
  CallTime = CallTimeRecord{};
}

void TakeStartTime() {
  platform::DateTime now = platform::GetDateTime();
  DoorState.StartTime = TimeOfDay{now.hour, now.minute, now.second};
  CallTime.startMs = NowMs();
  ComSetHoldWatch(WatchHeldOutput);
}

[[noreturn]] void CarrierLossExit() {
  DoorSetEndReason("carrier loss");
  ShowExitMessage(kCarrierLost);
  platform::Halt(0);
}

[[noreturn]] void HangupExit() {
  DoorSetEndReason("carrier loss");
  platform::Halt(0);
}

uint8_t ReadLocalKey() {
  uint8_t c = platform::ConsoleReadKey();
  if (c != 0) return c;
  HandleSysopKey(platform::ConsoleReadKey());
  return 0;
}

// The next byte of the streak, or -1 when the streak ends and the key
// read makes its whole round.
int StreakKey() {
  KeyStreakRecord& streak = KeyStreak;
  if (!streak.open) return -1;
  if (streak.keys < kStreakMax && !DoorState.ChatActive && streak.waits == platform::WaitCount() &&
      streak.output == DoorOutputCount() && !platform::HangupSignalled() &&
      !platform::BreakSignalled() && ComCharReady()) {
    ++streak.keys;
    return static_cast<uint8_t>(ComReadChar());
  }
  streak.open = false;
  return -1;
}

// A caller's byte that the whole round returns opens a streak.
uint8_t OpenStreak(uint8_t c) {
  KeyStreak = KeyStreakRecord{true, 0, platform::WaitCount(), DoorOutputCount()};
  return c;
}

uint8_t DoorReadKey() {
  if (const int c = StreakKey(); c >= 0) return static_cast<uint8_t>(c);
  // A sysop key may read keys of its own (the chat): the outer wait's count
  // is put back afterwards.
  struct Scope {
    KeyWaitRecord saved = KeyWait;
    Scope() { KeyWait.waiting = true; }
    ~Scope() { KeyWait = saved; }
  } scope;
  // The limits come before a key that is already waiting, so that type-ahead
  // does not carry a caller past them. The split-screen chat reads only keys
  // that wait, and is not bound by the limits: it takes its key first.
  const bool limitsFirst = !DoorState.ChatActive;
  for (;;) {
    KeyWait.count = IdleCount{NowMs(), 0};
    DrawStatusLine(false);
    if (DoorRemote() && !ComCarrier()) CarrierLossExit();
    bool sysopKeyServed = false;
    while (!sysopKeyServed) {
      if (limitsFirst) IdleStep();
      if (platform::ConsoleKeyPressed()) {
        uint8_t c = ReadLocalKey();
        if (c != 0) return c;
        sysopKeyServed = true;
        continue;
      }
      if (DoorRemote()) {
        if (ComCharReady()) {
          const auto c = static_cast<uint8_t>(ComReadChar());
          return limitsFirst ? OpenStreak(c) : c;
        }
        if (!ComCarrier()) CarrierLossExit();
      }
      if (!limitsFirst) IdleStep();
      WaitForKey(KeyWait.count.t0);
    }
  }
}

int16_t MinutesOnline() { return static_cast<int16_t>(SecondsSince(CallTime.startMs) / 60); }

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
  int16_t c = WaitComChar(ProbeAnswerSeconds());
  if (c != 0x1B) return false;
  while (ComCarrier()) {
    if (WaitComChar(1) == -1) break;
  }
  return true;
}

bool Utf8Detect() {
  if (!DoorRemote()) return false;
  while (ComCarrier() && ComCharReady()) ComReadChar();
  // From column 1, an e with an acute accent in UTF-8 moves a UTF-8
  // terminal's cursor one column and a code page 437 one's two; the cursor
  // report says which. Only the caller's terminal is asked: the local
  // screen stays as it is.
  ComSendString("\r\xC3\xA9\x1b[6n");
  ComFlush();
  int16_t c = WaitComChar(ProbeAnswerSeconds());
  // The answer is ESC [ row ; column R; keys typed meanwhile are passed over.
  for (int skipped = 0; c != -1 && c != 0x1B && skipped < 64; ++skipped) c = WaitComChar(1);
  std::string answer;
  while (c != -1 && c != 'R' && answer.size() < 16) {
    answer += static_cast<char>(c);
    c = WaitComChar(1);
  }
  ComSendString("\r   \r");
  const size_t semicolon = answer.find(';');
  if (c != 'R' || answer.rfind("\x1b[", 0) != 0 || semicolon == std::string::npos) return false;
  return std::atoi(answer.c_str() + semicolon + 1) == 2;
}
