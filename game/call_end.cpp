#include "game/call_end.h"

#include <cstdint>
#include <string>

#include "door/caller_info.h"
#include "door/door_config.h"
#include "door/door_log.h"
#include "door/screen.h"
#include "game/game_state.h"
#include "game/screen_helpers.h"
#include "platform/process.h"
#include "records/call_end.h"
#include "records/money.h"
#include "records/player.h"
#include "records/top_hand.h"
#include "utility/strings.h"

namespace {

// The caller's name as their record spells it, once sign-on has found it.
std::string TopTenName() {
  const std::string key = PlayerKey(CallerInfo.UserName);
  const std::string recorded = PlayerKey(SignOnState.PlayerName);
  return SameName(recorded, key) ? recorded : key;
}

// The log's line of the call's result, as its end saves it.
void LogCallSaved(int16_t playsLeft) {
  std::string line = "result: cash " + ShownMoney(GameState.CashAtSignOn) + " -> " +
                     ShownMoney(GameState.Cash) + ", " + std::to_string(GameState.HandsPlayed) +
                     (GameState.HandsPlayed == 1 ? " hand" : " hands");
  if (GameState.BestPayoff > 0)
    line += ", best " + TrimText(GameState.BestHandName, false) + " (" +
            ShownMoney(GameState.BestPayoff) + ")";
  line += ", " + std::to_string(playsLeft) + (playsLeft == 1 ? " play left" : " plays left");
  if (GameState.WagerOnTable > 0)
    line += ", a wager of " + ShownMoney(GameState.WagerOnTable) + " lost";
  DoorLogEvent(line);
}

}  // namespace

HighScore SaveTheCall(int16_t playsLeft) {
  LogCallSaved(playsLeft);
  CallResult result;
  result.SignOn = SignOnState;
  result.Cash = GameState.Cash;
  result.PlaysLeft = playsLeft;
  result.TopTenName = TopTenName();
  result.Holder = CallerInfo.UserName;
  if (GameState.TopHandUnrecorded) {
    result.TopHandWeekday = WeekdayBefore(SignOnState.WeekdayNumber, 0);
    result.TopHand = {GameState.TopHandName, GameState.TopHandPayoff, GameState.TopHandCards};
  }
  const CallSaved saved = SaveCallResult(result);
  // Banking the makeup days settles the sign-on's offer.
  SignOnState = result.SignOn;
  GameState.TopHandUnrecorded = false;
  if (!saved.PendingFile.empty())
    DoorLogEvent("another node kept the lock; the result is kept in " + saved.PendingFile);
  return saved.High;
}

HighScore SaveAtClose() {
  GameState.RoundsToday = static_cast<int16_t>(GameState.RoundsToday - 1);
  return SaveTheCall(GameState.RoundsToday);
}

void ApplyPendingResults() {
  ApplyPendingUpdates([](const std::string& file, const CallResult& result) {
    DoorLogEvent("applied " + file + ", the pending result of " + result.SignOn.PlayerName +
                 "'s call of " + result.SignOn.Today);
  });
}

void ShowGoodbye() {
  DoorClearScreen();
  CenterText(3, "Thank you for Playing Talvo Poker");
  const std::string line = "Please wait while " + DoorConfig.BbsName + " Reloads...";
  const uint16_t column = static_cast<uint16_t>(static_cast<uint16_t>(80 - line.size()) / 2);
  DoorSetColor(12, 0);
  DoorGotoXY(column, 5);
  DoorWrite("Please wait while ");
  DoorSetColor(10, 0);
  DoorWrite(DoorConfig.BbsName);
  DoorSetColor(12, 0);
  DoorWrite(" Reloads...");
  DoorSetEndReason("normal");
  platform::Halt(0);
}
