// pokerutil: the sysop's set-up program, run in the door's directory.
#include "platform/console.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "setup/setup_menu.h"
#include "utility/startup.h"

int main(int argc, char** argv) {
  platform::InstallSignalHandlers();
  platform::SetCommandLine(argc, argv);
  // On a terminal the menu is shown there; without one the answers come
  // from standard input, so a script can set up a door.
  if (!platform::TerminalAttach(0, 1)) platform::ConsoleUseInputStream(0);
  UtilityStartUp();
  platform::ConsoleSetCheckBreak(true);
  SetupMenu();
}
