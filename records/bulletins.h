// The ANSI and plain-text score bulletins for the BBS.
#pragma once

#include <string>

#include "records/scores.h"

std::string AnsiBulletin(const TopTenList& list, const HighScore& high);
std::string MonoBulletin(const TopTenList& list, const HighScore& high);
void WriteBulletins();
