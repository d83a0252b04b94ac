// What sign-on learns of the caller's day, and the date texts it makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "records/settings.h"
#include "records/store.h"

struct SignOnStateRecord {
  std::string Today;  // MM/DD/YY
  uint16_t WeekdayNumber = 0;  // Monday 1 .. Sunday 7
  std::string PlayerName;
  bool IsNewPlayer = false;
  std::string PreviousPlayDate;
  uint16_t MissedDays = 0;
  uint16_t MakeupAvailable = 0;
  bool MakeupTaken = false;
  int16_t RefusalMark = 0;
  bool WeeklyResetDone = false;
  std::string ThisMonday;
  // reset.dat's first line as sign-on left it: a different one at the end
  // of the call means another node has started a new week meanwhile.
  std::string ResetMarker;
  // reset.dat's version stamp at sign-on (store::ResetMarkerStamp): a new
  // start and a sign-on after it make the same text in another file.
  std::string ResetStamp;
  // Where the caller's records are in poker.dat, as sign-on found or made
  // them: the call's end looks there first (store::UpdatePlayers).
  std::vector<int64_t> RecordIndexes;
};

// Sign-on's part of the files, under the lock as one step: the weekly
// resets, poker.dat made when it is missing and searched for the caller in
// one pass, and a record made at once for a caller who has none (with the
// week's cash and today's plays), so that the same name signing on at
// another node meanwhile finds it. Sets Today, PlayerName (the name as the
// caller's record spells it), IsNewPlayer, ResetMarker, ResetStamp and
// RecordIndexes; returns the caller's records as they were before the new
// one (none for a new caller).
store::CallerRecords TakeCallerRecords(const platform::DateTime& now,
                                       const GameSettingsRecord& settings,
                                       SignOnStateRecord& signOn, const std::string& userName);

// A date text of day, month and year: order 1 MDY, 2 DMY, 3 YMD, 4 YDM,
// 5 DYM, 6 MYD (any other order gives the empty text); zeroPad pads day and
// month to two digits, shortYear keeps the last two of a four-digit year.
std::string FormatDate(int day, int month, int year, bool zeroPad, bool shortYear,
                       char separator, int order);
