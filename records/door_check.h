// The door directory's set-up checked as the door reads it: Sysop.cfg's
// values and bulletin paths, the screens, Poker.cfg and its drop file. The
// door warns with these at start-up and pokerutil --check lists them, so
// both say the same about the same fault.
#pragma once

#include <string>
#include <vector>

#include "records/settings.h"

// The door configuration file pokerutil writes and reads, in the current
// directory; the door reads the one its command line names.
inline constexpr char kDoorConfigFileName[] = "Poker.cfg";

// What the door knows of its configuration: the file named on its command
// line, its drop-file type keyword and drop-file directory.
struct DoorSetup {
  std::string doorConfigPath = "Poker.cfg";
  std::string bbsType;
  std::string dropFileDirectory;
};

// One line for the sysop: what is wrong and how to mend it, or (problem
// false) what an unusual setting means.
struct SetupFinding {
  bool problem = true;
  std::string text;
};
using SetupFindings = std::vector<SetupFinding>;

// Poker.cfg's type and drop-file directory as the door reads them; the
// setup as it was when the file cannot be read.
DoorSetup ReadDoorSetup(const std::string& doorConfigPath);

// The door's own file that a path names once links are resolved and names
// matched whatever their case ("poker.dat", "the drop file DOOR.SYS"); empty
// when it names none of them.
std::string DoorFileNamedBy(const std::string& path, const DoorSetup& setup);

// Each bulletin path that names one of the door's own files is emptied, so
// that it is neither written nor deleted; a finding for each is added when
// findings is given.
void RefuseDoorFileBulletins(GameSettingsRecord& settings, const DoorSetup& setup,
                             SetupFindings* findings);

// Sysop.cfg: missing, unreadable, values out of range, the bulletin paths;
// notes for settings that play unlike most doors when withNotes.
SetupFindings CheckSettingsFile(const DoorSetup& setup, bool withNotes);
// The two screens.
SetupFindings CheckScreens();
// Poker.cfg (the door's type keyword, the locked speed) and the drop file
// its directory holds.
SetupFindings CheckDoorConfig(const std::string& doorConfigPath);
