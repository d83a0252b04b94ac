// The caller's screen size, where the door learns it (BBSDEV.DRP's width
// and height, a telnet client's window size): a screen smaller than the
// game's 80 x 25 is told once a call, and the call goes on.
#pragma once

// At the end of start-up: a drop file's size too small is told on the
// cleared screen, and the caller is given two seconds to read it.
void DoorTellScreenSizeAtStart();
// After the screen is cleared: a window size too small that the caller's
// client has sent meanwhile (a telnet or RLogin window size) is told at its
// top, two seconds before the screen is drawn, so that it covers no prompt.
void DoorTellScreenSize();
