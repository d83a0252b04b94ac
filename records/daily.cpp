#include "records/daily.h"

#include "door/caller_info.h"
#include "door/keyboard.h"
#include "door/screen.h"
#include "game/game_state.h"
#include "platform/process.h"
#include "records/money.h"
#include "records/settings.h"
#include "utility/calendar.h"

namespace {

// Days this far back or more earn no makeup days; banks this large count as
// empty.
constexpr uint16_t kMakeupWeek = 7;

// The refusal mark while a makeup day taken in this call lifts the refusal.
constexpr int16_t kNoRefusal = 9991;

}  // namespace

void CountMissedDays(PlayerRecord& record) {
  uint16_t missed;
  if (SignOnState.WeeklyResetDone) {
    missed = static_cast<uint16_t>(DayNumber(record.LastPlayed) -
                                   DayNumber(SignOnState.ThisMonday));
  } else {
    missed = static_cast<uint16_t>(DayNumber(SignOnState.Today) - DayNumber(record.LastPlayed));
    // Only the days strictly between the last play and today are missed.
    if (missed > 0) missed = static_cast<uint16_t>(missed - 1);
  }
  if (missed >= kMakeupWeek) missed = 0;
  SignOnState.MissedDays = missed;
  if (SignOnState.MakeupAvailable >= kMakeupWeek) SignOnState.MakeupAvailable = 0;
  if (record.MakeupDays >= kMakeupWeek) record.MakeupDays = 0;
  SignOnState.MakeupAvailable = static_cast<uint16_t>(record.MakeupDays + missed);
}

void OfferMakeupDay(PlayerRecord& record) {
  if (SignOnState.MakeupAvailable > GameSettings.MaxMakeupDays)
    SignOnState.MakeupAvailable = GameSettings.MaxMakeupDays;
  if (GameSettings.MaxMakeupDays == 0 ||
      (SignOnState.MakeupAvailable == 0 && record.MakeupDays == 0))
    return;
  const bool one = SignOnState.MakeupAvailable == 1;
  DoorClearScreen();
  DoorSetColor(14, 0);
  CenterText(5, std::string("You have ") + " " + " Makeup " +
                    (one ? "Day Available. " : "Days Available."));
  // The count goes on the blank left for it at column 32.
  DoorSetColor(13, 0);
  DoorGotoXY(32, 5);
  DoorWriteInt(static_cast<int16_t>(SignOnState.MakeupAvailable));
  DoorSetColor(11, 0);
  CenterText(7, std::string("Would you like to use ") + (one ? "it Now? " : "One Now? "));
  const uint8_t key = DoorReadKey();
  if (key == 'Y' || key == 'y') {
    SignOnState.MakeupTaken = true;
    SignOnState.RefusalMark = kNoRefusal;
    record.PlaysLeft = static_cast<int16_t>(record.PlaysLeft + GameSettings.MakeupDayPlays);
    GameState.RoundsToday =
        static_cast<int16_t>(GameState.RoundsToday + GameSettings.MakeupDayPlays);
  }
}

void CheckTurnsLeft(PlayerRecord& record) {
  const bool playedThatDay = record.LastPlayed == SignOnState.PreviousPlayDate;
  if (playedThatDay && record.PlaysLeft == SignOnState.RefusalMark) {
    // poker.dat was closed as soon as sign-on had read it.
    DoorClearScreen();
    DoorSetColor(5, 0);
    CenterText(3, "Sorry you have used all of our turns Today");
    DoorSetColor(14, 0);
    CenterText(5, "Please wait while " + DoorConfig.BbsName + " Reloads...");
    platform::Halt(0);
  }
  if (!playedThatDay) record.PlaysLeft = GameState.RoundsToday;
}

void BankMakeupDays(PlayerRecord& record) {
  if (record.MakeupDays > kMakeupWeek) record.MakeupDays = 0;
  if (SignOnState.PreviousPlayDate == SignOnState.Today) SignOnState.MakeupAvailable = 0;
  record.MakeupDays = static_cast<uint16_t>(record.MakeupDays + SignOnState.MakeupAvailable);
  if (SignOnState.MakeupTaken) record.MakeupDays = static_cast<uint16_t>(record.MakeupDays - 1);
}
