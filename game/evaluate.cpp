#include "game/evaluate.h"

#include <string_view>

#include "door/screen.h"
#include "game/game_state.h"
#include "game/screen_helpers.h"

namespace {

struct HandClass {
  HandRank rank;
  std::string name;
  int multiplier;
};

// The pay table, in the order of HandRank.
const HandClass kHandClasses[] = {
    {HandRank::Nothing, "        Nothing       ", 0},
    {HandRank::OnePair, "       One Pair       ", 1},
    {HandRank::LowPair, "       Low Pair       ", 0},
    {HandRank::TwoPair, "       Two Pair       ", 5},
    {HandRank::ThreeOfAKind, "   Three of a Kind    ", 15},
    {HandRank::Straight, "       Straight       ", 35},
    {HandRank::Flush, "         Flush        ", 50},
    {HandRank::FullHouse, "      Full House      ", 100},
    {HandRank::RoyalStraight, "    Royal Straight    ", 150},
    {HandRank::FourOfAKind, "   Four of a Kind     ", 200},
    {HandRank::StraightFlush, "    Straight Flush    ", 300},
    {HandRank::RoyalFlush, "      Royal Flush     ", 500},
};

// Aces are low only in A2345; TJQKA is the royal straight, not a straight.
constexpr std::string_view kStraightPatterns[] = {
    "23456", "A2345", "34567", "45678", "56789",
    "6789T", "789TJ", "89TJQ", "9TJQK",
};
constexpr std::string_view kRoyalRanks = "TJQKA";

constexpr std::string_view kRankLetters = "23456789TJQKA";
constexpr std::string_view kSuitLetters = "HDSC";
constexpr size_t kNineIndex = 7;
constexpr int16_t kHighPairValue = 20;

using Evaluation = HandEvaluationRecord;

// One row of the class list: the highest row whose condition holds wins.
struct ClassRule {
  HandRank rank;
  bool (*holds)(const Evaluation& e, uint16_t lowPair);
};

const ClassRule kClassRules[] = {
    {HandRank::RoyalFlush, [](const Evaluation& e, uint16_t) { return e.RoyalStraight && e.Flush; }},
    {HandRank::StraightFlush, [](const Evaluation& e, uint16_t) { return e.Straight && e.Flush; }},
    {HandRank::FourOfAKind, [](const Evaluation& e, uint16_t) { return e.FourOfAKind; }},
    {HandRank::RoyalStraight, [](const Evaluation& e, uint16_t) { return e.RoyalStraight; }},
    {HandRank::FullHouse, [](const Evaluation& e, uint16_t) { return e.FullHouse; }},
    {HandRank::Flush, [](const Evaluation& e, uint16_t) { return e.Flush; }},
    {HandRank::Straight, [](const Evaluation& e, uint16_t) { return e.Straight; }},
    {HandRank::ThreeOfAKind, [](const Evaluation& e, uint16_t) { return e.ThreeOfAKind; }},
    {HandRank::TwoPair, [](const Evaluation& e, uint16_t) { return e.TwoPair; }},
    // Unsigned 16-bit comparison: a negative setting makes every pair low.
    {HandRank::LowPair,
     [](const Evaluation& e, uint16_t lowPair) {
       return e.OnePair && static_cast<uint16_t>(e.PairValue) <= lowPair;
     }},
    {HandRank::OnePair, [](const Evaluation& e, uint16_t) { return e.OnePair; }},
    {HandRank::Nothing, [](const Evaluation&, uint16_t) { return true; }},
};

// Every letter of the pattern occurs somewhere in the ranks.
bool HasAllRanks(const std::string& ranks, std::string_view pattern) {
  for (char letter : pattern)
    if (ranks.find(letter) == std::string::npos) return false;
  return true;
}

const HandClass& ClassRow(HandRank rank) { return kHandClasses[static_cast<int>(rank)]; }

}  // namespace

const std::string& HandRankName(HandRank rank) { return ClassRow(rank).name; }

int HandRankMultiplier(HandRank rank) { return ClassRow(rank).multiplier; }

HandEvaluationRecord BuildEvaluation(const std::string& ranks, const std::string& suits) {
  HandEvaluationRecord e;
  for (char letter : ranks)
    if (size_t i = kRankLetters.find(letter); i != std::string_view::npos) ++e.RankCounts[i];
  for (char letter : suits)
    if (size_t i = kSuitLetters.find(letter); i != std::string_view::npos) ++e.SuitCounts[i];

  for (std::string_view pattern : kStraightPatterns) {
    if (HasAllRanks(ranks, pattern)) {
      e.Straight = true;
      break;
    }
  }
  e.RoyalStraight = HasAllRanks(ranks, kRoyalRanks);

  for (size_t i = 0; i < kRankLetters.size(); ++i) {
    switch (e.RankCounts[i]) {
      case 2:
        e.OnePair = true;
        ++e.PairCount;
        if (i <= kNineIndex) e.PairValue = static_cast<int16_t>(i + 2);
        break;
      case 3:
        e.ThreeOfAKind = true;
        break;
      case 4:
        e.FourOfAKind = true;
        break;
      default:
        break;
    }
  }
  e.FullHouse = e.OnePair && e.ThreeOfAKind;
  for (int16_t count : e.SuitCounts)
    if (count == 5) e.Flush = true;
  e.TwoPair = e.PairCount > 1;
  if (e.OnePair && e.PairValue == 0) e.PairValue = kHighPairValue;
  return e;
}

HandRank ClassOf(const HandEvaluationRecord& evaluation, int16_t lowPairNumber) {
  const auto lowPair = static_cast<uint16_t>(lowPairNumber);
  for (const ClassRule& rule : kClassRules)
    if (rule.holds(evaluation, lowPair)) return rule.rank;
  return HandRank::Nothing;
}

HandRank ClassifyHand(const std::string& ranks, const std::string& suits,
                      int16_t lowPairNumber) {
  return ClassOf(BuildEvaluation(ranks, suits), lowPairNumber);
}

void EvaluateHand() {
  HandEvaluationRecord& evaluation = GameState.HandEvaluation;
  evaluation = BuildEvaluation(GameState.HandRanks, GameState.HandSuits);
  evaluation.Rank = ClassOf(evaluation, GameSettings.LowPairNumber);
  GameState.HandName = HandRankName(evaluation.Rank);
  SaveColor();
  DoorSetColor(15, 1);
  DoorGotoXY(51, 19);
  DoorWrite(GameState.HandName);
  RestoreColor();
}

void PayTurn() {
  GameState.Payoff = GameState.Wager * HandRankMultiplier(GameState.HandEvaluation.Rank);
  CreditCash(GameState.Payoff);
}
