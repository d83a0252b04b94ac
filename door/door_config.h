// The door configuration file named on the command line (e.g. Poker.cfg):
// five lines, the BBS type keyword, the drop-file directory, the BBS's and
// the sysop's names, and the locked serial speed (0: not locked).
#pragma once

#include <cstdint>
#include <string>

// The door configuration file as read. BbsType and SysopName are kept as
// the file gives them, though only the drop-file choice and the game's
// BbsName use what is in it.
struct DoorConfigRecord {
  std::string BbsType;
  std::string DropFilePath;
  std::string BbsName;
  std::string SysopName;
  int32_t LockedBaudRate = 0;
  // The caller's node from --node (1..255); 0 when not given.
  int16_t Node = 0;
};

extern DoorConfigRecord DoorConfig;

// Fills the configuration from the file's contents, in the order of its
// lines. False when the speed line is no 32-bit number; the type keyword and
// the speed are then left as they were.
bool ParseDoorConfig(const std::string& contents, DoorConfigRecord& config);
