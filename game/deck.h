// The 52-card deck, the shuffled order cards are dealt in, and the shuffle.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct DeckEntry {
  std::string CardNumber;  // "1".."52"
  std::string RankLetter;  // "2".."9", "T", "J", "Q", "K", "A"
  std::string SuitLetter;  // "H", "D", "S", "C"
};

// A shuffle's seed: a 256-bit ChaCha20 key. Each shuffle takes a fresh one
// from the operating system's random source, so that no deal can be worked
// out from the cards dealt before it or from the time of day.
using ShuffleSeedValue = std::array<uint32_t, 8>;

// 256 bits from the operating system's random source; a program that can
// get none ends with a run-time error rather than deal cards that could be
// foretold.
ShuffleSeedValue SystemShuffleSeed();
// A seed spread from 32 bits, for tests and benchmarks that want the same
// deals every run.
ShuffleSeedValue FixedShuffleSeed(uint32_t seed);

// The shuffle's generator: ChaCha20 (20 rounds, a 64-bit block counter, a
// zero nonce), keyed by the seed. Its 512-bit block is handed out 64 bits at
// a time.
struct ShuffleGenerator {
  ShuffleSeedValue Key{};
  uint64_t Counter = 0;
  std::array<uint32_t, 16> Block{};
  size_t Used = 16;  // words of Block handed out; 16: the next draw makes one
};

// The deck and the order its cards are dealt in, alive for the whole run.
struct DeckStateRecord {
  // Indexed by card number 1..52 (entry 0 unused), filled once.
  std::array<DeckEntry, 53> Deck;
  // Indexed 1..52: always a permutation of the card numbers.
  std::array<uint8_t, 53> DeckOrder{};
  // The entry of DeckOrder dealt last; the driver sets it to 1 every turn.
  int16_t DealPosition = 0;
  // The card just dealt (or the one DrawCard was given).
  std::string CurrentCard;
  std::string CurrentRank;
  std::string CurrentSuit;
  ShuffleGenerator Generator;
  // Where each shuffle's seed comes from: the operating system, unless a
  // test fixes the deals.
  ShuffleSeedValue (*ShuffleSeed)() = SystemShuffleSeed;
};

extern DeckStateRecord DeckState;

void InitDeck();
// Shows the shuffling notice, reseeds the generator, shuffles the
// order five times, pauses half a second and removes the notice.
void ShuffleDeck();
// Deals DeckOrder entry DealPosition + 1 into CurrentCard, CurrentRank and
// CurrentSuit.
void NextCard();
// Fisher-Yates from the top: count elements of size bytes each.
void ShuffleArray(void* items, uint16_t count, uint16_t size);
// Exchanges size bytes: whole 16-byte pieces first, then the rest.
void SwapBlocks(void* a, void* b, uint16_t size);

// The shuffle's generator: a fresh start from a seed (from 32 bits as
// FixedShuffleSeed spreads them), the next 64 bits of its stream, and a
// uniform integer in 0..n-1 (n >= 1).
void SeedShuffle(const ShuffleSeedValue& seed);
void SeedShuffle(uint32_t seed);
uint64_t NextRandom();
uint16_t RandomBelow(uint16_t n);
