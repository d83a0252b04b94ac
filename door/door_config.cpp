#include "door/door_config.h"

#include <cstdint>
#include <utility>

#include "utility/door_config_file.h"

DoorConfigRecord DoorConfig;

bool ParseDoorConfig(const std::string& contents, DoorConfigRecord& config) {
  DoorConfigFile file = ReadDoorConfigFile(contents);
  config.DropFilePath = std::move(file.DropFilePath);
  config.BbsName = std::move(file.BbsName);
  config.SysopName = std::move(file.SysopName);
  if (!file.speedIsNumber || file.LockedBaudRate < INT32_MIN || file.LockedBaudRate > INT32_MAX)
    return false;
  config.BbsType = std::move(file.BbsType);
  config.LockedBaudRate = static_cast<int32_t>(file.LockedBaudRate);
  return true;
}
