// The game's settings, read from "Sysop.cfg" at sign-on.
#pragma once

#include <cstdint>
#include <string>

struct GameSettingsRecord {
  int16_t PlaysPerDay = 1;
  int16_t MakeupDayPlays = 0;
  int16_t BetsPerPlay = 25;
  std::string AnsiBulletinPath;
  std::string MonoBulletinPath;
  int16_t LowPairNumber = 55;
  uint16_t MaxMakeupDays = 2;  // compared as unsigned
  std::string MaxMakeupDaysText;
};

extern GameSettingsRecord GameSettings;

void LoadGameSettings();
// A settings number: leading blanks skipped, optional sign, decimal digits
// or "$" and hexadecimal digits; anything else gives 0; the low 16 bits.
int16_t SettingsNumber(const std::string& text);
