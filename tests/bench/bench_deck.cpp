// A turn's shuffle as the game runs it, without the notice and its pause:
// a fresh seed from the system (one getrandom call) and five shuffles of the
// 52 cards; and the same five shuffles from a fixed seed, as the tests deal.
#include <benchmark/benchmark.h>

#include "game/deck.h"

namespace {

void ShuffleFiveTimes() {
  for (int k = 0; k < 5; ++k) ShuffleArray(&DeckState.DeckOrder[1], 52, 1);
}

void BM_TurnShuffleFromTheSystem(benchmark::State& state) {
  InitDeck();
  for (auto _ : state) {
    SeedShuffle(SystemShuffleSeed());
    ShuffleFiveTimes();
    benchmark::DoNotOptimize(DeckState.DeckOrder);
  }
}
BENCHMARK(BM_TurnShuffleFromTheSystem);

void BM_TurnShuffleFromAFixedSeed(benchmark::State& state) {
  InitDeck();
  for (auto _ : state) {
    SeedShuffle(FixedShuffleSeed(4711));
    ShuffleFiveTimes();
    benchmark::DoNotOptimize(DeckState.DeckOrder);
  }
}
BENCHMARK(BM_TurnShuffleFromAFixedSeed);

}  // namespace

BENCHMARK_MAIN();
