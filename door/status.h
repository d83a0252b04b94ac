// The status line on rows 24 and 25 of the local screen, and the sysop's
// function keys.
#pragma once

#include <cstdint>

extern bool StatusHelpMode;

void DrawStatusLine(bool clear);
void HideCursor();
void ShowCursor();
// Serves the scan code of a local extended key.
void HandleSysopKey(uint8_t scanCode);
