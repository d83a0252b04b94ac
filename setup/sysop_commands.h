// pokerutil's commands for the sysop's shell and scripts: --help,
// --version, --new-door, --players and --remove-player, and the player
// listing and removal that the menu offers as well.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/store.h"

// The exit code of a command that could not do what was asked (a player
// who is not there, a directory that cannot be made, an answer a script
// gave that cannot be used).
constexpr int kCommandFailed = 1;
// The exit code of a command line that pokerutil does not know.
constexpr int kUsageError = 2;

// A command that has said what went wrong itself: its exit code alone
// follows, with no further line.
void MarkCommandExplained();

// Runs the command the command line names and ends the program.
[[noreturn]] void RunSysopCommand();
// A command's exit step: a failed file operation not yet explained is said
// on standard error with its DOS-style code.
void CommandExitProcedure(int exitCode);

// The players sorted by cash, richest first (equal amounts in file order).
std::vector<PlayerRecord> PlayersByCash(const store::PlayerList& list);
// The table the sysop reads, one code page 437 line each (every byte a
// glyph: control codes in names show as their PC symbols), a heading first.
std::vector<std::string> PlayerTableLines(const std::vector<PlayerRecord>& players);
// The same as CSV text in UTF-8 with a heading line; a field that holds a
// comma or a quote is quoted, its quotes doubled.
std::string PlayerCsv(const std::vector<PlayerRecord>& players);

// What removing a player did, as the sysop reads it.
std::string RemovalReport(const std::string& name, const store::PlayerRemoval& removal);
