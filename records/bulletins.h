// The ANSI and plain-text score bulletins for the BBS.
#pragma once

#include <string>

#include "records/scores.h"
#include "records/settings.h"

std::string AnsiBulletin(const TopTenList& list, const HighScore& high);
std::string MonoBulletin(const TopTenList& list, const HighScore& high);
// Both bulletins at the settings' paths, from the top ten and the high
// score; nothing without a top ten.
void WriteBulletins(const GameSettingsRecord& settings);
