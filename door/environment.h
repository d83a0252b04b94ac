// Multitasker detection and giving idle time back. The kind found is kept
// in DoorState.MultitaskerKind.
#pragma once

#include <cstdint>

int16_t DetectMultitasker();
void ReleaseTimeSlice();
