// The current caller's game: one global record alive for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Whole dollars.
using Money = int64_t;

struct GameStateRecord {
  Money Cash = 0;
  Money Wager = 0;
  Money Payoff = 0;
  int16_t TurnsLeft = 0;
  int16_t TurnsPerRound = 0;
  int16_t RoundsToday = 0;
  int16_t RoundsLeft = 0;
  Money TopHandPayoff = 0;
  std::string TopHandName;
  std::array<std::string, 5> TopHandCards;
  std::array<std::string, 5> HandCards;
  std::string HandRanks;
  std::string HandSuits;
  std::array<bool, 5> Held{};
  std::string HandName;
};

extern GameStateRecord GameState;

// The wager entry's memory, kept for the whole run.
extern std::string WagerDigits;
extern std::string LastWagerDigits;
extern std::string LastWagerText;
extern bool RepeatShown;
