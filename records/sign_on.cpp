#include "records/sign_on.h"

#include "platform/files.h"
#include "records/money.h"
#include "records/player.h"
#include "records/store.h"
#include "records/weekly_reset.h"

store::CallerRecords TakeCallerRecords(const platform::DateTime& now,
                                       const GameSettingsRecord& settings,
                                       SignOnStateRecord& signOn, const std::string& userName) {
  const store::Transaction transaction;
  if (now.dayOfWeek == 1) MondayResetOn(now, settings);
  MidweekResetCheckOn(now, settings, signOn);
  signOn.Today = FormatDate(now.day, now.month, now.year, true, true, '/', 1);

  store::CreatePlayerFileIfMissing();
  const std::string key = PlayerKey(userName);
  store::CallerRecords found = store::FindCallerRecords(key);
  signOn.PlayerName = userName;
  signOn.IsNewPlayer = found.indexes.empty();
  signOn.RecordIndexes = found.indexes;
  // The caller goes by the record's spelling in the files from now on.
  if (!signOn.IsNewPlayer) signOn.PlayerName = found.records.front().Name;
  if (signOn.IsNewPlayer) {
    PlayerRecord record;
    record.Name = key;
    record.LastPlayed = signOn.Today;
    record.Cash = kWeeklyCash;
    record.PlaysLeft = settings.PlaysPerDay;
    if (const int64_t index = store::AppendPlayer(record); index >= 0)
      signOn.RecordIndexes = {index};
  }
  signOn.ResetMarker.clear();
  store::ReadResetMarker(signOn.ResetMarker);
  signOn.ResetStamp = store::ResetMarkerStamp();
  return found;
}

std::string FormatDate(int day, int month, int year, bool zeroPad, bool shortYear,
                       char separator, int order) {
  auto number = [](int value, size_t size) {
    return std::to_string(static_cast<int16_t>(value)).substr(0, size);
  };
  std::string d = number(day, 2), m = number(month, 2), y = number(year, 4);
  if (zeroPad) {
    if (static_cast<int16_t>(day) < 10) d = ("0" + d).substr(0, 2);
    if (static_cast<int16_t>(month) < 10) m = ("0" + m).substr(0, 2);
  }
  if (shortYear && y.size() >= 4) y = y.substr(2, 2);
  // The fields' order for orders 1 to 6.
  static const char* const kOrders[] = {"MDY", "DMY", "YMD", "YDM", "DYM", "MYD"};
  if (order < 1 || order > 6) return "";
  std::string text;
  for (int i = 0; i < 3; ++i) {
    const char field = kOrders[order - 1][i];
    if (i > 0) text += separator;
    text += field == 'D' ? d : field == 'M' ? m : y;
  }
  return text;
}
