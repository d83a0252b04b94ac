#include "door/screen_size.h"

#include "door/caller_info.h"
#include "door/door_state.h"
#include "door/screen.h"
#include "door/serial.h"
#include "platform/wait.h"

namespace {

const char* const kTooSmall = "Talvo Poker needs an 80 x 25 screen.";
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kReadingMs = 2000;

bool TooSmall(int width, int height) { return width < kColumns || height < kRows; }

// The newest size known: the client's window size, else the drop file's.
bool KnownTooSmall() {
  int width = 0, height = 0;
  if (DoorRemote() && ComScreenSize(width, height)) return TooSmall(width, height);
  return CallerInfo.ScreenWidth > 0 && TooSmall(CallerInfo.ScreenWidth, CallerInfo.ScreenHeight);
}

}  // namespace

void DoorTellScreenSizeAtStart() {
  if (DoorState.ScreenSizeTold || !KnownTooSmall()) return;
  DoorState.ScreenSizeTold = true;
  DoorWriteLn(kTooSmall);
  platform::Delay(kReadingMs);
}

void DoorTellScreenSize() {
  if (DoorState.ScreenSizeTold || !KnownTooSmall()) return;
  DoorGotoXY(1, 1);
  DoorTellScreenSizeAtStart();
}
