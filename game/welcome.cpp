#include "game/welcome.h"

#include <cstdint>
#include <string>

#include "door/door_config.h"
#include "door/screen.h"
#include "door/show_file.h"
#include "game/game_state.h"
#include "game/screen_helpers.h"
#include "records/data_files.h"
#include "utility/strings.h"

namespace {


struct PayoffRule {
  int16_t lowPairNumber;
  const char* text;
};

// The welcome screen's names of the low pair rule, colour sequences and all.
const PayoffRule kPayoffRules[] = {
    {1, "\x1b[0;1;31m Two and \x1b[0;1;31mBetter    "},
    {2, "\x1b[31m  Three and\x1b[0;1;31m Better  "},
    {3, "\x1b[0;1;31m Four and\x1b[0;1;31m Better   "},
    {4, "\x1b[0;1;31m Five and\x1b[0;1;31m Better   "},
    {5, "\x1b[0;1;31m Sixe and\x1b[0;1;31m Better   "},
    {6, "\x1b[0;1;31m Seven and \x1b[0;1;31mBetter  "},
    {7, "\x1b[0;1;31m Eight and \x1b[0;1;31mBetter  "},
    {8, "\x1b[0;1;31m Nine and \x1b[0;1;31mBetter   "},
    {9, "\x1b[0;1;31m Ten and \x1b[0;1;31mBetter    "},
};

std::string PayoffRuleText(int16_t lowPairNumber) {
  for (const PayoffRule& rule : kPayoffRules)
    if (rule.lowPairNumber == lowPairNumber) return rule.text;
  return "";
}

}  // namespace

void ShowWelcome() {
  DoorClearScreen();
  DoorShowFile(kWelcomeScreenFileName, false);
  DoorSetColor(14, 0);
  CenterText(11, DoorConfig.BbsName);
  if (GameSettings.LowPairNumber != kNoPayoffRule) {
    DoorSetColor(14, 0);
    CenterText(16, "              The Sysop has set Payoff to" +
                       PayoffRuleText(GameSettings.LowPairNumber));
    SaveColor();
    DoorSetColor(11, 0);
    if (GameSettings.MaxMakeupDays != 0) {
      CenterText(17, "Makeup Days Enabled. Maximum set to ");
      SaveColor();
      DoorSetColor(14, 0);
      DoorWrite(GameSettings.MaxMakeupDaysText);
      RestoreColor();
    }
    if (GameSettings.MaxMakeupDays == 0) {
      DoorGotoXY(1, 15);
      DoorWrite(Spaces(75));
      CenterText(15, "Makeup Days Disabled ");
      DoorSetColor(14, 0);
    }
  }
  DoorSetColor(8, 0);
  CenterText(14, "Version 2.01");
  DoorSetColor(14, 0);
  PressEnter();
}
