// The welcome screen: the sysop's "wpoker.dat" with the BBS's name, the
// payoff rule, the makeup days and the version.
#pragma once

void ShowWelcome();
