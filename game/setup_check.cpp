#include "game/setup_check.h"

#include "door/door_config.h"
#include "door/door_state.h"
#include "platform/diagnostics.h"

DoorSetup CurrentDoorSetup() {
  DoorSetup setup;
  if (!DoorState.Parameters.empty()) setup.doorConfigPath = DoorState.Parameters.front();
  setup.bbsType = DoorConfig.BbsType;
  setup.dropFileDirectory = DoorConfig.DropFilePath;
  return setup;
}

void WarnAboutSetup() {
  SetupFindings findings = CheckSettingsFile(CurrentDoorSetup(), false);
  const SetupFindings screens = CheckScreens();
  findings.insert(findings.end(), screens.begin(), screens.end());
  for (const SetupFinding& finding : findings)
    if (finding.problem) platform::WarnLine("Talvo Poker: " + finding.text);
}
