#include "door/startup.h"

#include "door/com.h"
#include "door/screen.h"
#include "platform/console.h"
#include "platform/process.h"

void DoorExitProcedure() {
  DoorSetColor(7, 0);
  ComClose();
  platform::ConsoleSetTextAttr(0x07);
  platform::ConsoleWindow(1, 24, 80, 25);
  platform::ConsoleClrScr();
}

void StartUpMessage(const std::string& text) {
  std::string line = "\xFE " + text;
  platform::ConsoleWriteLn(line);
  platform::ConsoleLogLine(line);
}

[[noreturn]] void StartUpError(const std::string& text) {
  platform::ConsoleWrite("\x07\x07");
  StartUpMessage(text);
  platform::Halt(0);
}
