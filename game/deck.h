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

// The time of day in hundredths of a second.
uint32_t TimeOfDaySeed();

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
  // The shuffle's generator (xorshift64*), never 0.
  uint64_t GeneratorState = 1;
  // Where each shuffle's seed comes from: the time of day in hundredths of
  // a second, unless a test fixes the deals.
  uint32_t (*ShuffleSeed)() = TimeOfDaySeed;
};

extern DeckStateRecord DeckState;

void InitDeck();
// Shows the shuffling notice, reseeds from the time of day, shuffles the
// order five times, pauses half a second and removes the notice.
void ShuffleDeck();
// Deals DeckOrder entry DealPosition + 1 into CurrentCard, CurrentRank and
// CurrentSuit.
void NextCard();
// Fisher-Yates from the top: count elements of size bytes each.
void ShuffleArray(void* items, uint16_t count, uint16_t size);
// Exchanges size bytes: whole 16-byte pieces first, then the rest.
void SwapBlocks(void* a, void* b, uint16_t size);

// The shuffle's generator: a fresh start from a seed, and a uniform integer
// in 0..n-1 (n >= 1).
void SeedShuffle(uint32_t seed);
uint16_t RandomBelow(uint16_t n);
