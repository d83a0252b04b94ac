// The local ANSI interpreter on a fresh screen of its own: bytes in, then
// the cursor, the cells and the attribute compared.
#include <gtest/gtest.h>

#include <string>

#include "door/ansi.h"
#include "platform/screen.h"

namespace {

using namespace std::string_literals;
using platform::Screen;

// A blank screen with the door's output window, rows 1..23.
Screen DoorScreen() {
  Screen screen;
  screen.SetWindow(1, 1, 80, kOutputWindowRows);
  return screen;
}

struct Terminal {
  Screen screen = DoorScreen();
  AnsiInterpreter in;

  Terminal& Write(const std::string& bytes) {
    AnsiWrite(in, screen, bytes.data(), bytes.size());
    return *this;
  }
  // The characters of columns 1..80 of a whole-screen row.
  std::string Row(int row) const {
    std::string text;
    for (int x = 1; x <= platform::kScreenColumns; ++x)
      text.push_back(static_cast<char>(screen.At(x, row).ch));
    return text;
  }
};

// The text padded with spaces to a whole row.
std::string Padded(const std::string& text) {
  return text + std::string(platform::kScreenColumns - text.size(), ' ');
}

TEST(Ansi, MovesTheCursorAsTheSequencesSay) {
  struct Case {
    const char* name;
    std::string before;  // puts the cursor somewhere first
    std::string bytes;
    int x, y;
  } cases[] = {
      {"row and column", "", "\x1b[5;10H", 10, 5},
      {"F like H", "", "\x1b[7;3f\x1b[7;3F", 3, 7},
      {"row only", "\x1b[4;9H", "\x1b[6H", 1, 6},
      {"row and empty column", "\x1b[4;9H", "\x1b[5;H", 9, 4},
      {"empty column before a third", "\x1b[4;9H", "\x1b[5;;3H", 9, 4},
      {"third parameter ignored", "", "\x1b[5;10;7H", 10, 5},
      {"bare H homes", "\x1b[4;9H", "\x1b[H", 1, 1},
      {"outside the window", "\x1b[4;9H", "\x1b[30;5H", 9, 4},
      {"row 0", "\x1b[4;9H", "\x1b[0;5H", 9, 4},
      {"column 0", "\x1b[4;9H", "\x1b[5;0H", 9, 4},
      {"up, down, right, left by n", "\x1b[10;10H", "\x1b[3A\x1b[5B\x1b[4C\x1b[2D", 12, 12},
      {"bare moves by one", "\x1b[10;10H", "\x1b[A\x1b[C\x1b[C", 12, 9},
      {"up past row 1", "\x1b[2;10H", "\x1b[5A", 10, 2},
      {"down past row 23", "\x1b[23;10H", "\x1b[B", 10, 23},
      {"right past column 80", "\x1b[2;75H", "\x1b[9C", 75, 2},
      {"left past column 1", "\x1b[2;3H", "\x1b[D\x1b[D\x1b[D", 1, 2},
      {"save and restore", "\x1b[3;4H", "\x1b[s\x1b[20;70H\x1b[u", 4, 3},
      {"s with a parameter saves nothing", "\x1b[3;4H",
       "\x1b[s\x1b[9;9H\x1b[1s\x1b[5;5H\x1b[u", 4, 3},
      {"u with a parameter restores nothing", "\x1b[3;4H", "\x1b[s\x1b[5;5H\x1b[2u", 5, 5},
      {"row wraps at 16 bits", "\x1b[3;4H", "\x1b[65537;2H", 2, 1},
      {"column wraps at 16 bits", "", "\x1b[2;65539H", 3, 2},
      {"endless row", "\x1b[3;4H", "\x1b[" + std::string(300, '7') + "H", 4, 3},
      // 253 parameter characters are kept: 252 zeros and the 5; the 9 and
      // ";3" are lost, so the row is 5 and there is no column.
      {"the 254th character is lost", "\x1b[4;9H", "\x1b[" + std::string(252, '0') + "59;3H", 1, 5},
      {"TAB from column 1", "\x1b[2;1H", "\t", 9, 2},
      {"TAB from column 8", "\x1b[2;8H", "\t", 9, 2},
      {"TAB from column 9", "\x1b[2;9H", "\t", 17, 2},
      {"TAB from column 80 wraps", "\x1b[2;80H", "\t", 1, 3},
      {"BS at column 1", "\x1b[2;1H", "\b", 1, 2},
      {"DEL erases like BS", "\x1b[2;5H", "\x7f", 4, 2},
      {"ESC then BS steps back over the ESC", "\x1b[2;5H", "\x1b\b", 5, 2},
      {"ESC then CR", "\x1b[2;5H", "\x1b\r", 1, 2},
      {"CR", "\x1b[2;5H", "\r", 1, 2},
      {"LF keeps the column", "\x1b[2;5H", "\n", 5, 3},
      {"FF homes", "\x1b[9;5H", "\x0c", 1, 1},
      {"2J homes", "\x1b[9;5H", "\x1b[2J", 1, 1},
      {"other J does nothing", "\x1b[9;5H", "\x1b[1J\x1b[J", 5, 9},
      {"wrap at column 80", "\x1b[2;80H", "x", 1, 3},
      {"m and bare m", "\x1b[9;5H", "\x1b[m\x1b[1m", 5, 9},
  };
  for (const auto& c : cases) {
    Terminal t;
    t.Write(c.before).Write(c.bytes);
    EXPECT_EQ(t.screen.x, c.x) << c.name;
    EXPECT_EQ(t.screen.y, c.y) << c.name;
    EXPECT_EQ(t.in.state, AnsiState::Ground) << c.name;
  }
}

TEST(Ansi, SetsAttributesFromSgrParameters) {
  struct Case {
    std::string bytes;
    uint8_t attr;
  } cases[] = {
      {"\x1b[1;33;44m", 0x1E},
      {"\x1b[0;5;1;31;40m", 0x8C},
      {"\x1b[1;37m\x1b[30m", 0x08},    // 30 keeps the bright bit
      {"\x1b[5;47m\x1b[40m", 0x87},    // 40 keeps the blink bit
      {"\x1b[34;42m\x1b[0m", 0x07},
      {"\x1b[36;45;99;4;7m", 0x53},    // unknown values ignored
      {"\x1b[1m", 0x0F},
      {"\x1b[m", 0x07},                // dropped: no parameter
      {"\x1b[;1m", 0x07},              // dropped at the ';'
      {"\x1b[32m\x1b[1;m", 0x07},      // an empty parameter is 0
      {"\x1b[1;;31m", 0x04},           // 1, then 0, then red
      {"\x1b[65567m", 0x04},           // 65567 wraps to 31
      {"\x1b[1;32" + std::string(300, ';') + "44m", 0x07},  // 44 is lost
  };
  for (const auto& c : cases) {
    Terminal t;
    t.Write(c.bytes);
    EXPECT_EQ(t.screen.attr, c.attr) << c.bytes.substr(1);
  }
}

TEST(Ansi, ShowsWhatItDoesNotActOnAndSwallowsUnknownFinals) {
  struct Case {
    std::string bytes;
    std::string row1;
    uint32_t bells;
  } cases[] = {
      {"\x1b[;5H", "5H", 0},  // dropped at ';', then 5 and H are text
      {"\x1bx", "\x1bx", 0},
      {"\x1b\x1b[1;1H", "\x1b", 0},
      {"\x1b\0\x1b\t\x1b\x0c"s, "\x1b\0\x1b\t\x1b\x0c"s, 0},  // glyphs after ESC
      {"a\0b"s, "ab", 0},                                    // NUL ignored
      {"abc\x1b\bZ", "abcZ", 0},
      {"ab\x7f", "a", 0},
      {"a\x07\x1b\x07", "a\x1b", 2},
      {"a\x1b[5Zb\x1b[Zc\x1b[\x1b" "d\x1b[1\x80" "e\x1b[1\x1b" "f", "abcdef", 0},
      {"abc\x1b[1;2H\x1b[5K\x1b[5;1K", "abc", 0},  // K takes no parameters
  };
  for (const auto& c : cases) {
    Terminal t;
    t.Write(c.bytes);
    EXPECT_EQ(t.Row(1), Padded(c.row1)) << c.bytes;
    EXPECT_EQ(t.in.bells, c.bells) << c.bytes;
  }
}

TEST(Ansi, CarriesAnUnfinishedSequenceAcrossWrites) {
  Terminal t;
  t.Write("ab\x1b");
  EXPECT_EQ(t.in.state, AnsiState::Escape);
  EXPECT_EQ(t.Row(1), Padded("ab"));
  t.Write("[");
  EXPECT_EQ(t.in.state, AnsiState::CsiStart);
  t.Write("3;");
  EXPECT_EQ(t.in.state, AnsiState::CsiParams);
  t.Write("4Hz");
  EXPECT_EQ(t.screen.At(4, 3).ch, 'z');
  EXPECT_EQ(t.Row(1), Padded("ab"));
  EXPECT_EQ(t.in.state, AnsiState::Ground);
}

TEST(Ansi, ErasesAndClears) {
  Terminal t;
  t.Write("\x1b[1;32mhello\b\b");
  EXPECT_EQ(t.Row(1), Padded("hel"));
  EXPECT_EQ(t.screen.x, 4);
  t.Write("\x1b[2;1Hworld\x1b[2;3H\x1b[44m\x1b[K");
  EXPECT_EQ(t.Row(2), Padded("wo"));
  EXPECT_EQ(t.screen.At(80, 2).attr, 0x1A);
  EXPECT_EQ(t.screen.x, 3);  // K leaves the cursor
  t.Write("\x1b[2J");
  EXPECT_EQ(t.Row(1), Padded(""));
  EXPECT_EQ(t.screen.At(1, 23).attr, 0x1A);
  EXPECT_EQ(t.screen.At(1, 24).attr, 0x07);  // outside the window
}

TEST(Ansi, ScrollsRowsOneToTwentyThreeOnly) {
  Terminal t;
  t.screen.At(1, 24) = platform::Cell{'S', 0x70};
  t.Write("top\x1b[23;1H\x1b[1;31mlast\r\n");
  EXPECT_EQ(t.Row(22), Padded("last"));
  EXPECT_EQ(t.Row(23), Padded(""));
  EXPECT_EQ(t.screen.At(1, 23).attr, 0x0C);  // the new row takes the current attribute
  EXPECT_EQ(t.Row(1), Padded(""));           // "top" scrolled away
  EXPECT_EQ(t.screen.At(1, 24), (platform::Cell{'S', 0x70}));
  EXPECT_EQ(t.screen.y, 23);
}

TEST(Ansi, MovesStayInsideBothTheOutputRowsAndTheWindow) {
  // The status rows as the window: a move must fit both.
  Terminal status;
  status.screen.SetWindow(1, 24, 80, 25);
  status.Write("\x1b[2;5H");
  EXPECT_EQ(status.screen.x, 5);
  EXPECT_EQ(status.screen.y, 2);
  status.Write("\x1b[3;1H");
  EXPECT_EQ(status.screen.y, 2);
  // The whole screen as the window: rows 24 and 25 are still out of reach.
  Terminal whole;
  whole.screen.SetWindow(1, 1, 80, 25);
  whole.Write("\x1b[24;1H");
  EXPECT_EQ(whole.screen.y, 1);
  whole.Write("\x1b[23;7H\n\n\x1b[A");
  EXPECT_EQ(whole.screen.y, 25);
  EXPECT_EQ(whole.screen.x, 7);
}

TEST(Ansi, SurvivesEveryByteAndEndlessParameters) {
  Terminal t;
  t.Write("\x1b[" + std::string(300, '7') + "Hok");
  t.Write("\x1b[" + std::string(300, ';') + "m");
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  for (int i = 0; i < 50; ++i) {
    t.Write(all);
    ASSERT_GE(t.screen.x, 1);
    ASSERT_LE(t.screen.x, 80);
    ASSERT_GE(t.screen.y, 1);
    ASSERT_LE(t.screen.y, kOutputWindowRows);
  }
  t.Write("\x18\x1b[1;1Hend");
  EXPECT_EQ(t.Row(1).substr(0, 3), "end");
  EXPECT_EQ(t.screen.window, (platform::ScreenWindow{1, 1, 80, kOutputWindowRows}));
}

TEST(Ansi, AWholeWriteShowsWhatTheSameBytesOneByOneShow) {
  // Every byte at every place of a run of glyphs (the cards' suits among
  // them) long enough to be looked through sixteen bytes at a time, and
  // near its end: written whole and byte by byte, the screens are the same.
  const std::string glyphs = "Deal \x03\x04\x05\x06 \xb3\xc4 ok \x0b\x1a\x1c wins! ";
  for (int c = 0; c < 256; ++c) {
    for (size_t at : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 30u, 37u}) {
      std::string bytes = glyphs + glyphs;
      bytes[at] = static_cast<char>(c);
      bytes += "\x1b[1;33mend\r\n";
      Terminal whole;
      whole.Write(bytes);
      Terminal single;
      for (const char b : bytes) single.Write(std::string(1, b));
      ASSERT_TRUE(whole.screen == single.screen) << "byte " << c << " at " << at;
      ASSERT_EQ(whole.in.bells, single.in.bells) << "byte " << c << " at " << at;
    }
  }
}

}  // namespace
