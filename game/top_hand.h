// Yesterday's top hand, shown at sign-on, and today's: a turn that beats the
// day's best so far is compared with today's file and the better kept.
#pragma once

#include "records/top_hand.h"

// Deletes the file of the day before yesterday, then reads yesterday's (an
// empty file made for it when there is none).
TopHandRecord LoadYesterdaysTopHand();
// Yesterday's top hand on a screen of its own, until Enter.
void ShowYesterdaysTopHand(const TopHandRecord& hand);
// GameState's top hand as today's when it beats today's file as it is
// now; GameState holds the day's best afterwards (the call's own when
// another node kept the lock, marked as not yet recorded).
void SaveTopHand();
