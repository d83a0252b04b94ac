#include "records/weekly_reset.h"

#include "platform/files.h"
#include "platform/process.h"
#include "records/player.h"
#include "records/settings.h"
#include "utility/calendar.h"
#include "utility/text_file.h"

namespace {

const char* const kResetFileName = "reset.dat";
const char* const kPlayerFileName = "poker.dat";
const char* const kTopTenFileName = "TopTen.dat";

constexpr int64_t kWeeklyCash = 1000;

// Days back from each day of the week (0 Sunday) to the Monday of its week.
constexpr int16_t kDaysSinceMonday[] = {6, 0, 1, 2, 3, 4, 5};

void Check(int code) {
  if (code != platform::kDosOk) platform::RunError(code);
}

std::string ReadResetLine() {
  std::string contents;
  Check(platform::ReadWholeFile(kResetFileName, contents));
  return TextReader(std::move(contents)).ReadLine(8);
}

// Every record of poker.dat reset in one whole-file replace, so that an end
// in the middle leaves the old file or the new one. Without a poker.dat
// there is nobody to reset.
void ResetPlayerFile(const std::string& lastPlayed) {
  if (!platform::FileExists(kPlayerFileName)) return;
  std::string contents;
  Check(platform::ReadWholeFile(kPlayerFileName, contents));
  Check(platform::ReplaceFile(
      kPlayerFileName, ResetPlayerRecords(std::move(contents), lastPlayed,
                                          GameSettings.PlaysPerDay)));
}

void DeleteIfThere(const std::string& path) {
  if (platform::FileExists(path)) Check(platform::DeleteFile(path));
}

}  // namespace

std::string ResetPlayerRecords(std::string contents, const std::string& lastPlayed,
                               int16_t playsPerDay) {
  PlayerRecord record;
  const size_t whole = contents.size() / kPlayerRecordSize * kPlayerRecordSize;
  for (size_t at = 0; at < whole; at += kPlayerRecordSize) {
    char* bytes = contents.data() + at;
    DecodePlayerRecordAt(bytes, record);
    record.Cash = kWeeklyCash;
    record.MakeupDays = 0;
    record.LastPlayed = lastPlayed;
    record.PlaysLeft = playsPerDay;
    StorePlayerRecordAt(record, bytes);
  }
  return contents;
}

bool MondayResetDue(const std::string& today, const std::string& resetLine) {
  return static_cast<uint16_t>(DayNumber(today) - DayNumber(resetLine)) != 0;
}

bool MidweekResetDue(const std::string& thisMonday, const std::string& resetLine) {
  return static_cast<uint16_t>(DayNumber(thisMonday) - DayNumber(resetLine)) >= 7;
}

std::string MondayOfWeek(const std::string& today, int dayOfWeek) {
  return AddDays(today, static_cast<int16_t>(-kDaysSinceMonday[static_cast<unsigned>(dayOfWeek) % 7]));
}

void MondayReset() { MondayResetOn(platform::GetDateTime()); }

void MondayResetOn(const platform::DateTime& now) {
  const std::string today = FormatDate(now.day, now.month, now.year, true, true, '/', 1);
  if (!platform::FileExists(kResetFileName)) Check(platform::ReplaceFile(kResetFileName, ""));
  if (!MondayResetDue(today, ReadResetLine())) return;
  // reset.dat is rewritten first, so a reset that fails is not tried again
  // that day.
  Check(platform::ReplaceFile(kResetFileName, today));
  ResetPlayerFile(today);
  DeleteIfThere(kTopTenFileName);
  DeleteIfThere(GameSettings.AnsiBulletinPath);
  DeleteIfThere(GameSettings.MonoBulletinPath);
}

void MidweekResetCheck() { MidweekResetCheckOn(platform::GetDateTime()); }

void MidweekResetCheckOn(const platform::DateTime& now) {
  if (SignOnState.DayOfWeek == 1) return;
  SignOnState.DayOfWeek = static_cast<uint16_t>(now.dayOfWeek);
  const std::string today = FormatDate(now.day, now.month, now.year, true, true, '-', 1);
  SignOnState.ThisMonday = MondayOfWeek(today, now.dayOfWeek);
  if (platform::FileExists(kResetFileName)) {
    const std::string line = ReadResetLine();
    SignOnState.WeeklyResetDone = false;
    if (MidweekResetDue(SignOnState.ThisMonday, line)) {
      Check(platform::ReplaceFile(kResetFileName, SignOnState.ThisMonday));
      SignOnState.WeeklyResetDone = true;
      ResetPlayerFile(today);
    }
  }
  if (!platform::FileExists(kResetFileName))
    Check(platform::ReplaceFile(kResetFileName, SignOnState.ThisMonday + "\r\n"));
}
