// pokerdoor: the library's start-up, the door's start-up, then the game.
#include "door/startup.h"
#include "game/driver.h"
#include "game/setup_check.h"
#include "platform/process.h"
#include "utility/startup.h"

int main(int argc, char** argv) {
  platform::InstallSignalHandlers();
  platform::SetCommandLine(argc, argv);
  UtilityStartUp();
  DoorStartUp();
  WarnAboutSetup();
  ProgramMain();
}
