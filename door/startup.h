// Door start-up from the command line, the door configuration file and the
// drop file, and the door's exit procedure.
#pragma once

#include <string>

// The door's start-up, in two steps after the UTILITY library's: the
// command line (the options, the log, the line DOOR32.SYS hands down, the
// local terminal attached unless it is the caller's line), then the rest
// (Poker.cfg, the drop file, the line opened, the status line).
void DoorReadCommandLine();
void DoorStartUp();
void ReadDoorConfig();

// The door program's last exit step: the log's end line, the caller's
// colour reset, the line released without dropping the caller, the status
// rows cleared.
void DoorExitProcedure(int exitCode);

// A start-up message on the local console only (standard error when the
// console has no terminal): the character FEh and a space, then the text.
void StartUpMessage(const std::string& text);
// A start-up error: two BELs, the message; the program ends with code 0.
[[noreturn]] void StartUpError(const std::string& text);
// The same for a file that could not be read, with the reason on a line of
// its own ("read Poker.cfg: Too many open files").
[[noreturn]] void StartUpFileError(const std::string& text);
