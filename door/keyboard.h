// Door keyboard input and time limits.
#pragma once

#include <cstdint>


uint8_t DoorReadKey();
uint8_t ReadLocalKey();
int16_t MinutesOnline();
int16_t MinutesLeft();
// Waits up to n seconds for a byte from the caller: 0..255, or -1.
int16_t WaitComChar(int16_t n);
bool AnsiDetect();
// Asks the caller's terminal whether it shows UTF-8: true when it answers
// that a UTF-8 character moved its cursor one column; false when it moved
// more, or no answer came in the time the ANSI probe waits.
bool Utf8Detect();
// Takes the call's start: DoorState.StartTime from the time of day, and the
// monotonic reading that the time limit and MinutesOnline count from.
void TakeStartTime();
// The key waits' counts and the call's start as before TakeStartTime: no
// wait in progress, no limit reached.
void KeyWaitReset();
// The carrier-loss exit: message to both ends, program end with code 0.
[[noreturn]] void CarrierLossExit();
// A hang-up met outside a key wait (a signal, or the local console's
// terminal gone, as at the local logon's name prompt): the program ends
// with code 0, as every hang-up does.
[[noreturn]] void HangupExit();
