// pokerutil's menu: start the game afresh, write Sysop.cfg or the door
// configuration file from the sysop's answers, list or remove players.
#pragma once

#include <cstdint>
#include <string>

[[noreturn]] void SetupMenu();
void ResetDoorFiles();
void MakeSettingsFile();
void MakeDoorConfigFile();
void ListPlayersOnConsole();
void RemovePlayerFromMenu();

// A number answer: the first word of the line, a whole number with one
// optional sign; false when it is none.
bool ReadWholeNumber(const std::string& line, int64_t& value);
// Poker.cfg's first line names a drop-file type the door reads.
bool KnownDropFileType(const std::string& answer);
// The line under the drop-file type question: the types the door reads that
// the question's text does not name ("Also: WWIV - ..."), empty for none.
std::string DropFileTypesLeftOut(const std::string& question);
