// The league's standings in the closing sequence, when league.cfg names a
// league: asked for after the top ten, drawn from the standings file.
#pragma once

// Asks "View League Standings? Y/N" and shows them on Y; nothing without a
// league.
void OfferLeagueStandings();
