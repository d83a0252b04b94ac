// Yesterday's top hand: loaded as the threshold of the run, shown at
// sign-on; a turn that beats it becomes today's and is saved at once.
#pragma once

// Deletes the file of the day before yesterday, then reads yesterday's into
// GameState (an empty file made for it when there is none).
void LoadTopHand();
void ShowYesterdaysTopHand();
// GameState's top hand as today's.
void SaveTopHand();
