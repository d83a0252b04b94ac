// The UTILITY library's start-up and exit procedure, with the local screen
// primitives its screens use. Everything here acts on the local screen only.
#pragma once

#include <cstdint>
#include <string>

enum CursorShape : int { kCursorBlock = 0, kCursorNormal = 1, kCursorHidden = 2, kCursorHalf = 3 };

// The cursor and blinking set as the library's screens want them, the
// colour noted for the exit, and UTILITY.GO taken.
void UtilityStartUp();
// The library's exit step: the cursor and the colour given back, and for an
// exit code other than 0 the operator's or the run-time error's box, which
// waits for a key on a terminal.
void UtilityExitProcedure(int exitCode);

void SetCursorShape(int shape);
void SetBlink(bool on);
// Writes the text (at most 80 characters) into screen memory from column x,
// row y on, continuing on the next row past column 80; the cursor stays.
void WriteDirect(int x, int y, uint8_t attribute, const std::string& text);
// Trims the text and centres it on the row.
void WriteCentered(int row, uint8_t attribute, const std::string& text);
bool FileExists(const std::string& name);
// Deletes the one-shot file "UTILITY.GO", read-only or not; one that cannot
// be opened stays.
void ConsumeGoFile();
std::string HexWord(uint16_t value);
