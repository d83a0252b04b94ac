// pokerutil --league-export: this board's week, signed, to every member.
#pragma once

#include <string>

#include "league/config.h"
#include "league/packet.h"
#include "platform/clock.h"

namespace league {

// This board's scores as one consistent moment of its files, read under
// the door directory's lock: the week they belong to (reset.dat's week,
// which is last week's until this week's first call resets the scores),
// the top ten, the high score and the day's top hand. False when another
// node kept the files locked.
bool ReadOwnScores(const Config& config, const platform::DateTime& now, Packet& packet);

// Exports: one packet per member, handed to the mailer, and this board's
// own kept for its standings, which are written anew. The exit code:
// 0 all handed, 1 some could not be (each said on standard error).
int ExportLeague(const Config& config, const platform::DateTime& now);

}  // namespace league
