#include "records/top_hand.h"

#include <string>

#include "door/screen.h"
#include "game/cards.h"
#include "game/game_state.h"
#include "platform/files.h"
#include "platform/process.h"
#include "records/money.h"
#include "records/player.h"
#include "records/scores.h"
#include "utility/text_file.h"

std::string YesterdayPayoffText;

namespace {

constexpr int kCardColumns[5] = {7, 21, 35, 49, 63};
constexpr int kCardRow = 4;

// The file of the weekday daysBack days before today, counted within the
// week (Monday 1 .. Sunday 7).
std::string DayFile(int daysBack) {
  const int today = SignOnState.WeekdayNumber;
  const int day = ((today - 1 - daysBack) % 7 + 7) % 7 + 1;
  return std::to_string(day) + ".dat";
}

}  // namespace

void LoadTopHand() {
  GameState.TopHandPayoff = 0;
  if (const std::string old = DayFile(2); platform::FileExists(old)) {
    if (const int error = platform::DeleteFile(old); error != platform::kDosOk)
      platform::RunError(error);
  }
  const std::string yesterday = DayFile(1);
  if (!platform::FileExists(yesterday)) WriteDataFile(yesterday, "");

  TextReader reader(ReadDataFile(yesterday));
  GameState.TopHandName = reader.ReadLine(255);
  double payoff = 0;
  if (!reader.ReadReal(payoff)) platform::RunError(platform::kDosInvalidNumber);
  GameState.TopHandPayoff = RoundToMoney(payoff);
  for (std::string& card : GameState.TopHandCards) card = reader.ReadLine(2);

  YesterdayPayoffText = FormatMoney(ScoreText(GameState.TopHandPayoff));
}

void ShowYesterdaysTopHand() {
  LoadTopHand();
  DoorClearScreen();
  CenterText(2, "Yesterday's Top  Hand");
  SaveColor();
  for (size_t i = 0; i < GameState.TopHandCards.size(); ++i) {
    // No hand recorded: a blank card area, since there is no deck yet to
    // deal from.
    if (GameState.TopHandCards[i].empty())
      ClearCard(kCardColumns[i], kCardRow);
    else
      DrawCard(kCardColumns[i], kCardRow, GameState.TopHandCards[i]);
  }
  DoorSetColor(8, 0);
  CenterText(11, "(Actual Hand)");
  RestoreColor();
  CenterText(13, "was by " + GameState.TopHandName);
  CenterText(14, "With a Payoff of " + YesterdayPayoffText);
  PressEnter();
}

void SaveTopHand() {
  std::string contents =
      GameState.TopHandName + "\r\n" + ScoreText(GameState.TopHandPayoff) + "\r\n";
  for (const std::string& card : GameState.TopHandCards) contents += card + "\r\n";
  WriteDataFile(DayFile(0), contents);
}
