// What the end of a call writes: the caller's record, the top ten and the
// high score.
#pragma once

#include <cstdint>
#include <string>

#include "records/money.h"
#include "records/scores.h"
#include "records/sign_on.h"

// The caller's record with the call's cash and plays left: appended for a
// new player, otherwise every record of the caller's key rewritten in place
// (with the makeup days banked).
void SavePlayerRecord(SignOnStateRecord& signOn, Money cash, int16_t playsLeft);
// The caller's cash entered in the week's top ten under their key.
void RecordTopTen(const std::string& key, Money cash);
// The high score, the caller's from now on when the cash beats it.
HighScore RecordHighScore(const std::string& holder, const std::string& date, Money cash);
