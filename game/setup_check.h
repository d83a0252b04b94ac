// The door directory's set-up, checked at start: what is missing or cannot
// be used (the set-up files, Sysop.cfg's values, a bulletin path that names
// one of the door's own files or cannot be written) is said once on
// standard error (the BBS's log), and the game plays on with its defaults.
#pragma once

#include "records/door_check.h"

// One warning line for each fault, in a fixed order.
void WarnAboutSetup();
// The door's configuration as start-up read it.
DoorSetup CurrentDoorSetup();
