// Sign-on: the settings, the weekly resets, the caller's record found (or
// the caller taken as a new player), the welcome screen, the makeup offer
// and the day's plays.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "records/player.h"

// "Loading...", then the settings into GameSettings (the defaults without a
// settings file) and the day's rounds and turns into GameState.
void LoadGameSettings();
void SignOn();
// Sign-on with the date of the call given: the clock is read once for the
// whole sign-on, resets included.
void SignOnAt(const platform::DateTime& now);
// The makeup-day offer: "Would you like to use it Now?" and the answer.
void OfferMakeupDay(PlayerRecord& record);
// Ends the call when the caller has used today's plays; otherwise gives a
// record of another day today's plays.
void CheckTurnsLeft(PlayerRecord& record);
