// The high-score screen at the end of a call, and the top ten.
#pragma once

// The caller's cash against the high score (the caller's from now on when
// it beats it); a high score above 0 is shown with "View Top Ten Players?".
void UpdateHighScore();
// The week's top ten until a key; nothing without a top ten.
void ShowTopTen();
