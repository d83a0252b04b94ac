// pokerutil --league-import: the packets in the mailer's inbound, checked,
// each moved to league/done/ (taken) or league/bad/ (refused, with one log
// line saying why). Nothing else in the inbound is touched: only entries
// named *.tpl are looked at, no name is ever used but as one entry of the
// inbound, and no link is followed.
#pragma once

#include <string>

#include "league/config.h"
#include "league/packet.h"
#include "platform/clock.h"

namespace league {

// Why a packet read from `bytes` cannot be taken; empty when it can.
// `today` is this board's day number.
std::string RefusalOf(const Config& config, const std::string& bytes, int32_t today,
                      Packet& packet);

// Imports; the exit code is 0, or 1 when the inbound cannot be read or a
// packet cannot be moved.
int ImportLeague(const Config& config, const platform::DateTime& now);

}  // namespace league
