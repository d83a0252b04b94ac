// The game's settings, read from "Sysop.cfg" at sign-on.
#pragma once

#include <cstdint>
#include <string>

// The defaults are what the game plays with when there is no settings file.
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

// The low-pair number of the defaults: no payoff rule is shown for it.
constexpr int16_t kNoPayoffRule = 55;

// The settings a settings file's contents give: its six lines, an empty
// low-pair line taken as 1 and an empty makeup-days line as 0.
GameSettingsRecord ParseGameSettings(const std::string& contents);
// A settings number: leading blanks skipped, optional sign, decimal digits
// or "$" and hexadecimal digits; anything else gives 0; the low 16 bits.
int16_t SettingsNumber(const std::string& text);
