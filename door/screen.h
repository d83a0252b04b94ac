// Door screen output: every text goes to the local screen through the local
// ANSI interpreter and, with a caller connected, the same bytes to the
// caller's line.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"

// A copy of the 80 x 25 text screen, 2 bytes a cell.
using ScreenBuffer = platform::ScreenCells;

void DoorWrite(const std::string& text);
void DoorWriteLn(const std::string& text);
void DoorWriteInt(int16_t n);
void DoorBeep();
void DoorSetColor(int fg, int bg);
int DoorGetForeground();
int DoorGetBackground();
void DoorClearScreen();
void DoorGotoXY(int x, int y);

// The SGR sequence that sets the attribute on an ANSI terminal.
const std::string& AnsiColorSequence(uint8_t attribute);

void LocalWrite(const std::string& text);
void LocalSetColor(int fg, int bg);
// The local interpreter as at start-up: no sequence pending, no bell owed.
void LocalAnsiReset();

// Rectangle copies of screen memory, in whole-screen coordinates (rows
// 1..25); the buffer holds the cells row after row without gaps.
void SaveScreenRect(int x1, int y1, int x2, int y2, platform::Cell* buffer);
void RestoreScreenRect(int x1, int y1, int x2, int y2,
                       const platform::Cell* buffer);
// Re-sends rows 1..23 of a saved screen to both ends.
void RepaintScreen(const ScreenBuffer& buffer);
// Puts a saved screen back on both ends after the chat or the shell: the
// saved colour, both ends cleared, the screen repainted, the cursor back.
void RebuildScreen(const ScreenBuffer& buffer, int fg, int bg, int x, int y);

// How many writes to either screen there have been so far: a count that
// has not moved says nothing was shown meanwhile.
unsigned long DoorOutputCount();

// True while a caller is connected (remote mode).
bool DoorRemote();
