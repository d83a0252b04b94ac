#include <gtest/gtest.h>

#include "support/door_fixture.h"
#include "utility/startup.h"

namespace {

TEST(HexWord, GivesFourUpperCaseDigits) {
  struct Case {
    uint16_t value;
    const char* text;
  } cases[] = {{0, "0000"}, {65535, "FFFF"}, {4096, "1000"}, {0x1A2B, "1A2B"}, {10, "000A"}};
  for (const auto& c : cases) EXPECT_EQ(HexWord(c.value), c.text);
}

class DirectWrites : public DoorTest {};

TEST_F(DirectWrites, WriteDirectPutsCellsAndLeavesTheCursor) {
  platform::ConsoleGotoXY(5, 5);
  WriteDirect(78, 3, 0x4E, "abcde");
  EXPECT_EQ(RowText(3).substr(77), "abc");
  EXPECT_EQ(RowText(4).substr(0, 3), "de ");  // runs on to the next row
  EXPECT_EQ(AttrAt(1, 4), 0x4E);
  EXPECT_EQ(platform::ConsoleWhereX(), 5);
  WriteDirect(1, 6, 0x07, std::string(100, 'x'));  // at most 80 characters
  EXPECT_EQ(RowText(6), std::string(80, 'x'));
  EXPECT_EQ(RowText(7), Row(""));
  WriteDirect(1, 25, 0x07, "12345");  // nothing written beyond the screen
  WriteDirect(79, 25, 0x07, "12345");
  EXPECT_EQ(RowText(25).substr(78), "12");
}

TEST_F(DirectWrites, WriteCenteredTrimsThenCentres) {
  WriteCentered(2, 0x0E, "TALVO Poker Utility Program");  // 27 characters
  EXPECT_EQ(RowText(2).substr(26, 27), "TALVO Poker Utility Program");
  EXPECT_EQ(AttrAt(27, 2), 0x0E);
  WriteCentered(3, 0x02, "  odd   ");
  EXPECT_EQ(RowText(3).substr(38, 3), "odd");
}

}  // namespace
