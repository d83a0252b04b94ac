#include "game/deck.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "door/screen.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/random.h"
#include "game/screen_helpers.h"
#include "platform/wait.h"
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

constexpr std::array<uint32_t, 4> kChaChaConstants = {0x61707865, 0x3320646e, 0x79622d32,
                                                      0x6b206574};  // "expand 32-byte k"
constexpr int kChaChaDoubleRounds = 10;

void QuarterRound(std::array<uint32_t, 16>& x, int a, int b, int c, int d) {
  x[a] += x[b];
  x[d] = std::rotl(x[d] ^ x[a], 16);
  x[c] += x[d];
  x[b] = std::rotl(x[b] ^ x[c], 12);
  x[a] += x[b];
  x[d] = std::rotl(x[d] ^ x[a], 8);
  x[c] += x[d];
  x[b] = std::rotl(x[b] ^ x[c], 7);
}

// The next 64 bytes of the key's stream into the generator's block.
void NextBlock(ShuffleGenerator& g) {
  std::array<uint32_t, 16> input{};
  std::copy(kChaChaConstants.begin(), kChaChaConstants.end(), input.begin());
  std::copy(g.Key.begin(), g.Key.end(), input.begin() + 4);
  input[12] = static_cast<uint32_t>(g.Counter);
  input[13] = static_cast<uint32_t>(g.Counter >> 32);
  std::array<uint32_t, 16> x = input;
  for (int round = 0; round < kChaChaDoubleRounds; ++round) {
    QuarterRound(x, 0, 4, 8, 12);
    QuarterRound(x, 1, 5, 9, 13);
    QuarterRound(x, 2, 6, 10, 14);
    QuarterRound(x, 3, 7, 11, 15);
    QuarterRound(x, 0, 5, 10, 15);
    QuarterRound(x, 1, 6, 11, 12);
    QuarterRound(x, 2, 7, 8, 13);
    QuarterRound(x, 3, 4, 9, 14);
  }
  for (size_t i = 0; i < x.size(); ++i) g.Block[i] = x[i] + input[i];
  ++g.Counter;
  g.Used = 0;
}

}  // namespace

ShuffleSeedValue SystemShuffleSeed() {
  ShuffleSeedValue seed{};
  std::string why;
  if (!platform::SystemRandomBytes(seed.data(), sizeof seed, why)) {
    platform::WarnLine("Talvo Poker: no random numbers from the system to shuffle with (" + why +
                       ")");
    platform::RunError(platform::kDosReadError);
  }
  return seed;
}

ShuffleSeedValue FixedShuffleSeed(uint32_t seed) {
  // splitmix64 steps spread the 32 bits over the whole key.
  ShuffleSeedValue key{};
  uint64_t z = seed;
  for (size_t i = 0; i < key.size(); i += 2) {
    z += 0x9E3779B97F4A7C15ULL;
    uint64_t word = z;
    word = (word ^ (word >> 30)) * 0xBF58476D1CE4E5B9ULL;
    word = (word ^ (word >> 27)) * 0x94D049BB133111EBULL;
    word ^= word >> 31;
    key[i] = static_cast<uint32_t>(word);
    key[i + 1] = static_cast<uint32_t>(word >> 32);
  }
  return key;
}

void SeedShuffle(const ShuffleSeedValue& seed) {
  DeckState.Generator = ShuffleGenerator{};
  DeckState.Generator.Key = seed;
}

void SeedShuffle(uint32_t seed) { SeedShuffle(FixedShuffleSeed(seed)); }

uint64_t NextRandom() {
  ShuffleGenerator& g = DeckState.Generator;
  if (g.Used + 2 > g.Block.size()) NextBlock(g);
  const uint64_t low = g.Block[g.Used];
  const uint64_t high = g.Block[g.Used + 1];
  g.Used += 2;
  return low | high << 32;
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
