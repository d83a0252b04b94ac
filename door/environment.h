// Multitasker detection and giving idle time back.
#pragma once

#include <cstdint>

extern int16_t MultitaskerKind;

int16_t DetectMultitasker();
void ReleaseTimeSlice();
