// The high-score screen at the end of a call, and the top ten.
#pragma once

#include "records/scores.h"

// The caller's cash against the high score (the caller's from now on when
// it beats it); a high score above 0 is shown with "View Top Ten Players?".
void UpdateHighScore();
// The two halves of it: the file's part, and the screen.
HighScore RecordCallersHighScore();
void ShowHighScore(const HighScore& high);
// The week's top ten until a key; nothing without a top ten.
void ShowTopTen();
