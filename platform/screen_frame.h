// The console's whole screen as one packet, for a program that shows
// another's screen: the cells, the window and cursor, the text attribute,
// the cursor's shape and the blink bit.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace platform {

struct ScreenFrame {
  Screen screen;
  uint16_t cursorShape = 0x0607;
  bool blink = true;
};

std::string EncodeScreenFrame(const ScreenFrame& frame);
// False when the bytes are no whole frame (or one whose window or cursor
// lies off the screen).
bool DecodeScreenFrame(const std::string& bytes, ScreenFrame& frame);

// The console's screen now.
ScreenFrame ConsoleFrame();
// Makes the console show the frame.
void ShowFrameOnConsole(const ScreenFrame& frame);

}  // namespace platform
