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

TopHandRecord LoadYesterdaysTopHand() {
  store::DeleteTopHand(WeekdayBefore(SignOnState.WeekdayNumber, 2));
  return store::ReadTopHand(WeekdayBefore(SignOnState.WeekdayNumber, 1));
}

void ShowYesterdaysTopHand(const TopHandRecord& hand) {
  DoorClearScreen();
  CenterText(2, "Yesterday's Top  Hand");
  SaveColor();
  for (size_t i = 0; i < hand.Cards.size(); ++i) {
    const int column = CardColumn(static_cast<int>(i)) + kColumnShift;
    // No hand recorded: a blank card area, since there is no deck yet to
    // deal from.
    if (hand.Cards[i].empty())
      ClearCard(column, kCardRow);
    else
      DrawCard(column, kCardRow, hand.Cards[i]);
  }
  DoorSetColor(8, 0);
  CenterText(11, "(Actual Hand)");
  RestoreColor();
  CenterText(13, "was by " + hand.Name);
  CenterText(14, "With a Payoff of " + ShownMoney(hand.Payoff));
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
