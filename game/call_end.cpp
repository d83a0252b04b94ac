#include "game/call_end.h"

#include <cstdint>
#include <string>

#include "door/caller_info.h"
#include "door/screen.h"
#include "game/game_state.h"
#include "game/screen_helpers.h"
#include "platform/process.h"
#include "records/call_end.h"
#include "records/player.h"

void SavePlayer() {
  GameState.RoundsToday = static_cast<int16_t>(GameState.RoundsToday - 1);
  SavePlayerRecord(SignOnState, GameState.Cash, GameState.RoundsToday);
}

void UpdateTopTen() {
  RecordTopTen(SignOnState, PlayerKey(CallerInfo.UserName), GameState.Cash);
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
  platform::Halt(0);
}
