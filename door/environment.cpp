#include "door/environment.h"

#include "door/caller_info.h"

// None of the multitaskers the door knows of exists here, and the key wait
// blocks instead of polling, so there is no idle time to give back.
int16_t DetectMultitasker() {
  DoorState.MultitaskerKind = 0;
  return DoorState.MultitaskerKind;
}

void ReleaseTimeSlice() {}
