#include "door/shell.h"

// The shell is not built yet: Alt+D does nothing.
void ShellToDos() {}
