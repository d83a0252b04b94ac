// The high-score screen at the end of a call, and the top ten.
#pragma once

#include "records/scores.h"

// The high score as the call's save left it: one above 0 is shown with
// "View Top Ten Players?".
void ShowHighScore(const HighScore& high);
// The week's top ten until a key; nothing without a top ten.
void ShowTopTen();
