// What the end of a call writes: the caller's record, the top ten and the
// high score. Each is one step under the game files' lock, read as the
// files are at that moment.
#pragma once

#include <cstdint>
#include <string>

#include "records/money.h"
#include "records/scores.h"
#include "records/sign_on.h"

// True while reset.dat is as sign-on left it: no other node has started a
// new week since the caller signed on.
bool SameWeekAsSignOn(const SignOnStateRecord& signOn);
// The caller's record with the call's cash and plays left: every record of
// the caller's key rewritten in place (with the makeup days banked), or
// appended when there is none. Nothing when a new week has started since
// sign-on: the reset left the caller as the new week has them.
void SavePlayerRecord(SignOnStateRecord& signOn, Money cash, int16_t playsLeft);
// The caller's cash entered in the week's top ten under their key; nothing
// when a new week has started since sign-on.
void RecordTopTen(const SignOnStateRecord& signOn, const std::string& key, Money cash);
// The high score, the caller's from now on when the cash beats it.
HighScore RecordHighScore(const std::string& holder, const std::string& date, Money cash);
