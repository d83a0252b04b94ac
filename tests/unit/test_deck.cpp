#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <vector>

#include "door/screen.h"
#include "game/deck.h"
#include "support/door_fixture.h"

namespace {

bool IsPermutationOfCards() {
  std::vector<int> seen(53, 0);
  for (int i = 1; i <= 52; ++i) ++seen[DeckState.DeckOrder[static_cast<size_t>(i)]];
  return seen[0] == 0 && std::all_of(seen.begin() + 1, seen.end(), [](int n) { return n == 1; });
}

TEST(Deck, InitDeckNumbersTheCardsBySuitThenRank) {
  InitDeck();
  struct Case {
    int number;
    const char* rank;
    const char* suit;
  } cases[] = {{1, "2", "H"},  {9, "T", "H"},  {10, "J", "H"}, {13, "A", "H"}, {14, "2", "D"},
               {26, "A", "D"}, {27, "2", "S"}, {39, "A", "S"}, {40, "2", "C"}, {52, "A", "C"}};
  for (const Case& c : cases) {
    const DeckEntry& entry = DeckState.Deck[static_cast<size_t>(c.number)];
    EXPECT_EQ(entry.CardNumber, std::to_string(c.number));
    EXPECT_EQ(entry.RankLetter, c.rank) << c.number;
    EXPECT_EQ(entry.SuitLetter, c.suit) << c.number;
  }
  for (int i = 1; i <= 52; ++i) EXPECT_EQ(DeckState.DeckOrder[static_cast<size_t>(i)], i);
}

TEST(Deck, NextCardSkipsTheFirstEntryOfTheOrder) {
  InitDeck();
  DeckState.DealPosition = 1;
  NextCard();
  EXPECT_EQ(DeckState.DealPosition, 2);
  EXPECT_EQ(DeckState.CurrentCard, "2");  // the three of hearts
  EXPECT_EQ(DeckState.CurrentRank, "3");
  EXPECT_EQ(DeckState.CurrentSuit, "H");
}

TEST(Deck, NextCardPastTheEndDealsAnEmptyCard) {
  InitDeck();
  DeckState.DealPosition = 52;
  NextCard();
  EXPECT_EQ(DeckState.DealPosition, 53);
  EXPECT_EQ(DeckState.CurrentCard, "");
  EXPECT_EQ(DeckState.CurrentRank, "");
  EXPECT_EQ(DeckState.CurrentSuit, "");
}

TEST(SwapBlocks, ExchangesExactlyTheGivenNumberOfBytes) {
  for (uint16_t size : std::initializer_list<uint16_t>{1, 15, 16, 17, 33, 4097}) {
    std::vector<uint8_t> a(size + 8u), b(size + 8u);
    std::iota(a.begin(), a.end(), uint8_t{0});
    std::iota(b.begin(), b.end(), uint8_t{100});
    const std::vector<uint8_t> a0 = a, b0 = b;
    SwapBlocks(a.data(), b.data(), size);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + size, b0.begin())) << size;
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + size, a0.begin())) << size;
    EXPECT_TRUE(std::equal(a.begin() + size, a.end(), a0.begin() + size)) << size;
    EXPECT_TRUE(std::equal(b.begin() + size, b.end(), b0.begin() + size)) << size;
  }
}

TEST(ShuffleArray, CountsZeroAndOneDrawNothingAndChangeNothing) {
  SeedShuffle(7);
  const uint16_t expected = RandomBelow(1000);
  for (uint16_t count : std::initializer_list<uint16_t>{0, 1}) {
    uint8_t item = 42;
    SeedShuffle(7);
    ShuffleArray(&item, count, 1);
    EXPECT_EQ(item, 42);
    EXPECT_EQ(RandomBelow(1000), expected) << count;
  }
}

TEST(ShuffleArray, CountTwoDrawsOnceAndSwapsExactlyOnZero) {
  int swaps = 0;
  for (uint32_t seed = 0; seed < 40; ++seed) {
    SeedShuffle(seed);
    const uint16_t j = RandomBelow(2);
    const uint16_t after = RandomBelow(1000);
    std::array<uint8_t, 2> items{1, 2};
    SeedShuffle(seed);
    ShuffleArray(items.data(), 2, 1);
    EXPECT_EQ(items[0], j == 0 ? 2 : 1) << seed;
    EXPECT_EQ(RandomBelow(1000), after) << seed;  // one number drawn, no more
    swaps += j == 0;
  }
  EXPECT_GT(swaps, 0);
  EXPECT_LT(swaps, 40);
}

TEST(ShuffleArray, MovesWholeElementsAndGivesEveryOrderEvenly) {
  // Three 3-byte elements: each must stay whole, and each of the six orders
  // should come up about a sixth of the time (a biased draw or a shuffle
  // that never leaves an element in place would show here).
  SeedShuffle(12345);
  std::map<std::string, int> orders;
  constexpr int kRuns = 60000;
  for (int run = 0; run < kRuns; ++run) {
    char items[] = "aaabbbccc";
    ShuffleArray(items, 3, 3);
    std::string order;
    for (int e = 0; e < 3; ++e) {
      ASSERT_EQ(items[3 * e], items[3 * e + 1]);
      ASSERT_EQ(items[3 * e], items[3 * e + 2]);
      order += items[3 * e];
    }
    ++orders[order];
  }
  EXPECT_EQ(orders.size(), 6u);
  for (const auto& [order, n] : orders) {
    EXPECT_GT(n, kRuns / 6 - 600) << order;
    EXPECT_LT(n, kRuns / 6 + 600) << order;
  }
}

TEST(RandomBelow, StaysInRangeAndReachesEveryValue) {
  SeedShuffle(99);
  std::vector<int> hits(52, 0);
  for (int k = 0; k < 52 * 200; ++k) {
    const uint16_t r = RandomBelow(52);
    ASSERT_LT(r, 52);
    ++hits[r];
  }
  EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](int n) { return n > 0; }));
}

// The generator is ChaCha20: its stream for the published test keys (all
// zero, blocks 0 and 1; the last key byte 1, block 1), little-endian.
TEST(ShuffleGenerator, IsChaCha20) {
  struct Case {
    uint8_t lastKeyByte;
    uint64_t block;
    std::array<uint64_t, 2> first;  // the block's first 16 bytes
    uint64_t last;                  // and its last 8
  };
  const Case cases[] = {
      {0, 0, {0x903df1a0ade0b876ULL, 0x28bd8653e56a5d40ULL}, 0x8665eeb269b687c3ULL},
      {0, 1, {0x7a385155bee7079fULL, 0x0d082d737c97ba98ULL}, 0x6f4d794b1f0ae1acULL},
      {1, 1, {0x9249f8ec2452eb3aULL, 0xddd4ceb18d829d9bULL}, 0xa0136c00ebdd4aa6ULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    ShuffleSeedValue key{};
    key[7] = uint32_t{c.lastKeyByte} << 24;
    SeedShuffle(key);
    for (uint64_t skip = 0; skip < c.block * 8; ++skip) NextRandom();
    EXPECT_EQ(NextRandom(), c.first[0]);
    EXPECT_EQ(NextRandom(), c.first[1]);
    for (int k = 0; k < 5; ++k) NextRandom();
    EXPECT_EQ(NextRandom(), c.last);
  }
}

// Each shuffle takes a fresh 256-bit seed from the system, and the seed is
// all the generator's state: the same seed deals the same order, another
// seed another order.
TEST(ShuffleSeed, EachShuffleHasAFreshSeedFromTheSystem) {
  const ShuffleSeedValue a = SystemShuffleSeed();
  const ShuffleSeedValue b = SystemShuffleSeed();
  EXPECT_NE(a, b);
  EXPECT_NE(a, ShuffleSeedValue{});
  auto order = [](const ShuffleSeedValue& seed) {
    std::array<uint8_t, 52> cards{};
    std::iota(cards.begin(), cards.end(), uint8_t{1});
    SeedShuffle(seed);
    ShuffleArray(cards.data(), 52, 1);
    return cards;
  };
  EXPECT_EQ(order(a), order(a));
  EXPECT_NE(order(a), order(b));
  EXPECT_NE(FixedShuffleSeed(1), FixedShuffleSeed(2));
}

// The shuffle on screen, with the same deals every run.
class ShuffleDeckScreen : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    DeckState.ShuffleSeed = [] { return FixedShuffleSeed(4711); };
  }
  void TearDown() override { DeckState.ShuffleSeed = SystemShuffleSeed; }
};

TEST_F(ShuffleDeckScreen, ShowsAndRemovesTheNoticeAndKeepsThePermutation) {
  Remote();
  InitDeck();
  DoorSetColor(12, 1);
  FakeComSent().clear();
  ShuffleDeck();
  EXPECT_EQ(FakeComSent(),
            "\x1b[0;5;1;37;44m\x1b[19;52H   Shuffling Cards   "
            "\x1b[19;52H\x1b[0;34;44m" + std::string(19, ' ') + "\x1b[0;1;31;44m");
  EXPECT_TRUE(IsPermutationOfCards());
  int inPlace = 0;
  for (int i = 1; i <= 52; ++i) inPlace += DeckState.DeckOrder[static_cast<size_t>(i)] == i;
  EXPECT_LT(inPlace, 52);
  for (int k = 0; k < 3; ++k) ShuffleDeck();
  EXPECT_TRUE(IsPermutationOfCards());
  // The notice's last two cells keep the blinking blue spaces.
  EXPECT_EQ(AttrAt(70, 19), 0x11);
  EXPECT_EQ(AttrAt(71, 19), 0x9F);
  EXPECT_EQ(RowText(19).substr(51, 21), std::string(21, ' '));
}

}  // namespace
