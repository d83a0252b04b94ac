// The screen as one packet: what is sent is what is shown, and bytes that
// are no whole frame (or would put the window or the cursor off the
// screen) are refused rather than shown.
#include <gtest/gtest.h>

#include <string>

#include "platform/screen_frame.h"

namespace {

platform::ScreenFrame SampleFrame() {
  platform::ScreenFrame frame;
  frame.screen.SetWindow(1, 1, 80, 23);
  frame.screen.attr = 0x1E;
  frame.screen.GotoXY(13, 16);
  frame.screen.At(1, 1) = platform::Cell{0x03, 0x4F};
  frame.screen.At(80, 25) = platform::Cell{0xDB, 0x70};
  frame.cursorShape = 0x2000;
  frame.blink = false;
  return frame;
}

TEST(ScreenFrame, WhatIsSentIsWhatIsShown) {
  const platform::ScreenFrame sent = SampleFrame();
  platform::ScreenFrame shown;
  ASSERT_TRUE(platform::DecodeScreenFrame(platform::EncodeScreenFrame(sent), shown));
  EXPECT_TRUE(shown.screen == sent.screen);
  EXPECT_EQ(shown.cursorShape, 0x2000);
  EXPECT_FALSE(shown.blink);
}

TEST(ScreenFrame, BytesThatAreNoWholeFrameAreRefused) {
  const std::string whole = platform::EncodeScreenFrame(SampleFrame());
  auto with = [&](size_t at, char value) {
    std::string bytes = whole;
    bytes[at] = value;
    return bytes;
  };
  // The header after the 4-byte mark: window left, top, right, bottom,
  // then the cursor's column and row in the window.
  const std::string cases[] = {
      "",
      whole.substr(0, whole.size() - 1),
      whole + "x",
      with(0, 'X'),
      with(4, 0),        // window left 0
      with(6, 81),       // window right beyond the screen
      with(7, 26),       // window bottom beyond the screen
      with(4, 50).replace(6, 1, 1, char{40}),  // left of the window beyond its right
      with(8, 0),        // cursor column 0
      with(9, 24),       // cursor row beyond the window's 23
  };
  for (const std::string& bytes : cases) {
    platform::ScreenFrame frame;
    EXPECT_FALSE(platform::DecodeScreenFrame(bytes, frame)) << bytes.size();
  }
}

}  // namespace
