#include "door/door_state.h"

DoorStateRecord DoorState;
