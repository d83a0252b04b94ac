// The settings reader ("Sysop.cfg") on the fuzzer's input: its texts are
// lines, its numbers what the settings-number rule makes of their lines,
// and reading is the same the second time.

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/settings.h"
#include "tests/fuzz/fuzz_check.h"
#include "utility/text_file.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string contents = fuzz::Text(data, size);
  const GameSettingsRecord settings = ParseGameSettings(contents);
  Check(fuzz::IsReadLine(settings.AnsiBulletinPath) && fuzz::IsReadLine(settings.MonoBulletinPath) &&
            fuzz::IsReadLine(settings.MaxMakeupDaysText),
        "a text is no line");
  Check(settings.PlaysPerDay == settings.MakeupDayPlays,
        "plays a day and makeup-day plays come from different lines");

  TextReader reader(contents);
  const std::string first = reader.ReadLine(255);
  Check(settings.PlaysPerDay == SettingsNumber(first), "plays a day are not the first line's number");
  Check(static_cast<uint16_t>(SettingsNumber(settings.MaxMakeupDaysText)) == settings.MaxMakeupDays,
        "the makeup days are not their text's number");

  const GameSettingsRecord again = ParseGameSettings(contents);
  Check(again.BetsPerPlay == settings.BetsPerPlay && again.LowPairNumber == settings.LowPairNumber &&
            again.AnsiBulletinPath == settings.AnsiBulletinPath,
        "the same file read twice gives different settings");
  return 0;
}
