#include "game/sign_on.h"

#include <string>

#include "door/caller_info.h"
#include "door/door_config.h"
#include "door/door_log.h"
#include "door/keyboard.h"
#include "door/screen.h"
#include "game/game_state.h"
#include "game/screen_helpers.h"
#include "game/setup_check.h"
#include "game/welcome.h"
#include "platform/process.h"
#include "records/daily.h"
#include "records/sign_on.h"
#include "records/store.h"
#include "records/store_keys.h"

void LoadGameSettings() {
  DoorClearScreen();
  DoorGotoXY(1, 1);
  DoorSetColor(2, 0);
  DoorWrite("Loading...");

  GameState.Wager = 0;
  GameState.LastWagerDigits.clear();
  GameState.LastWagerText.clear();

  GameSettings = GameSettingsRecord{};
  // A value out of its range reads as its default; start-up has warned of
  // it, and of a bulletin path that names one of the door's own files,
  // which is neither written nor deleted.
  store::ReadSettings(GameSettings);
  RefuseDoorFileBulletins(GameSettings, CurrentDoorSetup(), nullptr);

  GameState.RoundsToday = GameSettings.PlaysPerDay;
  GameState.TurnsLeft = GameSettings.BetsPerPlay;
}

void SignOn() { SignOnAt(platform::GetDateTime()); }

void SignOnAt(const platform::DateTime& now) {
  LoadGameSettings();
  SignOnState.WeekdayNumber = static_cast<uint16_t>(now.dayOfWeek == 0 ? 7 : now.dayOfWeek);
  SignOnState.MissedDays = 0;
  SignOnState.MakeupAvailable = 0;
  SignOnState.MakeupTaken = false;
  SignOnState.RefusalMark = 0;
  SignOnState.WeeklyResetDone = false;
  // A caller the BBS knows by a key keeps their record when they change
  // their name.
  if (!CallerInfo.UserKey.empty()) {
    const store::KeyedSignOn keyed = store::SignOnByKey(CallerInfo.UserKey, CallerInfo.UserName);
    if (!keyed.RenamedFrom.empty())
      DoorLogEvent("the record of " + keyed.RenamedFrom + " renamed " + keyed.Name +
                   " by the caller's user key");
    CallerInfo.UserName = keyed.Name;
  }
  // The files are read (and a new caller's record made) at once, and
  // closed before anything waits for the caller: a refusal below has no
  // file left to close.
  store::CallerRecords found =
      TakeCallerRecords(now, GameSettings, SignOnState, CallerInfo.UserName);
  GameState.Cash = kWeeklyCash;
  SignOnState.PreviousPlayDate = SignOnState.Today;

  for (PlayerRecord& record : found.records) {
    SignOnState.IsNewPlayer = false;
    if (now.dayOfWeek != 1)
      CountMissedDays(record, SignOnState);
    else
      record.MakeupDays = 0;
    SignOnState.MakeupTaken = false;
    SignOnState.RefusalMark = 0;
    ShowWelcome();
    OfferMakeupDay(record);
    CheckTurnsLeft(record);
    GameState.Cash = record.Cash;
    GameState.RoundsToday = record.PlaysLeft;
    SignOnState.PreviousPlayDate = record.LastPlayed;
  }
  if (SignOnState.IsNewPlayer) ShowWelcome();
}

void OfferMakeupDay(PlayerRecord& record) {
  if (!MakeupOfferDue(record, SignOnState, GameSettings)) return;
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
    TakeMakeupDay(record, SignOnState, GameSettings);
    GameState.RoundsToday =
        static_cast<int16_t>(GameState.RoundsToday + GameSettings.MakeupDayPlays);
  }
}

void CheckTurnsLeft(PlayerRecord& record) {
  if (PlaysUsedUp(record, SignOnState)) {
    // poker.dat was closed as soon as sign-on had read it.
    DoorClearScreen();
    DoorSetColor(5, 0);
    CenterText(3, "Sorry you have used all of our turns Today");
    DoorSetColor(14, 0);
    CenterText(5, "Please wait while " + DoorConfig.BbsName + " Reloads...");
    DoorSetEndReason("no plays left today");
    platform::Halt(0);
  }
  GrantTodaysPlays(record, SignOnState, GameState.RoundsToday);
}
