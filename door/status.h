// The status line on rows 24 and 25 of the local screen, and the sysop's
// function keys. DoorState.StatusHelpMode chooses what the two rows show.
#pragma once

#include <cstdint>

void DrawStatusLine(bool clear);
void HideCursor();
void ShowCursor();
// Serves the scan code of a local extended key.
void HandleSysopKey(uint8_t scanCode);
