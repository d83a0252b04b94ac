// The caller's side of a turn: wager entry, the payoff odds, the deal, the
// hold selection and draw, and the result line.
#pragma once

#include <string>

#include "records/money.h"

// Reads at most maxLength digits at (x, y): the digits, or "Q" to quit.
std::string ReadWager(int x, int y, int maxLength);
// The odds over the lower panel until Enter, then the panel redrawn.
void ShowPayoffOdds();
void DealHand();
void SelectHoldsAndDraw();
// "You Drew " the hand name " and it paid " the payoff, on row 16.
void ShowResult();
// "$" and the digits with a "," before every group of three from the right.
std::string GroupedDollars(const std::string& digits);
// The payoff as the result line shows it: a space after the "$" below 1,000.
std::string PayoffText(Money payoff);
