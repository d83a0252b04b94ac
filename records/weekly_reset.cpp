#include "records/weekly_reset.h"

#include "platform/diagnostics.h"
#include "records/data_files.h"
#include "records/money.h"
#include "records/player.h"
#include "records/store.h"
#include "utility/calendar.h"
#include "utility/strings.h"

namespace {

// Days back from each day of the week (0 Sunday) to the Monday of its week.
constexpr int16_t kDaysSinceMonday[] = {6, 0, 1, 2, 3, 4, 5};

// The month or the day field of a date text (1-based start), as DayNumber
// reads it.
int16_t DateField(const std::string& text, size_t start) {
  return text.size() < start ? 0 : TextToInt(text.substr(start - 1, 2));
}

// A date of the calendar: a day past its month's end (02/30) is none.
bool IsRealDate(const std::string& text) {
  const int32_t day = DayNumber(text);
  if (day < 0) return false;
  const std::string date = DateOfDayNumber(day);
  return DateField(date, 1) == DateField(text, 1) && DateField(date, 4) == DateField(text, 4);
}

// Whether reset.dat's line can say when the last reset was, against today.
// A marker that is no date cannot: it counts as this week's, rewritten with
// `monday`, and nobody's money goes. One after today (the clock was set
// back, or a date from elsewhere) stays as it is, and nobody is reset until
// the clock reaches its week: each week of the calendar is reset once.
bool MarkerTellsLastReset(const std::string& line, const std::string& today,
                          const std::string& monday) {
  if (!IsRealDate(line)) {
    platform::WarnLine("Talvo Poker: " + std::string(kResetFileName) +
                       " holds no date; this week's reset counts as done.");
    store::WriteResetMarker(monday);
    return false;
  }
  if (DayNumber(line) <= DayNumber(today)) return true;
  platform::WarnLine("Talvo Poker: " + std::string(kResetFileName) + " holds " +
                     line.substr(0, 8) +
                     ", a day after today; nobody is reset until then (delete the file if "
                     "that date is wrong).");
  return false;
}

}  // namespace

std::string ResetPlayerRecords(std::string contents, const std::string& lastPlayed,
                               int16_t playsPerDay) {
  ResetPlayerRecordsAt(contents.data(), contents.size() / kPlayerRecordSize, lastPlayed,
                       playsPerDay);
  return contents;
}

void ResetPlayerRecordsAt(char* records, size_t count, const std::string& lastPlayed,
                          int16_t playsPerDay) {
  PlayerRecord record;
  for (size_t k = 0; k < count; ++k) {
    char* bytes = records + k * kPlayerRecordSize;
    DecodePlayerRecordAt(bytes, record);
    record.Cash = kWeeklyCash;
    record.MakeupDays = 0;
    record.LastPlayed = lastPlayed;
    record.PlaysLeft = playsPerDay;
    StorePlayerRecordAt(record, bytes);
  }
}

bool MondayResetDue(const std::string& today, const std::string& resetLine) {
  return DayNumber(resetLine) < DayNumber(today);
}

bool MidweekResetDue(const std::string& thisMonday, const std::string& resetLine) {
  return DayNumber(thisMonday) - DayNumber(resetLine) >= 7;
}

std::string MondayOfWeek(const std::string& today, int dayOfWeek) {
  return AddDays(today, static_cast<int16_t>(-kDaysSinceMonday[static_cast<unsigned>(dayOfWeek) % 7]));
}

void MondayResetOn(const platform::DateTime& now, const GameSettingsRecord& settings) {
  const store::Transaction transaction;
  const std::string today = FormatDate(now.day, now.month, now.year, true, true, '/', 1);
  // No reset.dat: the reset is due. The file is made first with a week ago
  // in it, so that a reset refused stays due for the next call (and the
  // call's own result is kept, in a week the file names).
  std::string line;
  if (!store::ReadResetMarker(line)) {
    line = AddDays(today, -7);
    store::WriteResetMarker(line);
  } else if (!MarkerTellsLastReset(line, today, today)) {
    return;
  }
  if (!MondayResetDue(today, line)) return;
  store::CarryOutWeeklyReset(today, today, settings.PlaysPerDay,
                             {kTopTenFileName, settings.AnsiBulletinPath, settings.MonoBulletinPath});
}

void MidweekResetCheckOn(const platform::DateTime& now, const GameSettingsRecord& settings,
                         SignOnStateRecord& signOn) {
  if (now.dayOfWeek == 1) return;
  const store::Transaction transaction;
  const std::string today = FormatDate(now.day, now.month, now.year, true, true, '-', 1);
  signOn.ThisMonday = MondayOfWeek(today, now.dayOfWeek);
  if (std::string line; store::ReadResetMarker(line)) {
    signOn.WeeklyResetDone = false;
    if (MarkerTellsLastReset(line, today, signOn.ThisMonday) &&
        MidweekResetDue(signOn.ThisMonday, line)) {
      signOn.WeeklyResetDone =
          store::CarryOutWeeklyReset(signOn.ThisMonday, today, settings.PlaysPerDay, {});
    }
  } else {
    store::WriteResetMarker(signOn.ThisMonday + "\r\n");
  }
}
