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
// A hang-up met outside a key wait (a signal, or the local console's
// terminal gone, as at the local logon's name prompt): the program ends
// with code 0, as every hang-up does.
[[noreturn]] void HangupExit();
