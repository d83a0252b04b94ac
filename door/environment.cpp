#include "door/environment.h"

// None of the multitaskers the door knows of exists here, and the key wait
// blocks instead of polling, so there is no idle time to give back.
int16_t MultitaskerKind = 0;

int16_t DetectMultitasker() {
  MultitaskerKind = 0;
  return MultitaskerKind;
}

void ReleaseTimeSlice() {}
