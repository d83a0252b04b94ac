// The game's settings, read from "Sysop.cfg" at sign-on, and the ranges of
// the numbers the sysop sets in Sysop.cfg and Poker.cfg: one table that
// pokerutil asks by, the door reads by and pokerutil --check checks by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

  bool operator==(const GameSettingsRecord&) const = default;
};

// The settings of Sysop.cfg's six values, as reading a file of them gives
// them: the makeup days' plays those of a day, the makeup days' text their
// number.
GameSettingsRecord GameSettingsOf(int16_t playsPerDay, int16_t betsPerPlay,
                                  std::string ansiBulletinPath, std::string monoBulletinPath,
                                  int16_t lowPairNumber, uint16_t maxMakeupDays);

// The low-pair number of the defaults: no payoff rule is shown for it.
constexpr int16_t kNoPayoffRule = 55;

// A number the sysop sets: the file and line it is on, what it counts, the
// values the game takes and the one it uses when the line is unusable.
struct SettingRange {
  const char* file;
  int line;
  const char* what;
  int64_t lowest;
  int64_t highest;
  int64_t fallback;
};

enum SettingId : int {
  kPlaysPerDaySetting,
  kBetsPerPlaySetting,
  kLowPairSetting,
  kMakeupDaysSetting,
  kLockedSpeedSetting,
};

inline constexpr SettingRange kSettingRanges[] = {
    {"Sysop.cfg", 1, "plays a day", 0, 32767, 1},
    {"Sysop.cfg", 2, "hands a play", 0, 32767, 25},
    {"Sysop.cfg", 5, "the low pair number", 0, 32767, kNoPayoffRule},
    {"Sysop.cfg", 6, "the most makeup days", 0, 32767, 2},
    {"Poker.cfg", 5, "the locked speed", 0, 2147483647, 0},
};

inline bool InRange(const SettingRange& range, int64_t value) {
  return value >= range.lowest && value <= range.highest;
}
// "a number from 0 to 32767".
std::string RangeText(const SettingRange& range);

// A line of Sysop.cfg that could not be used as it is.
struct SettingsProblem {
  int line = 0;  // 0: the file as a whole
  std::string text;
};

// The settings a settings file's contents give: its six lines, an empty
// low-pair line taken as 1 and an empty makeup-days line as 0. A number
// that is none, or is out of its range, gives its default, and so does a
// file with nothing in it; each such line is added to `problems`.
GameSettingsRecord ParseGameSettings(const std::string& contents,
                                     std::vector<SettingsProblem>* problems = nullptr);
// The settings file that gives these settings: its six lines (the plays a
// day, the hands a play, the two bulletins' paths, the low pair number, the
// most makeup days), each ended by CR LF.
std::string GameSettingsText(const GameSettingsRecord& settings);
// A settings number: leading blanks skipped, optional sign, decimal digits
// or "$" and hexadecimal digits. False when the text is no such number or
// it does not fit 64 bits.
bool ReadSettingsNumber(const std::string& text, int64_t& value);
// A line as a message quotes it: at most 20 characters, control codes as
// "?", a longer line ended by "...".
std::string QuotedLine(const std::string& text);

// What a setting that is in range but plays unlike most doors means, for
// the sysop; empty when it is nothing of note.
std::string SettingNote(const GameSettingsRecord& settings, SettingId id);
