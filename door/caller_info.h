// The door's global records: the caller, as the drop file describes them,
// and the door configuration.
#pragma once

#include <cstdint>
#include <string>

struct CallerInfoRecord {
  std::string UserName;
  std::string FirstName;
  std::string Alias;
  std::string City;
  std::string PhoneNumber;
  int16_t SecurityLevel = 0;
  int16_t TimeLeft = 60;
  bool AnsiEnabled = true;
  int32_t BaudRate = 0;  // 0: local, nothing goes to the line
  int16_t ComPort = 0;
  int16_t NodeNumber = 1;
  bool ErrorCorrecting = false;
};

struct DoorConfigRecord {
  std::string BbsType;
  std::string DropFilePath;
  std::string BbsName;
  std::string SysopName;
  int32_t LockedBaudRate = 0;
  int16_t IrqNumber = 0;
};

extern CallerInfoRecord CallerInfo;
extern DoorConfigRecord DoorConfig;
// The game's title, shown on the status line.
extern std::string DoorProgramName;
