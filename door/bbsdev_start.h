// What start-up does for a caller that BBSDEV.DRP describes: the line it
// names, chosen before the local console takes the terminal, and what the
// file says of the call once it is read.
#pragma once

#include <string>

#include "door/caller_info.h"

// BBSDEV: the file BBSDEV_DRP names, or BBSDEV.DRP in the directory. A file
// out of form is refused with its line and why.
void ReadBbsdevDrp();
// True when BBSDEV_DRP names a file: it is read whatever Poker.cfg's type.
bool BbsdevDrpNamed();
// The file BBSDEV_DRP names, or BBSDEV.DRP in the directory (ending in "/").
std::string BbsdevDrpPath(const std::string& directory);
// Reads it into the record without a message, as PeekDoor32Sys does.
bool PeekBbsdevDrp(const std::string& directory, CallerInfoRecord& caller);

// Reads BBSDEV.DRP quietly (the file BBSDEV_DRP names, or the one in the
// drop-file directory of the configuration file when its type is BBSDEV)
// and takes the line it names: standard input and output, or the socket or
// terminal descriptor handed down. True when the line is standard input or
// output. The messages come when start-up reads the file again.
bool ChooseBbsdevLine(const std::string& configFile);

// After the file is read: the board's and sysop's names from it, the line
// its comm type names (a socket or terminal that is not there ends the
// program with a message), the speed of a serial line (the configuration's
// locked rate, or 38400: the file gives none).
void TakeBbsdevCall();
