// The door configuration file named on the command line (e.g. Poker.cfg):
// five lines, the BBS type keyword, the drop-file directory, the BBS's and
// the sysop's names, and the locked serial speed (0: not locked).
#pragma once

#include <string>

#include "door/caller_info.h"

// Fills the configuration from the file's contents, in the order of its
// lines. False when the speed line is no 32-bit number; the type keyword and
// the speed are then left as they were.
bool ParseDoorConfig(const std::string& contents, DoorConfigRecord& config);
