// pokerutil: the sysop's set-up program, run in the door's directory.
#include "platform/console.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "setup/setup_menu.h"
#include "setup/sysop_commands.h"
#include "utility/startup.h"

int main(int argc, char** argv) {
  platform::InstallSignalHandlers();
  platform::SetCommandLine(argc, argv);
  // An option is a command for the sysop's shell or a script: no menu.
  if (platform::ArgumentCount() > 0) RunSysopCommand();
  // On a terminal the menu is shown there; without one the answers come
  // from standard input, so a script can set up a door.
  if (!platform::TerminalAttach(0, 1)) platform::ConsoleUseInputStream(0);
  UtilityStartUp();
  platform::ConsoleSetCheckBreak(true);
  SetupMenu();
}
