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

class Interpreter : public DoorTest {};

TEST_F(Interpreter, CarriesAnUnfinishedSequenceAcrossWrites) {
  LocalWrite("ab\x1b");
  EXPECT_EQ(RowText(1), Row("ab"));
  LocalWrite("[");
  LocalWrite("3;");
  LocalWrite("4Hz");
  EXPECT_EQ(platform::ScreenCell(4, 3).ch, 'z');
  EXPECT_EQ(RowText(1), Row("ab"));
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
  for (char c : stream) LocalWrite(std::string(1, c));
  LocalWrite("\x18");
  EXPECT_TRUE(whole == platform::ScreenMemory());
  EXPECT_EQ(platform::ConsoleWhereX(), x);
  EXPECT_EQ(platform::ConsoleWhereY(), y);
}

}  // namespace
