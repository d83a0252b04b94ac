// Daily plays and makeup days: the rules, as functions of the caller's
// record, what sign-on learnt and the settings.
#pragma once

#include <cstdint>

#include "records/player.h"
#include "records/settings.h"
#include "records/sign_on.h"

// The days missed since the last play (or, after this week's reset, since
// Monday) and the makeup days available with them.
void CountMissedDays(PlayerRecord& record, SignOnStateRecord& signOn);
// Holds the makeup days available to the setting's maximum; true when the
// caller is to be offered one.
bool MakeupOfferDue(const PlayerRecord& record, SignOnStateRecord& signOn,
                    const GameSettingsRecord& settings);
// A makeup day taken: the day's refusal is lifted and the record gets the
// makeup day's plays (the caller adds them to today's rounds).
void TakeMakeupDay(PlayerRecord& record, SignOnStateRecord& signOn,
                   const GameSettingsRecord& settings);
// True when the caller played on the day sign-on compares with and has no
// plays left: sign-on refuses the call.
bool PlaysUsedUp(const PlayerRecord& record, const SignOnStateRecord& signOn);
// A record last played on another day gets today's plays.
void GrantTodaysPlays(PlayerRecord& record, const SignOnStateRecord& signOn,
                      int16_t roundsToday);
// The makeup days the record keeps at the end of the call.
void BankMakeupDays(PlayerRecord& record, SignOnStateRecord& signOn);
