#include "records/settings.h"

#include <array>
#include <cstdint>
#include <string>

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

}  // namespace

int16_t SettingsNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return 0;
  // Unsigned 16-bit arithmetic keeps exactly the low 16 bits of the value.
  uint16_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return 0;
    value = static_cast<uint16_t>(value * base + static_cast<unsigned>(digit));
  }
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

GameSettingsRecord ParseGameSettings(const std::string& contents) {
  TextReader reader(contents);
  std::array<std::string, kSettingsLines> line;
  for (std::string& text : line) text = reader.ReadLine(255);

  if (line[5].empty()) line[5] = "0";
  if (line[4].empty()) line[4] = "1";
  GameSettingsRecord settings;
  settings.PlaysPerDay = SettingsNumber(line[0]);
  settings.MakeupDayPlays = SettingsNumber(line[0]);
  settings.BetsPerPlay = SettingsNumber(line[1]);
  settings.LowPairNumber = SettingsNumber(line[4]);
  settings.MaxMakeupDays = static_cast<uint16_t>(SettingsNumber(line[5]));
  settings.AnsiBulletinPath = line[2];
  settings.MonoBulletinPath = line[3];
  settings.MaxMakeupDaysText = line[5];
  return settings;
}
