// Door start-up from the command line, the door configuration file and the
// drop file, and the door's exit procedure.
#pragma once

#include <string>

// Runs once, after the UTILITY library's start-up and before the game.
void DoorStartUp();
void ReadDoorConfig();

// The last exit step of the door program: the caller's colour reset, the
// line released without dropping the caller, the status rows cleared. It
// ends the exit chain.
void DoorExitProcedure();

// A start-up message on the local console only (standard error when the
// console has no terminal): the character FEh and a space, then the text.
void StartUpMessage(const std::string& text);
// A start-up error: two BELs, the message; the program ends with code 0.
[[noreturn]] void StartUpError(const std::string& text);
// The same for a file that could not be read, with the reason on a line of
// its own ("read Poker.cfg: Too many open files").
[[noreturn]] void StartUpFileError(const std::string& text);
