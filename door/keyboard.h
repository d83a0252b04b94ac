// Door keyboard input and time limits.
#pragma once

#include <cstdint>

#include "door/caller_info.h"

uint8_t DoorReadKey();
uint8_t ReadLocalKey();
int16_t MinutesOnline();
int16_t MinutesLeft();
// Waits up to n seconds for a byte from the caller: 0..255, or -1.
int16_t WaitComChar(int16_t n);
bool AnsiDetect();
// Takes DoorState.StartTime from the clock.
void TakeStartTime();
// The carrier-loss exit: message to both ends, program end with code 0.
[[noreturn]] void CarrierLossExit();
