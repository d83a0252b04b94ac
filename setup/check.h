// pokerutil --check: the door directory it runs in, read as the door
// reads it, with a line for each fault and how to mend it.
#pragma once

// Prints the findings on standard output; true when nothing is wrong.
bool CheckDoorDirectory();
