// The door directory's set-up, checked at start: the files the sysop
// installs that are missing are named once on standard error (the BBS's
// log), and the game plays on with its defaults.
#pragma once

#include <string>
#include <vector>

// The set-up files missing from the current directory, in a fixed order.
std::vector<std::string> MissingSetupFiles();
// One warning line for each missing file.
void WarnAboutMissingSetup();
