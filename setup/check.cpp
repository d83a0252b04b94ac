#include "setup/check.h"

#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "records/door_check.h"

bool CheckDoorDirectory() {
  const DoorSetup setup = ReadDoorSetup(kDoorConfigFileName);
  SetupFindings findings = CheckDoorConfig(kDoorConfigFileName);
  for (const SetupFindings& more : {CheckSettingsFile(setup, true), CheckScreens()})
    findings.insert(findings.end(), more.begin(), more.end());
  std::string text;
  bool problems = false;
  for (const SetupFinding& finding : findings) {
    std::string line = finding.text;
    if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 'a' + 'A');
    text += line + "\n";
    problems = problems || finding.problem;
  }
  if (!problems)
    text += "The door directory " + platform::CurrentDirectory() + " is ready.\n";
  platform::WriteStandardOutput(text);
  return !problems;
}
