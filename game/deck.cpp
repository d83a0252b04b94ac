#include "game/deck.h"

#include <cstring>

#include "door/screen.h"
#include "platform/clock.h"
#include "game/screen_helpers.h"
#include "utility/strings.h"

DeckStateRecord DeckState;

namespace {

constexpr int kCardCount = 52;
constexpr int kSuitSize = 13;
constexpr int kShufflesPerTurn = 5;
constexpr int kShufflePauseMs = 500;
constexpr size_t kPieceSize = 16;

// Rank letters in suit order, and suit letters in card-number order.
constexpr const char* kRankLetters = "23456789TJQKA";
constexpr const char* kSuitLetters = "HDSC";

// xorshift64*: small, fast and good enough for dealing cards.
uint64_t NextRandom() {
  uint64_t& state = DeckState.GeneratorState;
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 0x2545F4914F6CDD1DULL;
}

}  // namespace

uint32_t TimeOfDaySeed() {
  const platform::DateTime now = platform::GetDateTime();
  return static_cast<uint32_t>(platform::SecondsOfDay(now) * 100 + now.hundredths);
}

void SeedShuffle(uint32_t seed) {
  // splitmix64 spreads the few bits of a time of day over the whole state,
  // which must never be 0.
  uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  DeckState.GeneratorState = z != 0 ? z : 1;
}

uint16_t RandomBelow(uint16_t n) {
  if (n == 0) return 0;
  const uint64_t range = n;
  // Values below 2^64 mod n are refused so that every result is equally
  // likely.
  const uint64_t threshold = (0 - range) % range;
  uint64_t r;
  do {
    r = NextRandom();
  } while (r < threshold);
  return static_cast<uint16_t>(r % range);
}

void InitDeck() {
  for (int n = 1; n <= kCardCount; ++n) {
    DeckEntry& entry = DeckState.Deck[static_cast<size_t>(n)];
    entry.CardNumber = std::to_string(n);
    entry.RankLetter = std::string(1, kRankLetters[(n - 1) % kSuitSize]);
    entry.SuitLetter = std::string(1, kSuitLetters[(n - 1) / kSuitSize]);
    DeckState.DeckOrder[static_cast<size_t>(n)] = static_cast<uint8_t>(n);
  }
}

void NextCard() {
  DeckStateRecord& d = DeckState;
  d.DealPosition = static_cast<int16_t>(d.DealPosition + 1);
  size_t card = 0;
  if (d.DealPosition >= 1 && d.DealPosition <= kCardCount)
    card = d.DeckOrder[static_cast<size_t>(d.DealPosition)];
  // Entry 0 stays empty: an order not yet set up deals an empty card.
  const DeckEntry& entry = card <= kCardCount ? d.Deck[card] : d.Deck[0];
  d.CurrentCard = entry.CardNumber;
  d.CurrentRank = entry.RankLetter;
  d.CurrentSuit = entry.SuitLetter;
}

void SwapBlocks(void* a, void* b, uint16_t size) {
  auto* first = static_cast<uint8_t*>(a);
  auto* second = static_cast<uint8_t*>(b);
  uint8_t temporary[kPieceSize];
  const size_t pieces = size / kPieceSize;
  for (size_t k = 0; k < pieces; ++k) {
    std::memcpy(temporary, first + k * kPieceSize, kPieceSize);
    std::memcpy(first + k * kPieceSize, second + k * kPieceSize, kPieceSize);
    std::memcpy(second + k * kPieceSize, temporary, kPieceSize);
  }
  const size_t rest = size % kPieceSize;
  if (rest > 0) {
    const size_t offset = size - rest;
    std::memcpy(temporary, first + offset, rest);
    std::memcpy(first + offset, second + offset, rest);
    std::memcpy(second + offset, temporary, rest);
  }
}

void ShuffleArray(void* items, uint16_t count, uint16_t size) {
  if (count <= 1) return;
  auto* bytes = static_cast<uint8_t*>(items);
  for (uint16_t i = static_cast<uint16_t>(count - 1); i >= 1; --i) {
    const uint16_t j = RandomBelow(static_cast<uint16_t>(i + 1));
    if (j != i) SwapBlocks(bytes + size_t{i} * size, bytes + size_t{j} * size, size);
  }
}

void ShuffleDeck() {
  SaveColor();
  DoorSetColor(15, 9);
  DoorGotoXY(52, 19);
  DoorWrite("   Shuffling Cards   ");
  SeedShuffle(DeckState.ShuffleSeed());
  for (int k = 0; k < kShufflesPerTurn; ++k) ShuffleArray(&DeckState.DeckOrder[1], kCardCount, 1);
  platform::Delay(kShufflePauseMs);
  // 19 spaces: the notice's last two cells are spaces already.
  DoorGotoXY(52, 19);
  DoorSetColor(1, 1);
  DoorWrite(Spaces(19));
  RestoreColor();
}
