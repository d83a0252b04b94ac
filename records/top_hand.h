// Each day's top hand, kept in 1.dat .. 7.dat: who played it, its payoff
// and its five cards.
#pragma once

#include <array>
#include <string>

#include "records/money.h"

struct TopHandRecord {
  std::string Name;
  Money Payoff = 0;
  std::array<std::string, 5> Cards;  // card numbers "1".."52", or empty
};

// The weekday number (Monday 1 .. Sunday 7) of the day daysBack days before
// the given one, counted within the week.
int WeekdayBefore(int weekdayNumber, int daysBack);
// The name line, the payoff as a real number, then the five cards (two
// characters each at most). False when the payoff is no number. An empty
// file is an empty record.
bool ParseTopHand(const std::string& contents, TopHandRecord& hand);
std::string TopHandContents(const TopHandRecord& hand);
