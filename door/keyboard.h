// Door keyboard input and time limits.
#pragma once

#include <cstdint>

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0;
};
extern TimeOfDay StartTime;

uint8_t DoorReadKey();
uint8_t ReadLocalKey();
int16_t MinutesOnline();
int16_t MinutesLeft();
// Waits up to n seconds for a byte from the caller: 0..255, or -1.
int16_t WaitComChar(int16_t n);
bool AnsiDetect();
// Takes StartTime from the clock.
void TakeStartTime();
// The carrier-loss exit: message to both ends, program end with code 0.
[[noreturn]] void CarrierLossExit();
