// Door start-up and the door's exit procedure.
#pragma once

// The last exit step of the door program: the caller's colour reset, the
// line released without dropping the caller, the status rows cleared. It
// ends the exit chain.
void DoorExitProcedure();
