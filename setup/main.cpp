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
  // An option is a command for the sysop's shell or a script: no menu. Its
  // end names a failed file operation on standard error.
  if (platform::ArgumentCount() > 0) {
    platform::SetExitSteps({CommandExitProcedure});
    RunSysopCommand();
  }
  // On a terminal the menu is shown there; without one the answers come
  // from standard input, so a script can set up a door.
  if (!platform::TerminalAttach(0, 1)) platform::ConsoleUseInputStream(0);
  // The menu's end: the library's exit screens.
  platform::SetExitSteps({UtilityExitProcedure});
  UtilityStartUp();
  platform::ConsoleSetCheckBreak(true);
  SetupMenu();
}
