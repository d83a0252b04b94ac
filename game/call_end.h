// The end of a call: the caller's record saved, the top ten updated, and
// the goodbye.
#pragma once

// The day's rounds counted down by the one being ended, then the caller's
// record saved with the call's cash.
void SavePlayer();
void UpdateTopTen();
// "Thank you for Playing Talvo Poker" and the BBS reloading; the program
// ends with code 0.
[[noreturn]] void ShowGoodbye();
