#include <gtest/gtest.h>

#include "door/door_state.h"
#include "door/serial.h"
#include "door/keyboard.h"
#include "door/status.h"
#include "support/door_fixture.h"

namespace {

class StatusLine : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    // The Home key switches this flag, so each test must start from the normal layout.
    DoorState.StatusHelpMode = false;
    // Starts the clock anew, so that "Time On" reads 0 in the expected rows.
    TakeStartTime();
    CallerInfo.UserName = "Jane Caller";
    CallerInfo.SecurityLevel = 110;
    DoorState.ProgramName = "TALVO Poker";  // 11 characters: starts at column 35
  }
  // The text at columns from..from+length-1 of a row.
  static std::string At(int row, int from, size_t length) {
    return RowText(row).substr(static_cast<size_t>(from - 1), length);
  }
};

TEST_F(StatusLine, NormalLayoutInLocalMode) {
  DrawStatusLine(true);
  std::string row24 = Row(" Jane Caller");
  row24.replace(34, 11, "TALVO Poker");
  row24.replace(65, 14, "Time On  :   0");
  std::string row25 = Row(" Security Level: 110");
  row25.replace(32, 15, "[HOME] For Help");
  // The speed is 0 here, which is shown as a local session.
  row25.replace(51, 7, "(LOCAL)");
  row25.replace(65, 14, "Time Left : 60");
  EXPECT_EQ(RowText(24), row24);
  EXPECT_EQ(RowText(25), row25);
  // All 80 columns are checked, so the blanks between the texts must have the bar's colour too.
  for (int x = 1; x <= 80; ++x) {
    EXPECT_EQ(AttrAt(x, 24), 0x70);
    EXPECT_EQ(AttrAt(x, 25), 0x70);
  }
}

TEST_F(StatusLine, SpeedTextsAreCentredOnColumn55) {
  struct Case {
    int32_t baud;
    const char* text;
  } cases[] = {{2400, "(2400)"}, {19200, "(19200)"}, {0, "(LOCAL)"}};
  for (const auto& c : cases) {
    CallerInfo.BaudRate = c.baud;
    DrawStatusLine(true);
    // Texts of 6 and 7 characters both start at column 52, since half the length, rounded down, is
    // 3 and 55 - 3 is 52.
    EXPECT_EQ(At(25, 52, std::string(c.text).size()), c.text);
  }
  EXPECT_EQ(FakeComSent(), "");  // nothing of it reaches the caller
}

TEST_F(StatusLine, NegativeTimeLeftAndNoBlankingWithoutClear) {
  CallerInfo.TimeLeft = -3;
  CallerInfo.UserName = "A much longer caller name";
  DrawStatusLine(true);
  CallerInfo.UserName = "Bo";
  DrawStatusLine(false);
  EXPECT_EQ(At(25, 66, 14), "Time Left : -3");
  // "Bo" and the blank written after it cover "A m" of the old name; without clearing, the rest
  // remains.
  EXPECT_EQ(At(24, 2, 10), "Bo uch lon");  // the longer old text stays
}

// A time left of five digits runs past column 80: the rest is cut off, and
// neither row scrolls nor wraps.
TEST_F(StatusLine, FiveDigitTimeLeftIsCutAtColumn80) {
  CallerInfo.TimeLeft = 12345;
  DrawStatusLine(true);
  // The label ends at column 76, so the digits would need columns 77 to 81, and the 5 is dropped.
  EXPECT_EQ(At(25, 66, 15), "Time Left :1234");
  EXPECT_EQ(At(24, 1, 12), " Jane Caller");
  EXPECT_EQ(At(24, 66, 15), "Time On  :   0 ");
  EXPECT_EQ(At(25, 1, 20), " Security Level: 110");
  EXPECT_EQ(RowText(23), std::string(80, ' '));  // the output window is untouched
}

TEST_F(StatusLine, HomeTogglesTheHelpLayoutWithClearing) {
  DrawStatusLine(true);
  // Keys arrive as PC scan codes: 47 is Home, 40 is F6, 41 is F7 and 48 is the up arrow, all
  // hexadecimal.
  HandleSysopKey(0x47);
  std::string row24 = Row(" [F6] Take 5 Minutes");
  row24.replace(29, 21, "[ALT]+[D] Drop To DOS");
  row24.replace(64, 14, "[F9] Quit Door");
  std::string row25 = Row(" [F7] Give 5 Minutes");
  row25.replace(29, 15, "[F10] Chat Mode");
  EXPECT_EQ(RowText(24), row24);
  EXPECT_EQ(RowText(25), row25);
  HandleSysopKey(0x41);  // F7 in help mode: the time changes, the layout stays
  EXPECT_EQ(CallerInfo.TimeLeft, 65);
  EXPECT_EQ(RowText(24), row24);
  HandleSysopKey(0x47);
  EXPECT_EQ(At(24, 1, 13), " Jane Caller ");
  EXPECT_EQ(At(24, 66, 14), "Time On  :   0");
  EXPECT_EQ(At(25, 66, 14), "Time Left : 65");
  // These columns lie between the security level and the Home hint. The help layout's "[F10]"
  // began at column 30, so its first characters would show here if the switch did not clear.
  EXPECT_EQ(At(25, 21, 12), std::string(12, ' '));  // help texts fully cleared
}

// F6 takes 5 minutes and F7 gives 5, from 60 at the start. The row is read without another
// DrawStatusLine, so the key handler itself must redraw it.
TEST_F(StatusLine, FunctionKeysChangeTheTimeAtOnce) {
  DrawStatusLine(true);
  HandleSysopKey(0x40);
  EXPECT_EQ(CallerInfo.TimeLeft, 55);
  EXPECT_EQ(At(25, 66, 14), "Time Left : 55");
  HandleSysopKey(0x41);
  HandleSysopKey(0x41);
  EXPECT_EQ(At(25, 66, 14), "Time Left : 65");
  HandleSysopKey(0x48);  // an arrow key: ignored
  EXPECT_EQ(CallerInfo.TimeLeft, 65);
}

TEST_F(StatusLine, DrawingKeepsTheOutputWindowCursorAndColour) {
  DoorSetColor(14, 1);
  DoorGotoXY(33, 12);
  DrawStatusLine(true);
  EXPECT_EQ(platform::ConsoleWhereX(), 33);
  EXPECT_EQ(platform::ConsoleWhereY(), 12);
  // Colour 14 on background 1 is 1 * 16 + 14, or 1E in hexadecimal.
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x1E);
  // Drawing has to restore the window, or later output could run over the status rows.
  EXPECT_EQ(platform::ConsoleWindowBottom(), 23);
  EXPECT_EQ(platform::ConsoleCursorShape() & 0x2000, 0);  // shown again
}

// Clearing brings the status line back without a call to draw it, and the caller is sent just the
// clear code.
TEST_F(StatusLine, ClearScreenRedrawsIt) {
  Remote();
  DoorClearScreen();
  EXPECT_EQ(At(25, 52, 7), "(19200)");
  EXPECT_EQ(FakeComSent(), "\x1b[2J");
}

// Keys typed ahead come out one by one in their order; once the game has
// shown something between two of them, the next key read makes its whole
// round again, and the status line is drawn anew.
TEST_F(StatusLine, TypeAheadComesOutInOrderAndOutputBetweenKeysRedrawsTheStatusLine) {
  Remote();
  DrawStatusLine(true);
  const std::string row24 = RowText(24);
  FakeComReceive("abcde");
  EXPECT_EQ(DoorReadKey(), 'a');
  EXPECT_EQ(DoorReadKey(), 'b');
  platform::ScreenCell(3, 24).ch = '#';
  DoorWrite("shown");
  EXPECT_EQ(DoorReadKey(), 'c');
  EXPECT_EQ(RowText(24), row24);
  EXPECT_EQ(DoorReadKey(), 'd');
  EXPECT_EQ(DoorReadKey(), 'e');
  EXPECT_FALSE(ComCharReady());
}

}  // namespace
