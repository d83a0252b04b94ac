// The door directory's set-up, checked at start: the files the sysop
// installs that are missing are named once on standard error (the BBS's
// log), and the game plays on with its defaults.
#pragma once

// One warning line for each set-up file missing from the current
// directory, in a fixed order.
void WarnAboutMissingSetup();
