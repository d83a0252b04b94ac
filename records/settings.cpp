#include "records/settings.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "utility/text_file.h"

namespace {

constexpr int kSettingsLines = 6;

// The value of a hexadecimal digit, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One number line: its value when it is a number in range, the default
// with a problem noted otherwise.
int64_t RangedValue(const std::string& text, SettingId id, std::vector<SettingsProblem>* problems) {
  const SettingRange& range = kSettingRanges[id];
  int64_t value = 0;
  if (ReadSettingsNumber(text, value) && InRange(range, value)) return value;
  if (problems != nullptr)
    problems->push_back({range.line, std::string(range.file) + " line " +
                                         std::to_string(range.line) + " (" + QuotedLine(text) +
                                         "): " + range.what + " must be " + RangeText(range) +
                                         "; the game uses " + std::to_string(range.fallback) +
                                         "."});
  return range.fallback;
}

}  // namespace

std::string RangeText(const SettingRange& range) {
  return "a number from " + std::to_string(range.lowest) + " to " + std::to_string(range.highest);
}

std::string QuotedLine(const std::string& text) {
  constexpr size_t kShown = 20;
  std::string shown;
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    shown += c < 0x20 || c == 0x7F ? '?' : text[i];
  }
  return "\"" + shown + (text.size() > kShown ? "...\"" : "\"");
}

bool ReadSettingsNumber(const std::string& text, int64_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return false;
  // Counted as a magnitude that may reach 2^63 (the most negative value).
  uint64_t magnitude = 0;
  const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
  for (; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return false;
    if (magnitude > (limit - static_cast<unsigned>(digit)) / base) return false;
    magnitude = magnitude * base + static_cast<unsigned>(digit);
  }
  if (!negative && magnitude == limit) return false;
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

GameSettingsRecord ParseGameSettings(const std::string& contents,
                                     std::vector<SettingsProblem>* problems) {
  // A file with nothing in it was not written by anyone's hand: the game
  // plays with the defaults of no file at all.
  if (contents.find_first_not_of(" \t\r\n\x1A") == std::string::npos) {
    if (problems != nullptr)
      problems->push_back({0, "Sysop.cfg is empty; the game uses its default settings."});
    return GameSettingsRecord{};
  }
  TextReader reader(contents);
  std::array<std::string, kSettingsLines> line;
  for (std::string& text : line) text = reader.ReadLine(255);

  if (line[5].empty()) line[5].push_back('0');
  if (line[4].empty()) line[4].push_back('1');
  GameSettingsRecord settings;
  settings.PlaysPerDay = static_cast<int16_t>(RangedValue(line[0], kPlaysPerDaySetting, problems));
  settings.MakeupDayPlays = settings.PlaysPerDay;
  settings.BetsPerPlay = static_cast<int16_t>(RangedValue(line[1], kBetsPerPlaySetting, problems));
  settings.LowPairNumber = static_cast<int16_t>(RangedValue(line[4], kLowPairSetting, problems));
  const int64_t makeupDays = RangedValue(line[5], kMakeupDaysSetting, problems);
  settings.MaxMakeupDays = static_cast<uint16_t>(makeupDays);
  settings.AnsiBulletinPath = line[2];
  settings.MonoBulletinPath = line[3];
  // The welcome screen shows the text; a default shows as its number.
  int64_t typed = 0;
  settings.MaxMakeupDaysText =
      ReadSettingsNumber(line[5], typed) && typed == makeupDays ? line[5]
                                                                : std::to_string(makeupDays);
  return settings;
}

GameSettingsRecord GameSettingsOf(int16_t playsPerDay, int16_t betsPerPlay,
                                  std::string ansiBulletinPath, std::string monoBulletinPath,
                                  int16_t lowPairNumber, uint16_t maxMakeupDays) {
  GameSettingsRecord settings;
  settings.PlaysPerDay = settings.MakeupDayPlays = playsPerDay;
  settings.BetsPerPlay = betsPerPlay;
  settings.AnsiBulletinPath = std::move(ansiBulletinPath);
  settings.MonoBulletinPath = std::move(monoBulletinPath);
  settings.LowPairNumber = lowPairNumber;
  settings.MaxMakeupDays = maxMakeupDays;
  settings.MaxMakeupDaysText = std::to_string(maxMakeupDays);
  return settings;
}

std::string GameSettingsText(const GameSettingsRecord& settings) {
  std::string text;
  for (const std::string& line :
       {std::to_string(settings.PlaysPerDay), std::to_string(settings.BetsPerPlay),
        settings.AnsiBulletinPath, settings.MonoBulletinPath,
        std::to_string(settings.LowPairNumber), std::to_string(settings.MaxMakeupDays)})
    text += line + "\r\n";
  return text;
}

std::string SettingNote(const GameSettingsRecord& settings, SettingId id) {
  switch (id) {
    case kPlaysPerDaySetting:
      if (settings.PlaysPerDay == 0)
        return "Sysop.cfg line 1: 0 plays a day: callers are told they have used their turns "
               "and get no game at all.";
      break;
    case kBetsPerPlaySetting:
      if (settings.BetsPerPlay == 0)
        return "Sysop.cfg line 2: 0 hands a play: a play ends before its first hand, so "
               "callers get no game at all.";
      break;
    case kLowPairSetting:
      if (settings.LowPairNumber >= 20)
        return "Sysop.cfg line 5: a low pair number of " + std::to_string(settings.LowPairNumber) +
               " makes every pair a Low Pair: no pair pays.";
      if (settings.LowPairNumber >= 10)
        return "Sysop.cfg line 5: a low pair number of " + std::to_string(settings.LowPairNumber) +
               " pays as 9 does: tens or better.";
      break;
    default:
      break;
  }
  return "";
}
