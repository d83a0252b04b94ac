// The door configuration reader (Poker.cfg) on the fuzzer's input: its
// texts are lines, and a file it accepts, written back line by line, gives
// the same configuration.

#include <cstddef>
#include <cstdint>
#include <string>

#include "door/door_config.h"
#include "tests/fuzz/fuzz_check.h"
#include "utility/door_config_file.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DoorConfigRecord config;
  if (!ParseDoorConfig(fuzz::Text(data, size), config)) {
    Check(config.BbsType.empty() && config.LockedBaudRate == 0,
          "a refused file set the type or the speed");
    return 0;
  }
  Check(fuzz::IsReadLine(config.BbsType) && fuzz::IsReadLine(config.DropFilePath) &&
            fuzz::IsReadLine(config.BbsName) && fuzz::IsReadLine(config.SysopName),
        "a text is no line");

  const std::string written = DoorConfigFileText({config.BbsType, config.DropFilePath,
                                                  config.BbsName, config.SysopName,
                                                  config.LockedBaudRate});
  DoorConfigRecord again;
  Check(ParseDoorConfig(written, again), "a written configuration is refused");
  Check(again.BbsType == config.BbsType && again.DropFilePath == config.DropFilePath &&
            again.BbsName == config.BbsName && again.SysopName == config.SysopName &&
            again.LockedBaudRate == config.LockedBaudRate,
        "the configuration changed on the way through the file");
  return 0;
}
