// Shell to DOS: the sysop leaves the door for a command interpreter.
#pragma once

void ShellToDos();
