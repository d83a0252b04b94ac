#include "door/caller_info.h"

CallerInfoRecord CallerInfo;
DoorConfigRecord DoorConfig;
DoorStateRecord DoorState;
