// Poker.cfg, the door configuration file, as text: its five lines in their
// order, the one format the door reads, pokerutil writes and its check
// reads. The type keyword, the drop-file directory, the BBS's and the
// sysop's names, and the locked serial speed (0: not locked).
#pragma once

#include <cstdint>
#include <string>

struct DoorConfigFile {
  std::string BbsType;
  std::string DropFilePath;
  std::string BbsName;
  std::string SysopName;
  int64_t LockedBaudRate = 0;
  // False when line 5 is no number (LockedBaudRate is then 0).
  bool speedIsNumber = true;
};

// The lines of text, in the file's order; the speed is the line after them.
inline constexpr std::string DoorConfigFile::*kDoorConfigTextLines[] = {
    &DoorConfigFile::BbsType, &DoorConfigFile::DropFilePath, &DoorConfigFile::BbsName,
    &DoorConfigFile::SysopName};
// The speed's line.
inline constexpr int kDoorConfigSpeedLine = 5;

// The file's lines as the door reads them: each text cut to 255 characters,
// the speed a decimal number token.
DoorConfigFile ReadDoorConfigFile(const std::string& contents);
// The file that gives these lines, each ended by CR LF.
std::string DoorConfigFileText(const DoorConfigFile& file);
