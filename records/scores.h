// The week's top ten ("TopTen.dat") and the all-time high score
// ("Hscore.dat"): their file texts and the top-ten rule.
#pragma once

#include <array>
#include <string>

#include "records/money.h"

struct TopTenEntry {
  std::string Name;
  Money Amount = 0;
};
using TopTenList = std::array<TopTenEntry, 10>;

struct HighScore {
  std::string Holder;
  std::string Date;
  std::string AmountText;
  Money Amount = 0;
};

// The top ten a new week starts with: ten entries of " " and 0.
std::string NewTopTenContents();
// Ten pairs of lines: a name, then its amount as a real number. False when
// an amount is no number; an entry missing at the end reads as "" and 0.
bool ParseTopTen(const std::string& contents, TopTenList& list);
std::string TopTenContents(const TopTenList& list);

// A high score that nobody holds yet: two empty lines and "0".
std::string NewHighScoreContents();
// Holder, date and amount text; an amount text that is no number is 0.
HighScore ParseHighScore(const std::string& contents);
std::string HighScoreContents(const HighScore& high);

// Enters an amount under a name and sorts the list, as at the end of a call:
// a name already listed gets the new amount (an amount of 0 blanks the
// entry), a new name with money takes the last place first.
void EnterTopTen(TopTenList& list, const std::string& name, Money cash);
// True when the cash beats the high score: the caller then holds it.
bool BeatsHighScore(const HighScore& high, Money cash);
