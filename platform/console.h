// The local console: the PC's 80 x 25 text screen (screen.h) as the one
// "screen memory", the console operations of a DOS run time on top of
// it (window, cursor, text attribute, writing with scrolling), the BIOS
// keyboard (ordinary keys as their byte, extended keys as 00h + scan code)
// and the video BIOS services (cursor shape, blink).
//
// The cell array knows nothing of file descriptors: when the program runs on
// a terminal, terminal.h shows it there; without one it is kept headless.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace platform {

// The console's screen. What the functions below do, they do to it.
Screen& ConsoleScreen();

ScreenCells& ScreenMemory();

// Cell of column x, row y of the whole screen (both from 1).
Cell& ScreenCell(int x, int y);

// The console window, in whole-screen coordinates.
void ConsoleWindow(int x1, int y1, int x2, int y2);
int ConsoleWindowTop();
int ConsoleWindowBottom();

// Cursor, relative to the window; a position outside the window is ignored.
void ConsoleGotoXY(int x, int y);
int ConsoleWhereX();
int ConsoleWhereY();

uint8_t ConsoleTextAttr();
void ConsoleSetTextAttr(uint8_t attr);

// Clears the window with the text attribute and homes the cursor.
void ConsoleClrScr();
// Clears from the cursor to the right edge of the window.
void ConsoleClrEol();

// Writes one byte as the run time's console does: BEL sounds the speaker,
// BS moves one column left (without erasing), LF goes down a row, CR to the
// first column; every other byte is a glyph at the cursor, and the cursor
// wraps at the right edge and scrolls the window at its bottom.
void ConsoleWriteChar(uint8_t c);
void ConsoleWrite(const std::string& text);
// Writes bytes that are all glyphs (no BEL, BS, LF or CR) in one go.
void ConsoleWriteGlyphs(const char* glyphs, size_t count);
void ConsoleWriteLn(const std::string& text);

// Scrolls the window up one row, filling the new row with the text attribute.
void ConsoleScrollUp();

// The local speaker (BEL on a terminal).
void ConsoleBeep();

// The hardware cursor: scan lines of the cell; bit 20h of the first line
// hides it, as on the PC.
void ConsoleSetCursorShape(uint8_t firstLine, uint8_t lastLine);
uint16_t ConsoleCursorShape();

// Attribute bit 7: blink when on, bright background when off.
void ConsoleSetBlink(bool on);
bool ConsoleBlink();

// Keyboard. A key that is not an ordinary byte arrives as 00h followed by
// its PC scan code on the next read. Without a terminal no key is ever
// waiting.
bool ConsoleKeyPressed();
// Blocks until a key comes (the terminal shown first).
uint8_t ConsoleReadKey();
// While the keys typed so far may be the start of a longer key sequence (a
// lone ESC), how many milliseconds to wait for the rest; -1 when nothing is
// pending. ConsoleKeyTimeout settles them when that time has passed.
int ConsoleKeyWaitMs();
void ConsoleKeyTimeout();
// Line input with echo at the cursor: Enter ends it, BS erases; at most
// maxLength characters are kept.
std::string ConsoleReadLine(int maxLength = 255);

// Ctrl-C at the keyboard (the Ctrl-Break of a Linux terminal) ends the
// program with code 255 when break checking is on; otherwise it is the key 03h.
void ConsoleSetCheckBreak(bool on);

// True when the console is shown on a terminal and reads its keys.
bool ConsoleHasTerminal();

// Without a terminal, takes the keyboard's bytes from a stream instead (a
// script's answers on a pipe): each byte is a key; the end of the stream is
// a hang-up.
void ConsoleUseInputStream(int fd);
// The descriptor to wait on for keys, or -1.
int ConsoleInputFd();
// Reading a stream: skips the rest of the line (a script writes a menu
// choice on a line of its own). Does nothing on a terminal.
void ConsoleSkipLineEnd();

// Without a terminal, writes a line of code page 437 text to standard error
// as plain UTF-8 text, so that the BBS's log has what the screen would have
// shown; with a terminal it does nothing.
void ConsoleLogLine(const std::string& text);

}  // namespace platform
