// Hand evaluation: the twelve hand classes, their names and multipliers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum class HandRank : int {
  Nothing,
  OnePair,
  LowPair,
  TwoPair,
  ThreeOfAKind,
  Straight,
  Flush,
  FullHouse,
  RoyalStraight,
  FourOfAKind,
  StraightFlush,
  RoyalFlush,
};

// The evaluator's working record, rebuilt from nothing at every evaluation.
struct HandEvaluationRecord {
  std::array<int16_t, 13> RankCounts{};  // 2, 3, .., 9, T, J, Q, K, A
  std::array<int16_t, 4> SuitCounts{};   // H, D, S, C
  int16_t PairCount = 0;
  // 0 without a pair; the highest pair among twos to nines (2..9), or 20
  // when every pair is of tens or better.
  int16_t PairValue = 0;
  bool OnePair = false;
  bool TwoPair = false;
  bool ThreeOfAKind = false;
  bool FourOfAKind = false;
  bool FullHouse = false;
  bool Flush = false;
  bool Straight = false;
  bool RoyalStraight = false;
  // The class the last EvaluateHand found; PayTurn pays it.
  HandRank Rank = HandRank::Nothing;
};

// The 22-character name text and the multiplier of a class.
const std::string& HandRankName(HandRank rank);
int HandRankMultiplier(HandRank rank);

// Counts and flags of five rank letters and five suit letters (Rank is left
// at Nothing).
HandEvaluationRecord BuildEvaluation(const std::string& ranks, const std::string& suits);
// The class of an evaluation under the low-pair setting.
HandRank ClassOf(const HandEvaluationRecord& evaluation, int16_t lowPairNumber);
// Classifies five rank letters and five suit letters with the low-pair
// setting; no output.
HandRank ClassifyHand(const std::string& ranks, const std::string& suits,
                      int16_t lowPairNumber);

// Classifies GameState's hand, sets and shows HandName.
void EvaluateHand();
// Payoff := Wager x multiplier of the last evaluated hand, credited.
void PayTurn();
