// The end of a call: the caller's record saved, the top ten updated, and
// the goodbye.
#pragma once

#include <cstdint>

#include "records/scores.h"

// The call's result with the plays left as given, saved in one step (or
// kept as a pending update when another node keeps the lock, which the log
// says); the high score to show.
HighScore SaveTheCall(int16_t playsLeft);
// The closing sequence's save: the day's rounds counted down by the one
// being ended, then the call saved with what is left.
HighScore SaveAtClose();
// Applies the pending updates other nodes left, each said in the log; the
// door runs it whenever it takes the lock.
void ApplyPendingResults();
// "Thank you for Playing Talvo Poker" and the BBS reloading; the program
// ends with code 0.
[[noreturn]] void ShowGoodbye();
