// The caller's side of a turn: wager entry, the payoff odds, the deal, the
// hold selection and draw, and the result line.
#pragma once

#include <cstdint>
#include <string>

#include "records/money.h"

// The wager field as the caller fills it in, one key at a time.
struct WagerEntry {
  int maxLength = 6;
  // What the field holds.
  std::string digits;
  // The field shows the repeated last wager, which Enter takes; the cursor
  // stays at the field's start meanwhile.
  bool repeatShown = false;
  // The last wager R puts back; any other key forgets it, and a lower-case
  // r forgets it once used.
  std::string repeatable;
};

enum class WagerKey { kRefused, kQuit, kRepeated, kAccepted, kErased, kTyped };
struct WagerStep {
  WagerKey result = WagerKey::kRefused;
  // The key took the repeated wager out of the field first.
  bool repeatDropped = false;
};

// What one key does to the field: Q quits, R repeats the last wager, Enter
// takes a field that is not empty, Backspace erases a typed digit, a digit
// is typed while there is room; everything else is refused.
WagerStep StepWager(WagerEntry& entry, uint8_t key);

// Reads at most maxLength digits at (x, y): the digits, or "Q" to quit.
std::string ReadWager(int x, int y, int maxLength);
// The odds over the lower panel until Enter, then the panel redrawn with
// the wager's digits typed so far.
void ShowPayoffOdds(const std::string& wagerDigits);
void DealHand();
void SelectHoldsAndDraw();
// "You Drew " the hand name " and it paid " the payoff, on row 16.
void ShowResult();
// "$" and the digits with a "," before every group of three from the right.
std::string GroupedDollars(const std::string& digits);
// The payoff as the result line shows it: a space after the "$" below 1,000.
std::string PayoffText(Money payoff);
