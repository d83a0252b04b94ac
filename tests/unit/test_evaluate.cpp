#include <gtest/gtest.h>

#include "game/evaluate.h"
#include "game/game_state.h"
#include "records/settings.h"
#include "support/door_fixture.h"

namespace {

// The pay table as callers are shown it and paid by, written out here on
// purpose and not read from game/evaluate.cpp: it is the statement of what
// each class is called and pays, so a name or a multiplier changed there
// (a changed game) fails here until this table is changed as well.
TEST(HandRank, NamesAndMultipliersOfEveryClass) {
  struct Case {
    HandRank rank;
    const char* name;
    int multiplier;
  } cases[] = {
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
  for (const Case& c : cases) {
    EXPECT_EQ(HandRankName(c.rank), c.name);
    EXPECT_EQ(HandRankName(c.rank).size(), 22u);
    EXPECT_EQ(HandRankMultiplier(c.rank), c.multiplier) << c.name;
  }
}

TEST(ClassifyHand, EveryClassAndTheBordersBetweenThem) {
  struct Case {
    const char* ranks;
    const char* suits;
    int16_t lowPair;
    HandRank expected;
  } cases[] = {
      {"2579K", "HDSCH", 1, HandRank::Nothing},
      {"J3J68", "HDSCH", 1, HandRank::OnePair},
      {"99247", "HDSCH", 9, HandRank::LowPair},
      {"TT247", "HDSCH", 9, HandRank::OnePair},
      {"TT247", "HDSCH", 10, HandRank::OnePair},
      {"33442", "HDSCH", 9, HandRank::TwoPair},   // low pairs still pay as two pair
      {"AA55K", "HDSCH", 55, HandRank::TwoPair},
      {"7Q77K", "HDSCH", 1, HandRank::ThreeOfAKind},
      {"A2345", "HDSCH", 1, HandRank::Straight},  // the ace is low only here
      {"23456", "HDSCH", 1, HandRank::Straight},
      {"9TJQK", "HDSCH", 1, HandRank::Straight},
      {"KQJT9", "SDHCS", 1, HandRank::Straight},  // any order
      {"JQKA2", "HDSCH", 1, HandRank::Nothing},   // no wrap-around
      {"2468T", "DDDDD", 1, HandRank::Flush},
      {"22233", "HDSCH", 1, HandRank::FullHouse},  // whatever the pair
      {"AAAKK", "HDSCH", 55, HandRank::FullHouse},
      {"TJQKA", "HDSCH", 1, HandRank::RoyalStraight},
      {"AKQJT", "SSSSD", 1, HandRank::RoyalStraight},
      {"8888K", "HDSCH", 1, HandRank::FourOfAKind},
      {"A2345", "CCCCC", 1, HandRank::StraightFlush},
      {"9TJQK", "SSSSS", 1, HandRank::StraightFlush},
      {"TJQKA", "HHHHH", 1, HandRank::RoyalFlush},
      {"AKQJT", "CCCCC", 55, HandRank::RoyalFlush},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyHand(c.ranks, c.suits, c.lowPair), c.expected)
        << c.ranks << " " << c.suits << " low " << c.lowPair;
}

TEST(ClassifyHand, LowPairRuleForEverySetting) {
  // For each setting, the lowest pair that still pays 1:1 (0: none pays).
  struct Case {
    int16_t lowPair;
    char lowestPaying;
  } cases[] = {{0, '2'},  {1, '2'},  {2, '3'},  {3, '4'},   {5, '6'},  {8, '9'},
               {9, 'T'},  {10, 'T'}, {15, 'T'}, {19, 'T'},  {20, 0},   {21, 0},
               {55, 0},   {-1, 0},   {-32768, 0}};
  const std::string ranks = "23456789TJQKA";
  for (const Case& c : cases) {
    for (char pair : ranks) {
      const std::string others = pair == '2' ? "345" : pair == '3' ? "245" : "23K";
      std::string hand = std::string(2, pair) + (pair == 'K' ? "234" : others);
      const bool pays = c.lowestPaying != 0 && ranks.find(pair) >= ranks.find(c.lowestPaying);
      EXPECT_EQ(ClassifyHand(hand, "HDSCH", c.lowPair), pays ? HandRank::OnePair : HandRank::LowPair)
          << "pair of " << pair << " with " << c.lowPair;
    }
  }
}

TEST(BuildEvaluation, CountsAndPairValue) {
  HandEvaluationRecord e = BuildEvaluation("9K9K5", "HHSDC");
  EXPECT_EQ(e.RankCounts[7], 2);   // nines
  EXPECT_EQ(e.RankCounts[11], 2);  // kings
  EXPECT_EQ(e.SuitCounts[0], 2);
  EXPECT_EQ(e.PairCount, 2);
  EXPECT_EQ(e.PairValue, 9);  // the kings leave it alone
  EXPECT_TRUE(e.TwoPair);
  EXPECT_EQ(BuildEvaluation("33772", "HHSDC").PairValue, 7);  // the higher low pair
  EXPECT_EQ(BuildEvaluation("AA234", "HHSDC").PairValue, 20);
  EXPECT_EQ(BuildEvaluation("A9234", "HHSDC").PairValue, 0);
  e = BuildEvaluation("55545", "HDSXC");  // an unknown suit counts nowhere
  EXPECT_TRUE(e.FourOfAKind);
  EXPECT_EQ(e.SuitCounts[0] + e.SuitCounts[1] + e.SuitCounts[2] + e.SuitCounts[3], 4);
}

class Evaluate : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    GameSettings.LowPairNumber = 1;
    GameState = GameStateRecord{};
  }
};

TEST_F(Evaluate, ShowsTheNameAtColumn51Row19AndKeepsTheColour) {
  Remote();
  DoorSetColor(12, 1);
  FakeComSent().clear();
  GameState.HandRanks = "77QQ7";
  GameState.HandSuits = "HDSCH";
  EvaluateHand();
  EXPECT_EQ(GameState.HandName, "      Full House      ");
  EXPECT_EQ(FakeComSent(),
            "\x1b[0;1;37;44m\x1b[19;51H      Full House      \x1b[0;1;31;44m");
  EXPECT_EQ(RowText(19).substr(50, 22), "      Full House      ");
  EXPECT_EQ(AttrAt(51, 19), 0x1F);
}

TEST_F(Evaluate, PayTurnPaysWagerTimesMultiplierIntoCash) {
  struct Case {
    const char* ranks;
    const char* suits;
    Money wager;
    Money payoff;
  } cases[] = {
      {"TJQKA", "SSSSS", 999999, 499999500},
      {"TJQKA", "SSSSH", 10, 1500},
      {"55K23", "HDSCH", 5, 5},
      {"2579K", "HDSCH", 100, 0},
      {"TJQKA", "SSSSS", 0, 0},
  };
  for (const Case& c : cases) {
    GameState.Cash = 1000;
    GameState.Wager = c.wager;
    GameState.HandRanks = c.ranks;
    GameState.HandSuits = c.suits;
    EvaluateHand();
    PayTurn();
    EXPECT_EQ(GameState.Payoff, c.payoff) << c.ranks;
    EXPECT_EQ(GameState.Cash, 1000 + c.payoff) << c.ranks;
  }
}

TEST_F(Evaluate, PayTurnPaysTheLastEvaluation) {
  GameState.Wager = 10;
  GameState.HandRanks = "8888K";
  GameState.HandSuits = "HDSCH";
  EvaluateHand();
  GameState.HandRanks = "2579K";  // changed but not evaluated again
  PayTurn();
  EXPECT_EQ(GameState.Payoff, 2000);
}

}  // namespace
