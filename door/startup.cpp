#include "door/startup.h"

#include "door/com.h"
#include "door/screen.h"
#include "platform/console.h"

void DoorExitProcedure() {
  DoorSetColor(7, 0);
  ComClose();
  platform::ConsoleSetTextAttr(0x07);
  platform::ConsoleWindow(1, 24, 80, 25);
  platform::ConsoleClrScr();
}
