#include "game/top_hand.h"

#include <string>

#include "door/screen.h"
#include "game/cards.h"
#include "game/game_state.h"
#include "game/screen_helpers.h"
#include "records/call_end.h"
#include "records/store.h"
#include "records/top_hand.h"

namespace {

// Yesterday's cards stand one column left of the game's.
constexpr int kColumnShift = -1;

}  // namespace

void LoadTopHand() {
  GameState.TopHandPayoff = 0;
  store::DeleteTopHand(WeekdayBefore(SignOnState.WeekdayNumber, 2));
  const TopHandRecord hand = store::ReadTopHand(WeekdayBefore(SignOnState.WeekdayNumber, 1));
  GameState.TopHandName = hand.Name;
  GameState.TopHandPayoff = hand.Payoff;
  GameState.TopHandCards = hand.Cards;
  GameState.YesterdayPayoffText = ShownMoney(GameState.TopHandPayoff);
}

void ShowYesterdaysTopHand() {
  LoadTopHand();
  DoorClearScreen();
  CenterText(2, "Yesterday's Top  Hand");
  SaveColor();
  for (size_t i = 0; i < GameState.TopHandCards.size(); ++i) {
    const int column = CardColumn(static_cast<int>(i)) + kColumnShift;
    // No hand recorded: a blank card area, since there is no deck yet to
    // deal from.
    if (GameState.TopHandCards[i].empty())
      ClearCard(column, kCardRow);
    else
      DrawCard(column, kCardRow, GameState.TopHandCards[i]);
  }
  DoorSetColor(8, 0);
  CenterText(11, "(Actual Hand)");
  RestoreColor();
  CenterText(13, "was by " + GameState.TopHandName);
  CenterText(14, "With a Payoff of " + GameState.YesterdayPayoffText);
  PressEnter();
}

void SaveTopHand() {
  bool kept = false;
  const TopHandRecord day =
      RecordTopHand(WeekdayBefore(SignOnState.WeekdayNumber, 0),
                    {GameState.TopHandName, GameState.TopHandPayoff, GameState.TopHandCards}, kept);
  GameState.TopHandUnrecorded = !kept;
  // The day's best from now on: a later turn must beat it.
  GameState.TopHandName = day.Name;
  GameState.TopHandPayoff = day.Payoff;
  GameState.TopHandCards = day.Cards;
}
