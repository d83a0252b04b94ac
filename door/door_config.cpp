#include "door/door_config.h"

#include <cstdint>
#include <utility>

#include "utility/text_file.h"

DoorConfigRecord DoorConfig;

bool ParseDoorConfig(const std::string& contents, DoorConfigRecord& config) {
  TextReader file(contents);
  std::string keyword = file.ReadLine(255);
  config.DropFilePath = file.ReadLine(255);
  config.BbsName = file.ReadLine(255);
  config.SysopName = file.ReadLine(255);
  int64_t locked = 0;
  if (!file.ReadInteger(locked) || locked < INT32_MIN || locked > INT32_MAX) return false;
  config.BbsType = std::move(keyword);
  config.LockedBaudRate = static_cast<int32_t>(locked);
  return true;
}
