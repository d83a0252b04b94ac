// pokerdoor: the library's start-up, the door's start-up, then the game.
#include "door/startup.h"
#include "game/driver.h"
#include "game/node_status.h"
#include "game/setup_check.h"
#include "platform/process.h"
#include "utility/startup.h"

int main(int argc, char** argv) {
  platform::InstallSignalHandlers();
  platform::SetCommandLine(argc, argv);
  // Until the door has read its command line, an end is the library's (a
  // UTILITY.GO that cannot be read shows its run-time error box).
  platform::SetExitSteps({UtilityExitProcedure});
  UtilityStartUp();
  DoorReadCommandLine();
  // From here on every end runs the door's steps, in this order: the node's
  // status removed, the call saved (from sign-on on), then the log's end
  // line, the caller's colour and the line given back. The library's exit
  // screens are no part of the door's end.
  platform::SetExitSteps({NodeStatusEnd, SaveAtAnyEnd, DoorExitProcedure});
  DoorStartUp();
  WarnAboutSetup();
  ProgramMain();
}
