// The league's standings in the closing sequence, when league.cfg names a
// league: asked for after the top ten, drawn from the standings file.
#pragma once

#include "records/settings.h"

// Asks "View League Standings? Y/N" and shows them on Y; nothing without a
// league.
void OfferLeagueStandings();

// The door's own scores as HTML and JSON beside its bulletins, when a league
// is configured; nothing without one.
void WriteLeagueWebBulletins(const GameSettingsRecord& settings);
