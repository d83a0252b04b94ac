#include "door/bbsdev_start.h"

#include <cstdint>
#include <string>

#include "door/bbsdev_drp.h"
#include "door/caller_info.h"
#include "door/door_state.h"
#include "door/serial.h"
#include "door/door_config.h"
#include "door/drop_files.h"
#include "door/startup.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/line.h"
#include "platform/process.h"
#include "utility/strings.h"

namespace {

constexpr int32_t kSerialSpeed = 38400;

bool IsBbsdevCall() { return !CallerInfo.CommName.empty(); }

}  // namespace

std::string BbsdevDrpPath(const std::string& directory) {
  const std::string named = platform::GetEnvironment(kBbsdevVariable);
  if (!named.empty()) return named;
  return directory + kBbsdevFileName;
}

bool BbsdevDrpNamed() { return !platform::GetEnvironment(kBbsdevVariable).empty(); }

bool PeekBbsdevDrp(const std::string& directory, CallerInfoRecord& caller) {
  const std::string name = BbsdevDrpPath(directory);
  std::string contents;
  BbsdevProblem problem;
  if (!DropFileExists(name) || platform::ReadWholeFile(name, contents) != platform::kDosOk)
    return false;
  return ParseBbsdevDrp(contents, platform::UtcSecondsNow(), caller, problem);
}

void ReadBbsdevDrp() {
  // The messages name the file as the variable or the configuration does.
  const std::string name = BbsdevDrpPath(DoorConfig.DropFilePath);
  const std::string shown =
      BbsdevDrpNamed() ? name : DoorConfig.DropFilePath + kBbsdevFileName;
  if (!DropFileExists(name)) StartUpError("ERROR: " + shown + " not found!");
  std::string contents;
  const int code = platform::ReadWholeFile(name, contents);
  if (code == platform::kDosReadError) StartUpError("ERROR reading from file: " + shown + "!");
  if (code != platform::kDosOk) StartUpFileError("ERROR opening file:  " + shown + "!");
  BbsdevProblem problem;
  CallerInfoRecord caller = CallerInfo;
  if (!ParseBbsdevDrp(contents, platform::UtcSecondsNow(), caller, problem))
    StartUpError("ERROR reading from file: " + shown + ", line " + std::to_string(problem.Line) +
                 ": " + problem.Reason + "!");
  // Nothing of a file refused is taken.
  CallerInfo = caller;
}


bool ChooseBbsdevLine(const std::string& configFile) {
  std::string directory;
  if (!BbsdevDrpNamed()) {
    std::string contents;
    DoorConfigRecord config;
    if (configFile.empty() || platform::ReadWholeFile(configFile, contents) != platform::kDosOk ||
        !ParseDoorConfig(contents, config) || UpperText(config.BbsType) != "BBSDEV")
      return false;
    directory = config.DropFilePath;
    if (directory.empty() || directory.back() != '/') directory += '/';
  }
  CallerInfoRecord caller;
  if (!PeekBbsdevDrp(directory, caller)) return false;
  if (caller.CommName == "stdio") {
    platform::NoteCallerOnStandardInput(caller.Utf8);
    ComUseStdio();
    return true;
  }
  const bool socket = caller.CommName == "socket";
  if (!socket && caller.CommName != "serial") return false;
  const platform::HandleKind kind = platform::InheritedHandleKind(caller.CommHandle);
  if (kind != (socket ? platform::HandleKind::kSocket : platform::HandleKind::kTerminal))
    return false;
  ComUseHandle(static_cast<int>(caller.CommHandle), socket);
  return platform::HandleIsStdio(caller.CommHandle);
}

void TakeBbsdevCall() {
  if (!IsBbsdevCall() || DoorState.LocalLogon) return;
  DoorConfig.BbsName = CallerInfo.BbsName;
  DoorConfig.SysopName = CallerInfo.SysopName;
  const std::string& comm = CallerInfo.CommName;
  // --stdio wins over the file, as it does over DOOR32.SYS.
  if ((comm == "socket" || comm == "serial") && !ComUsesHandle() && !ComUsesStdio())
    StartUpError("ERROR: Handle " + std::to_string(CallerInfo.CommHandle) + " in " +
                 BbsdevDrpPath(DoorConfig.DropFilePath) + " is not an open " +
                 (comm == "socket" ? "socket" : "serial port") + "!");
  if (comm == "stdio" && !ComUsesStdio()) ComUseStdio();
  if (comm == "serial" || comm == "uart" || comm == "fossil")
    CallerInfo.BaudRate = DoorConfig.LockedBaudRate != 0 ? DoorConfig.LockedBaudRate : kSerialSpeed;
}
