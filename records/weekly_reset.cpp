#include "records/weekly_reset.h"

#include "platform/diagnostics.h"
#include "records/data_files.h"
#include "records/money.h"
#include "records/player.h"
#include "records/store.h"
#include "utility/calendar.h"

namespace {

// Days back from each day of the week (0 Sunday) to the Monday of its week.
constexpr int16_t kDaysSinceMonday[] = {6, 0, 1, 2, 3, 4, 5};

// A marker that holds no date cannot tell when the last reset was: it
// counts as this week's, rewritten with `monday`, and nobody's money goes.
// False for a marker that holds a date.
bool UnreadableMarkerRewritten(const std::string& line, const std::string& monday) {
  if (DayNumber(line) >= 0) return false;
  platform::WarnLine("Talvo Poker: " + std::string(kResetFileName) +
                     " holds no date; this week's reset counts as done.");
  store::WriteResetMarker(monday);
  return true;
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

void MondayResetOn(const platform::DateTime& now, const GameSettingsRecord& settings) {
  const store::Transaction transaction;
  const std::string today = FormatDate(now.day, now.month, now.year, true, true, '/', 1);
  std::string line;
  if (!store::ReadResetMarker(line)) {
    store::WriteResetMarker("");
    store::ReadResetMarker(line);
  } else if (UnreadableMarkerRewritten(line, today)) {
    return;
  }
  if (!MondayResetDue(today, line)) return;
  store::CarryOutWeeklyReset(today, today, settings.PlaysPerDay,
                             {kTopTenFileName, settings.AnsiBulletinPath, settings.MonoBulletinPath});
}

void MidweekResetCheckOn(const platform::DateTime& now, const GameSettingsRecord& settings,
                         SignOnStateRecord& signOn) {
  if (signOn.DayOfWeek == 1) return;
  const store::Transaction transaction;
  signOn.DayOfWeek = static_cast<uint16_t>(now.dayOfWeek);
  const std::string today = FormatDate(now.day, now.month, now.year, true, true, '-', 1);
  signOn.ThisMonday = MondayOfWeek(today, now.dayOfWeek);
  if (std::string line; store::ReadResetMarker(line)) {
    signOn.WeeklyResetDone = false;
    if (!UnreadableMarkerRewritten(line, signOn.ThisMonday) &&
        MidweekResetDue(signOn.ThisMonday, line)) {
      signOn.WeeklyResetDone =
          store::CarryOutWeeklyReset(signOn.ThisMonday, today, settings.PlaysPerDay, {});
    }
  } else {
    store::WriteResetMarker(signOn.ThisMonday + "\r\n");
  }
}
