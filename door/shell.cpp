/*
 * Lets the sysop use a command interpreter on the local console, then puts both ends back: the
 * cursor, colours and cells are captured before the first write changes them.
 */
#include "door/shell.h"

#include "door/screen.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/wait.h"

namespace {

// The command interpreter: COMSPEC when set, else SHELL, else /bin/sh.
std::string CommandInterpreter() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    std::string value = platform::GetEnvironment(name);
    if (!value.empty()) return value;
  }
  return "/bin/sh";
}

}  // namespace

void ShellToDos() {
  int x = platform::ConsoleWhereX(), y = platform::ConsoleWhereY();
  int fg = DoorGetForeground(), bg = DoorGetBackground();
  ScreenBuffer saved;
  SaveScreenRect(1, 1, platform::kScreenColumns, platform::kScreenRows, saved.data());
  DoorSetColor(14, 0);
  DoorWriteLn("");
  DoorWriteLn("Your sysop has dropped to DOS.....");
  std::string directory = platform::CurrentDirectory();
  // From here the text goes to the local console alone; the caller is left with the notice above.
  platform::ConsoleSetTextAttr(0x07);
  platform::ConsoleClrScr();
  platform::ConsoleWriteLn("Type EXIT to return to the door.....");
  platform::FlushOutput();
  // An interpreter that cannot be started is not reported: the door goes on.
  platform::RunInterpreter(CommandInterpreter());
  int error = platform::ChangeDirectory(directory);
  if (error != platform::kDosOk) platform::RunError(error);
  // RebuildScreen repaints only rows 1..23, so this copy of all 25 brings back the two rows below
  // them.
  RestoreScreenRect(1, 1, platform::kScreenColumns, platform::kScreenRows, saved.data());
  platform::ConsoleGotoXY(x, y);
  RebuildScreen(saved, fg, bg, x, y);
}
