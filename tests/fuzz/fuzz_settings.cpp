// The settings reader ("Sysop.cfg") on the fuzzer's input: its texts are
// lines, its numbers within their ranges whatever the lines hold, and
// reading is the same the second time.

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/settings.h"
#include "tests/fuzz/fuzz_check.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string contents = fuzz::Text(data, size);
  const GameSettingsRecord settings = ParseGameSettings(contents);
  Check(fuzz::IsReadLine(settings.AnsiBulletinPath) && fuzz::IsReadLine(settings.MonoBulletinPath) &&
            fuzz::IsReadLine(settings.MaxMakeupDaysText),
        "a text is no line");
  // (An empty file reads as no file, whose makeup days add no plays.)
  Check(settings.PlaysPerDay == settings.MakeupDayPlays || settings.MaxMakeupDaysText.empty(),
        "plays a day and makeup-day plays come from different lines");

  for (SettingId id : {kPlaysPerDaySetting, kBetsPerPlaySetting, kLowPairSetting})
    Check(InRange(kSettingRanges[id],
                  id == kPlaysPerDaySetting   ? settings.PlaysPerDay
                  : id == kBetsPerPlaySetting ? settings.BetsPerPlay
                                              : settings.LowPairNumber),
          "a number out of its range");
  Check(InRange(kSettingRanges[kMakeupDaysSetting], settings.MaxMakeupDays),
        "the makeup days out of their range");
  int64_t shown = -1;
  // An empty file is no file: its makeup days are not shown.
  Check(settings.MaxMakeupDaysText.empty() ||
            (ReadSettingsNumber(settings.MaxMakeupDaysText, shown) && shown == settings.MaxMakeupDays),
        "the makeup days are not their text's number");

  const GameSettingsRecord again = ParseGameSettings(contents);
  Check(again.BetsPerPlay == settings.BetsPerPlay && again.LowPairNumber == settings.LowPairNumber &&
            again.AnsiBulletinPath == settings.AnsiBulletinPath,
        "the same file read twice gives different settings");
  return 0;
}
