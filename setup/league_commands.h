// pokerutil's league commands: --league-key, --league-export and
// --league-import (docs/league.md).
#pragma once

#include <string>

// Whether the argument is one of the league's options.
bool IsLeagueOption(const std::string& argument);
// Runs it and ends the program; without the league built in, says so.
[[noreturn]] void RunLeagueCommand(const std::string& argument);
