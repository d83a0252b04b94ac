// Node numbers for callers that come with none (a door server's RLogin
// callers): each running door holds a kernel lock on one byte of a file in
// the door directory, the byte of its node, for as long as it runs. The
// kernel drops the lock when the door ends in any way, so a node is never
// left taken.
#pragma once

#include <string>

namespace platform {

// Takes the lowest node of 1..last that no running door holds, in the
// current directory's file `name`. Returns the node, 0 when every one is
// taken, or -1 when no lock can be had there (reason says why). A program
// holds one node: asked again, it gets the one it holds.
int ClaimFreeNode(const std::string& name, int last, std::string& reason);

}  // namespace platform
