// Handing a packet to the mailer: a BSO outbound (the packet in league/out/
// and a line "^PATH" in the destination's flow file, under the mailer's
// busy flag) or the destination's filebox.
#pragma once

#include <string>

#include "league/config.h"

namespace league {

enum class Handed { kHanded, kBusy, kFailed };

// Hands the packet's bytes, named `fileName`, to the mailer for the member;
// `detail` says where it went, or why not. A packet of this board's that
// is still waiting for the member is taken back, so only the newest waits.
Handed HandToMailer(const Config& config, const Member& member, const std::string& fileName,
                    const std::string& bytes, std::string& detail);

// The flow file's extension of a flavour: flo, hlo, clo or dlo.
const char* FlowExtension(Flavour flavour);

}  // namespace league
