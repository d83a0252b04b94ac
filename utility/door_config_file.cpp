#include "utility/door_config_file.h"

#include "utility/text_file.h"

DoorConfigFile ReadDoorConfigFile(const std::string& contents) {
  TextReader reader(contents);
  DoorConfigFile file;
  for (std::string DoorConfigFile::*line : kDoorConfigTextLines) file.*line = reader.ReadLine(255);
  file.speedIsNumber = reader.ReadInteger(file.LockedBaudRate);
  return file;
}

std::string DoorConfigFileText(const DoorConfigFile& file) {
  std::string text;
  for (std::string DoorConfigFile::*line : kDoorConfigTextLines) text += file.*line + "\r\n";
  return text + std::to_string(file.LockedBaudRate) + "\r\n";
}
