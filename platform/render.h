// Builds the bytes that bring a terminal from the frame it shows to the
// console's cells: cursor moves, SGR colours and UTF-8 glyphs of the cells
// that changed, then the cursor. Pure: the caller writes the bytes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"

namespace platform {

// What the console looks like now.
struct FrameSource {
  const ScreenCells* cells = nullptr;
  int cursorX = 1, cursorY = 1;  // whole-screen column and row, from 1
  uint16_t cursorShape = 0x0607;  // first scan line in the high byte
  bool blink = true;              // attribute bit 7: blink, else bright background
  // The terminal's size: what lies beyond it is not drawn.
  int rows = kScreenRows, columns = kScreenColumns;
  // The terminal takes DECSCUSR cursor shapes (the Linux console does not).
  bool cursorShapes = true;
};

// What the terminal shows, as far as the bytes sent so far tell.
struct ShownFrame {
  ScreenCells cells{};
  bool valid = false;  // false: unknown, the next frame clears and draws all
  bool blink = true;
  int style = -1;     // the attribute whose SGR is in force (bit 8: blinking), -1 unknown
  int x = 0, y = 0;   // the terminal's cursor, 0 unknown
  int cursorHidden = -1;  // -1 unknown
  int cursorStyle = -1;   // DECSCUSR value, -1 unknown
};

// Appends to out what brings the terminal from shown to source, and
// updates shown. Appends nothing when the terminal already shows it.
void BuildFrame(const FrameSource& source, ShownFrame& shown, std::string& out);

// The SGR sequence that sets the colours of an attribute byte.
void AppendAttributeSgr(uint8_t attr, bool blink, std::string& out);

// Appends what leaves the terminal in its normal state with its cursor at
// column x, row y: colours reset, autowrap on, cursor shown (in the
// terminal's own shape when cursorShapes).
void AppendRestoreSequence(int x, int y, bool cursorShapes, std::string& out);

}  // namespace platform
