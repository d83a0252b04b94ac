// The week's top ten and the all-time high score.
#pragma once

#include <array>
#include <string>

#include "game/game_state.h"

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

// The whole of a data file of the game; a failure ends the program with its
// run-time error.
std::string ReadDataFile(const std::string& name);
// Replaces a data file whole (a file that is missing is made); a failure
// ends the program with its run-time error, and a directory of the path that
// does not exist is "path not found", as on DOS.
void WriteDataFile(const std::string& name, const std::string& contents);

// Reading and writing the two files (creating them when missing).
TopTenList ReadTopTen();
HighScore ReadHighScore();
// Enters an amount under a name and sorts the list, as at the end of a call.
void EnterTopTen(TopTenList& list, const std::string& name, Money cash);

void UpdateTopTen();
void UpdateHighScore();
void ShowTopTen();
