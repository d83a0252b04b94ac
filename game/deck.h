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

// Indexed by card number 1..52 (entry 0 unused).
extern std::array<DeckEntry, 53> Deck;
// Indexed 1..52: always a permutation of the card numbers.
extern std::array<uint8_t, 53> DeckOrder;
// The entry of DeckOrder dealt last; the driver sets it to 1 every turn.
extern int16_t DealPosition;
extern std::string CurrentCard;
extern std::string CurrentRank;
extern std::string CurrentSuit;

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
