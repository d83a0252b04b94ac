// pokerutil's menu: start the game afresh, or write Sysop.cfg or the door
// configuration file from the sysop's answers.
#pragma once

[[noreturn]] void SetupMenu();
void ResetDoorFiles();
void MakeSettingsFile();
void MakeDoorConfigFile();
