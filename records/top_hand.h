// Each day's top hand, kept in 1.dat .. 7.dat.
#pragma once

#include <string>

// Yesterday's top payoff as the screen shows it, e.g. $1,250.
extern std::string YesterdayPayoffText;

void LoadTopHand();
void ShowYesterdaysTopHand();
void SaveTopHand();
