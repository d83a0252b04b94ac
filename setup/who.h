// pokerutil --who and --watch: the nodes in play in this door directory,
// and one node's screen shown live.
#pragma once

#include <string>

// Lists the nodes in play here (node, caller, since when, cash now) from
// their status files, and those left by a door that has ended; ends the
// program.
[[noreturn]] void ShowWhoIsPlaying();

// Shows node's screen on the terminal until a key is pressed or the
// node's call ends; ends the program.
[[noreturn]] void WatchNode(const std::string& node);
