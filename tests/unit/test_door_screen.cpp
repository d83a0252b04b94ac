#include <gtest/gtest.h>

#include "door/screen.h"
#include "support/door_fixture.h"

namespace {

using platform::ConsoleWhereX;
using platform::ConsoleWhereY;

TEST(AnsiColorSequence, GivesTheWholeSgrForAnAttribute) {
  struct Case {
    uint8_t attr;
    const char* bytes;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"},       {0x0E, "\x1b[0;1;33;40m"},
      {0x1F, "\x1b[0;1;37;44m"},     {0x8C, "\x1b[0;5;1;31;40m"},
      {0x00, "\x1b[0;30;40m"},       {0x31, "\x1b[0;34;46m"},
      {0x42, "\x1b[0;32;41m"},       {0x65, "\x1b[0;35;43m"},
      {0x9F, "\x1b[0;5;1;37;44m"},   {0x70, "\x1b[0;30;47m"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsiColorSequence(c.attr), c.bytes) << int{c.attr};
}

struct CursorCase {
  const char* name;
  const char* before;  // puts the cursor somewhere first
  const char* bytes;
  int x, y;
};

class Interpreter : public DoorTest {};

TEST_F(Interpreter, MovesTheCursorAsTheSequencesSay) {
  const CursorCase cases[] = {
      {"row and column", "", "\x1b[5;10H", 10, 5},
      {"F like H", "", "\x1b[7;3f\x1b[7;3F", 3, 7},
      {"row only", "\x1b[4;9H", "\x1b[6H", 1, 6},
      {"row and empty column", "\x1b[4;9H", "\x1b[5;H", 9, 4},
      {"bare H homes", "\x1b[4;9H", "\x1b[H", 1, 1},
      {"outside the window", "\x1b[4;9H", "\x1b[30;5H", 9, 4},
      {"row 0", "\x1b[4;9H", "\x1b[0;5H", 9, 4},
      {"up, down, right, left by n", "\x1b[10;10H", "\x1b[3A\x1b[5B\x1b[4C\x1b[2D", 12, 12},
      {"bare moves by one", "\x1b[10;10H", "\x1b[A\x1b[C\x1b[C", 12, 9},
      {"up past row 1", "\x1b[2;10H", "\x1b[5A", 10, 2},
      {"right past column 80", "\x1b[2;75H", "\x1b[9C", 75, 2},
      {"left past column 1", "\x1b[2;3H", "\x1b[D\x1b[D\x1b[D", 1, 2},
      {"save and restore", "\x1b[3;4H", "\x1b[s\x1b[20;70H\x1b[u", 4, 3},
      {"huge parameter", "\x1b[3;4H", "\x1b[65537;2H", 2, 1},
      {"TAB from column 1", "\x1b[2;1H", "\t", 9, 2},
      {"TAB from column 8", "\x1b[2;8H", "\t", 9, 2},
      {"TAB from column 9", "\x1b[2;9H", "\t", 17, 2},
      {"BS at column 1", "\x1b[2;1H", "\b", 1, 2},
      {"DEL erases like BS", "\x1b[2;5H", "\x7f", 4, 2},
      {"CR", "\x1b[2;5H", "\r", 1, 2},
      {"LF keeps the column", "\x1b[2;5H", "\n", 5, 3},
      {"FF homes", "\x1b[9;5H", "\x0c", 1, 1},
      {"2J homes", "\x1b[9;5H", "\x1b[2J", 1, 1},
      {"other J does nothing", "\x1b[9;5H", "\x1b[1J\x1b[J", 5, 9},
      {"wrap at column 80", "\x1b[2;80H", "x", 1, 3},
      {"m and bare m", "\x1b[9;5H", "\x1b[m\x1b[1m", 5, 9},
  };
  for (const CursorCase& c : cases) {
    SetUp();
    LocalWrite(c.before);
    LocalWrite(c.bytes);
    EXPECT_EQ(ConsoleWhereX(), c.x) << c.name;
    EXPECT_EQ(ConsoleWhereY(), c.y) << c.name;
  }
}

TEST_F(Interpreter, SetsAttributesFromSgrParameters) {
  struct Case {
    const char* bytes;
    uint8_t attr;
  } cases[] = {
      {"\x1b[1;33;44m", 0x1E},
      {"\x1b[0;5;1;31;40m", 0x8C},
      {"\x1b[1;37m\x1b[30m", 0x08},           // 30 keeps the bright bit
      {"\x1b[5;47m\x1b[40m", 0x87},           // 40 keeps the blink bit
      {"\x1b[34;42m\x1b[0m", 0x07},
      {"\x1b[36;45;99;4;7m", 0x53},           // unknown values ignored
      {"\x1b[1m", 0x0F},
      {"\x1b[m", 0x07},                        // dropped: no parameter
      {"\x1b[;1m", 0x07},                      // dropped at the ';'
  };
  for (const auto& c : cases) {
    SetUp();
    LocalWrite(c.bytes);
    EXPECT_EQ(platform::ConsoleTextAttr(), c.attr) << c.bytes + 1;
  }
}

TEST_F(Interpreter, ShowsWhatItDoesNotActOn) {
  LocalWrite("\x1b[;5H");  // dropped at ';', then 5 and H are text
  LocalWrite("\x1bx");     // ESC and x are both shown
  LocalWrite("\x1b\x1b[1;1H");
  EXPECT_EQ(RowText(1), Row("5H\x1bx\x1b"));
}

TEST_F(Interpreter, CarriesAnUnfinishedSequenceAcrossWrites) {
  LocalWrite("ab\x1b");
  EXPECT_EQ(RowText(1), Row("ab"));
  LocalWrite("[");
  LocalWrite("3;");
  LocalWrite("4Hz");
  EXPECT_EQ(platform::ScreenCell(4, 3).ch, 'z');
  EXPECT_EQ(RowText(1), Row("ab"));
}

TEST_F(Interpreter, ErasesAndClears) {
  LocalWrite("\x1b[1;32mhello\b\b");
  EXPECT_EQ(RowText(1), Row("hel"));
  EXPECT_EQ(ConsoleWhereX(), 4);
  LocalWrite("\x1b[2;1Hworld\x1b[2;3H\x1b[44m\x1b[K");
  EXPECT_EQ(RowText(2), Row("wo"));
  EXPECT_EQ(AttrAt(80, 2), 0x1A);
  LocalWrite("\x1b[2J");
  EXPECT_EQ(RowText(1), Row(""));
  EXPECT_EQ(AttrAt(1, 23), 0x1A);
}

TEST_F(Interpreter, ScrollsRowsOneToTwentyThreeOnly) {
  platform::ScreenCell(1, 24) = platform::Cell{'S', 0x70};
  LocalWrite("top\x1b[23;1H\x1b[1;31mlast\r\n");
  EXPECT_EQ(RowText(22), Row("last"));
  EXPECT_EQ(RowText(23), Row(""));
  EXPECT_EQ(AttrAt(1, 23), 0x0C);  // the new row takes the current attribute
  EXPECT_EQ(RowText(1), Row(""));  // "top" scrolled away
  EXPECT_EQ(platform::ScreenCell(1, 24).ch, 'S');
  EXPECT_EQ(ConsoleWhereY(), 23);
}

TEST_F(Interpreter, SurvivesEveryByteAndEndlessParameters) {
  LocalWrite("\x1b[" + std::string(300, '7') + "Hok");
  LocalWrite("\x1b[" + std::string(300, ';') + "m");
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  for (int i = 0; i < 50; ++i) LocalWrite(all);
  LocalWrite("\x18\x1b[1;1Hend");
  EXPECT_EQ(RowText(1).substr(0, 3), "end");
}

class WireBytes : public DoorTest {};

TEST_F(WireBytes, WriteLnResetsAndRestoresTheColour) {
  Remote();
  DoorSetColor(14, 1);
  FakeComSent().clear();
  DoorWriteLn("");
  EXPECT_EQ(FakeComSent(), "\x1b[0;37;40m\r\n\x1b[0;1;33;44m");
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x1E);
  FakeComSent().clear();
  DoorWriteLn("Hi");
  EXPECT_EQ(FakeComSent(), "Hi\x1b[0;37;40m\r\n\x1b[0;1;33;44m");
}

TEST_F(WireBytes, EveryOperationWithAnsi) {
  Remote();
  DoorSetColor(14, 0);
  DoorSetColor(14, 0);
  DoorSetColor(12, 8);
  EXPECT_EQ(DoorGetBackground(), 8);
  EXPECT_EQ(DoorGetForeground(), 12);
  DoorGotoXY(5, 30);
  DoorClearScreen();
  DoorWriteInt(-123);
  DoorWriteInt(0);
  DoorBeep();
  DoorWrite("\xfe x");
  EXPECT_EQ(FakeComSent(),
            "\x1b[0;1;33;40m\x1b[0;1;33;40m\x1b[0;5;1;31;40m"
            "\x1b[30;5H\x1b[2J-1230\x07\xfe x");
}

TEST_F(WireBytes, GotoOutsideTheWindowMovesOnlyTheCaller) {
  Remote();
  DoorGotoXY(7, 3);
  DoorGotoXY(5, 30);
  EXPECT_EQ(ConsoleWhereX(), 7);
  EXPECT_EQ(ConsoleWhereY(), 3);
  EXPECT_EQ(FakeComSent(), "\x1b[3;7H\x1b[30;5H");
}

TEST_F(WireBytes, WithoutAnsiOnlyTextFormFeedAndLineEndsGo) {
  Remote(false);
  DoorSetColor(14, 1);
  DoorGotoXY(10, 10);
  DoorWrite("abc");
  DoorWriteLn("d");
  DoorClearScreen();
  EXPECT_EQ(FakeComSent(), "abcd\r\n\x0c");
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x07);
  EXPECT_EQ(RowText(1), Row(""));
}

TEST_F(WireBytes, LocalModeSendsNothing) {
  DoorSetColor(14, 1);
  DoorWriteLn("local");
  DoorBeep();
  EXPECT_EQ(FakeComSent(), "");
  EXPECT_EQ(RowText(1), Row("local"));
}

TEST_F(WireBytes, RepaintRebuildsTheScreenWithColourChangesOnly) {
  Remote();
  DoorSetColor(15, 1);
  DoorWrite("\x1b[1;1HTop\x1b[22;70H");
  DoorSetColor(14, 4);
  DoorWrite("corner");
  ScreenBuffer saved = platform::ScreenMemory();
  DoorClearScreen();
  FakeComSent().clear();
  DoorSetColor(7, 0);
  FakeComSent().clear();
  RepaintScreen(saved);
  for (int row = 1; row <= 23; ++row)
    for (int x = 1; x <= (row == 23 ? 78 : 80); ++x)
      ASSERT_EQ(platform::ScreenCell(x, row), saved[(row - 1) * 80 + x - 1])
          << x << "," << row;
  const std::string& sent = FakeComSent();
  EXPECT_EQ(sent.substr(0, 14), "\x1b[0;1;37;44mTo");
  // 80 x 22 + 78 characters, one SGR for each change of attribute.
  size_t sgrs = 0;
  for (size_t p = sent.find("\x1b["); p != std::string::npos; p = sent.find("\x1b[", p + 1)) ++sgrs;
  EXPECT_EQ(sgrs, 4u);  // white on blue, grey, yellow on red, grey
  EXPECT_EQ(sent.size(), 80u * 22 + 78 + 12 + 10 + 12 + 10);
}

}  // namespace

namespace {

TEST_F(Interpreter, WholeWritesAndSingleBytesGiveTheSameScreen) {
  std::string stream;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  const char* pieces[] = {"\x1b[1;33;44m", "\x1b[", "5;", "10H", "\r\n", "\t", "\b",
                          "\x0c", "\x1b[K", "\x1b[s", "\x1b[u", "\x1b[3A", "\x1bx"};
  for (int i = 0; i < 20000; ++i) {
    if (next() % 4 == 0)
      stream += pieces[next() % (sizeof pieces / sizeof *pieces)];
    else
      stream.push_back(static_cast<char>(next() % 256));
  }
  LocalWrite(stream);
  LocalWrite("\x18");
  ScreenBuffer whole = platform::ScreenMemory();
  int x = platform::ConsoleWhereX(), y = platform::ConsoleWhereY();
  SetUp();
  for (char c : stream) LocalAnsiPutChar(static_cast<uint8_t>(c));
  LocalAnsiPutChar(0x18);
  EXPECT_TRUE(whole == platform::ScreenMemory());
  EXPECT_EQ(platform::ConsoleWhereX(), x);
  EXPECT_EQ(platform::ConsoleWhereY(), y);
}

}  // namespace
