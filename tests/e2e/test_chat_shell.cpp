// The sysop's chat (F10) and the shell (Alt+D) with a caller on the line and
// the sysop at the console: both screens during the chat and after it, the
// line chat of a caller without ANSI, the shell on the local terminal, and
// the caller's bytes, which never act as sysop keys.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "tests/e2e/caller_line.h"
#include "tests/e2e/probe.h"

using harness::Cell;
using harness::Process;
using harness::Screen;
using harness::TempDir;

namespace {

const char* const kF6 = "\x1b[17~";
const char* const kF10 = "\x1b[21~";
const char* const kAltD = "\x1b" "d";
const char* const kEscapeKey = "\x1b";

const std::string kCyan = "\x1b[0;1;36;40m";
const std::string kLightGreen = "\x1b[0;1;32;40m";
const std::string kMagenta = "\x1b[0;1;35;40m";

// The split screen's set-up as the caller gets it.
const std::string kChatSetUp = "\x0c\x1b[11;1H" + e2e::kYellow + std::string(80, '\xCD') +
                               "\x1b[11;33H[" + kLightGreen + " Chat Mode " + e2e::kYellow +
                               "]\x1b[1;1H" + e2e::kWhite;
// The question to the caller's terminal whether it knows ANSI.
const std::string kAnsiProbe = "\x1b[6n\b \b\b \b\b \b\b \b";
const std::string kDroppedToDos = e2e::kYellow + e2e::kGrey + "\r\n" + e2e::kYellow +
                                  "Your sysop has dropped to DOS....." + e2e::kGrey + "\r\n" +
                                  e2e::kYellow;

// ---------------------------------------------------------------------------
// The caller's terminal.

// ---------------------------------------------------------------------------
// A call: the door started as the BBS starts it, with the caller on a line
// of its own and the sysop at the console.

struct Call {
  explicit Call(bool ansi, int timeLeft = 60) {
    dir.Write("Poker.cfg", "GAP\r\n" + dir.Path() + "\r\nTalvo BBS\r\nSam Sysop\r\n0\r\n");
    dir.Write("DOOR.SYS", "COM1:\r\n19200\r\n8\r\n1\r\nY\r\nY\r\nY\r\nY\r\nAnn Caller\r\n"
                          "Ann Caller\r\nSpringfield\r\n555-0100\r\n555-0101\r\nsecret\r\n10\r\n"
                          "12\r\n01-01-26\r\n3600\r\n" + std::to_string(timeLeft) + "\r\n" +
                              std::string(ansi ? "GR" : "NG") + "\r\n");
  }

  void Start(const std::vector<std::string>& steps,
             std::vector<std::pair<std::string, std::string>> env = {},
             std::optional<harness::FakeClock> clock = std::nullopt) {
    std::string joined;
    for (const std::string& step : steps) {
      if (step.find(',') != std::string::npos) throw std::logic_error("a step with a comma");
      joined += (joined.empty() ? "" : ",") + step;
    }
    harness::Options options;
    options.program = DOORKIT_PROBE_PATH;
    options.args = {"--door", "--steps=" + joined, "Poker.cfg", "--port=" + line.Name()};
    options.stdio = harness::Stdio::kConsole;
    options.workdir = dir.Path();
    options.env = std::move(env);
    options.clock = std::move(clock);
    door = std::make_unique<Process>(options);
  }

  TempDir dir;
  e2e::CallerLine line;
  std::unique_ptr<Process> door;
};

const std::string kWagerPrompt = "Your wager? ";

// A screen of the game for an ANSI caller: texts in several colours, with a
// blinking one, a full row and row 23; the cursor ends at (42, 15) in light
// magenta, waiting for the caller's key.
std::vector<std::string> TableSteps() {
  return {"clear",
          "write:\x1b[1;30H\x1b[0;1;33;44m Talvo Poker Table ",
          "write:\x1b[5;10H\x1b[0;1;31;47m\x03 A \x04 K \x05 Q \x06 J",
          "write:\x1b[12;3H\x1b[0;5;1;32;40mBLINKING",
          "write:\x1b[20;1H\x1b[0;36;40m" + std::string(80, '\xC4'),
          "write:\x1b[23;1H\x1b[0;37;44m" + std::string(78, '.'),
          "write:\x1b[15;30H\x1b[0;1;35;40m" + kWagerPrompt,
          "keys"};
}

bool ShowsTable(const Screen& s) {
  return s.HasText(30, 15, kWagerPrompt) && s.cursorX == 42 && s.cursorY == 15;
}

testing::AssertionResult TableShown(Call& call) {
  if (!call.door->WaitForScreen(ShowsTable))
    return testing::AssertionFailure() << "local screen:" << e2e::Shown(*call.door);
  if (!call.line.WaitForScreen(ShowsTable))
    return testing::AssertionFailure() << "caller's screen:\n" << call.line.GetScreen().Dump();
  return testing::AssertionSuccess();
}

// What differs between the cells of the output window that a repaint puts
// back (row 23 up to column 78) and the cursor; empty when nothing does.
std::string WindowDifference(const Screen& got, const Screen& want) {
  std::ostringstream out;
  int reported = 0;
  for (int y = 1; y <= 23 && reported < 5; ++y)
    for (int x = 1; x <= (y == 23 ? 78 : 80) && reported < 5; ++x) {
      const Cell& g = got.At(x, y);
      const Cell& w = want.At(x, y);
      if (g.code != w.code || g.fg != w.fg || g.bg != w.bg || g.blink != w.blink ||
          g.bold != w.bold || g.reverse != w.reverse) {
        out << "cell " << x << "," << y << ": U+" << std::hex << static_cast<uint32_t>(g.code)
            << std::dec << " " << g.fg << "/" << g.bg << (g.blink ? " blink" : "")
            << ", was U+" << std::hex << static_cast<uint32_t>(w.code) << std::dec << " "
            << w.fg << "/" << w.bg << (w.blink ? " blink" : "") << "\n";
        ++reported;
      }
    }
  if (got.cursorX != want.cursorX || got.cursorY != want.cursorY)
    out << "cursor " << got.cursorX << "," << got.cursorY << ", was " << want.cursorX << ","
        << want.cursorY << "\n";
  return out.str();
}

// The screen from before comes back on both ends.
testing::AssertionResult ScreenBack(Call& call, const Screen& localBefore,
                                    const Screen& callerBefore) {
  auto same = [](const Screen& want) {
    return [&want](const Screen& s) { return WindowDifference(s, want).empty(); };
  };
  if (!call.door->WaitForScreen(same(localBefore)))
    return testing::AssertionFailure()
           << "local screen:\n"
           << WindowDifference(call.door->GetScreen(), localBefore) << e2e::Shown(*call.door);
  if (!call.line.WaitForScreen(same(callerBefore))) {
    Screen s = call.line.GetScreen();
    return testing::AssertionFailure()
           << "caller's screen:\n" << WindowDifference(s, callerBefore) << s.Dump();
  }
  return testing::AssertionSuccess();
}

// The table screen with the probe's echo of keys at the prompt, in the
// prompt's colour.
Screen WithEcho(Screen s, const std::string& echo) {
  for (size_t i = 0; i < echo.size(); ++i) {
    Cell& c = s.cells[static_cast<size_t>(14 * harness::kColumns + 41) + i];
    c = Cell{};
    c.code = static_cast<char32_t>(echo[i]);
    c.ch = static_cast<uint8_t>(echo[i]);
    c.fg = 13;
  }
  s.cursorX = 42 + static_cast<int>(echo.size());
  return s;
}

// ---------------------------------------------------------------------------
// The split screen.

// What the split screen should show: the text of rows 1..10 and 12..23
// (index row - 1; row 11 is the divider) and the cursor.
struct ChatView {
  std::vector<std::string> rows = std::vector<std::string>(23);
  int cursorX = 1;
  int cursorY = 1;
};

std::string Divider() {
  std::string row(80, '\xCD');
  row.replace(32, 13, "[ Chat Mode ]");
  return row;
}

int DividerColour(int x) { return x >= 34 && x <= 44 ? 10 : 14; }

// What differs from the view: every character of rows 1..23, the colour of
// every character typed (white above the divider, light cyan below) and of
// the divider, and the cursor. Empty when nothing does.
std::string ChatDifference(const Screen& s, const ChatView& view) {
  std::ostringstream out;
  for (int y = 1; y <= 23; ++y) {
    const std::string want = y == 11 ? Divider() : e2e::RowWith({{1, view.rows[y - 1]}});
    if (s.Row(y) != want) {
      out << "row " << y << " is \"" << harness::Cp437ToUtf8Text(s.Row(y)) << "\"\n";
      continue;
    }
    for (int x = 1; x <= 80; ++x) {
      if (y != 11 && want[static_cast<size_t>(x - 1)] == ' ') continue;
      const int colour = y == 11 ? DividerColour(x) : y < 11 ? 15 : 11;
      const Cell& c = s.At(x, y);
      if (c.fg != colour || c.bg != 0) {
        out << "cell " << x << "," << y << " is " << c.fg << "/" << c.bg << ", not " << colour
            << "/0\n";
        break;
      }
    }
  }
  if (s.cursorX != view.cursorX || s.cursorY != view.cursorY)
    out << "cursor " << s.cursorX << "," << s.cursorY << ", not " << view.cursorX << ","
        << view.cursorY << "\n";
  return out.str();
}

testing::AssertionResult LocalShows(Call& call, const ChatView& view) {
  if (call.door->WaitForScreen([&](const Screen& s) { return ChatDifference(s, view).empty(); }))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "local screen:\n"
                                     << ChatDifference(call.door->GetScreen(), view)
                                     << e2e::Shown(*call.door);
}

testing::AssertionResult CallerShows(Call& call, const ChatView& view) {
  if (call.line.WaitForScreen([&](const Screen& s) { return ChatDifference(s, view).empty(); }))
    return testing::AssertionSuccess();
  Screen s = call.line.GetScreen();
  return testing::AssertionFailure() << "caller's screen:\n"
                                     << ChatDifference(s, view) << s.Dump();
}

testing::AssertionResult BothShow(Call& call, const ChatView& view) {
  testing::AssertionResult local = LocalShows(call, view);
  if (!local) return local;
  return CallerShows(call, view);
}

// Text of words and spaces of the given length, ending in a letter.
std::string Words(size_t length) {
  const char* const words[] = {"deal", "draw", "hold", "bet"};
  std::string text;
  for (size_t i = 0; text.size() < length; ++i) text += std::string(words[i % 4]) + " ";
  text.resize(length);
  if (text.back() == ' ') text.back() = 's';
  return text;
}

TEST(SysopChat, SplitScreenOnBothEndsThenTheGameScreenComesBack) {
  Call call(true);
  call.Start(TableSteps());
  ASSERT_TRUE(TableShown(call));
  const Screen localBefore = call.door->GetScreen();
  const Screen callerBefore = call.line.GetScreen();
  std::string sent = call.line.Bytes();

  call.door->TypeKeys(kF10);
  sent += kChatSetUp;
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  ChatView view;
  ASSERT_TRUE(BothShow(call, view));

  // The sysop's keys go to row 1 in white; a BS at column 1 does nothing.
  call.door->TypeKeys("\x7fHi thereX\x7f!");
  sent += "Hi thereX\b \b!";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  view.rows[0] = "Hi there!";
  view.cursorX = 10;
  ASSERT_TRUE(BothShow(call, view));

  // The caller's first key switches to light cyan at row 12, column 1.
  call.line.Send("hello\b\bp!");
  sent += kCyan + "\x1b[12;1Hhello\b \b\b \bp!";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  view.rows[11] = "help!";
  view.cursorX = 6;
  view.cursorY = 12;
  ASSERT_TRUE(BothShow(call, view));

  // Back to the sysop, who continues where he was.
  call.door->TypeKeys("\rHow are you?");
  sent += e2e::kWhite + "\x1b[1;10H\x1b[2;1HHow are you?";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  view.rows[1] = "How are you?";
  view.cursorX = 13;
  view.cursorY = 2;
  ASSERT_TRUE(BothShow(call, view));

  // After a sysop key served inside the chat, the key read waits for the
  // next key of either side and shows it as the sysop's.
  call.door->TypeKeys(kF6);
  ASSERT_TRUE(call.door->WaitForText(66, 25, "Time Left : 55")) << e2e::Shown(*call.door);
  call.line.Send("z");
  sent += "z";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  view.rows[1] = "How are you?z";
  view.cursorX = 14;
  ASSERT_TRUE(BothShow(call, view));

  // F10 during the chat does nothing: no second set-up, no new screen.
  call.door->TypeKeys(std::string(kF10) + "?");
  sent += "?";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  view.rows[1] = "How are you?z?";
  view.cursorX = 15;
  ASSERT_TRUE(BothShow(call, view));

  // Escape from the caller is an ordinary byte: shown, and the chat goes on.
  call.line.Send("\x1bx");
  sent += kCyan + "\x1b[12;6H\x1bx";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  call.door->TypeKeys("ok");
  sent += e2e::kWhite + "\x1b[2;15Hok";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  view.rows[1] = "How are you?z?ok";
  view.cursorX = 17;
  ChatView callerView = view;  // the caller's own terminal takes ESC x in
  view.rows[11] = "help!\x1bx";
  ASSERT_TRUE(LocalShows(call, view));
  ASSERT_TRUE(CallerShows(call, callerView));

  // Escape on the local keyboard ends the chat; the game's screen comes
  // back with its colours and the cursor, and the game gets its key.
  call.door->TypeKeys(kEscapeKey);
  ASSERT_TRUE(ScreenBack(call, localBefore, callerBefore));
  call.door->TypeKeys("a");
  ASSERT_TRUE(ScreenBack(call, WithEcho(localBefore, "[61]"), WithEcho(callerBefore, "[61]")));
  call.door->TypeKeys("q");
  EXPECT_EQ(call.door->WaitExit(), 0);
}

TEST(SysopChat, WordsWrapAndEachPaneScrollsOnItsOwn) {
  Call call(true);
  call.Start(TableSteps());
  ASSERT_TRUE(TableShown(call));
  call.door->TypeKeys(kF10);
  ChatView view;
  ASSERT_TRUE(BothShow(call, view));
  std::string sent = call.line.Bytes();

  // 79 characters, the last space in column 70: the 80th key erases
  // columns 70..79 and starts the next row with the word and the key.
  const std::string head = Words(69);
  call.door->TypeKeys(head + " overflows!");
  sent += head + " overflows" + [] {
    std::string erase;
    for (int i = 0; i < 10; ++i) erase += "\b \b";
    return erase;
  }() + "\x1b[2;1H\x1b[2;1Hoverflows!";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  view.rows[0] = head;
  view.rows[1] = "overflows!";
  view.cursorX = 11;
  view.cursorY = 2;
  ASSERT_TRUE(BothShow(call, view));

  // A word of 79 characters: the 80th key goes to the next row alone.
  const std::string word(79, 'x');
  call.door->TypeKeys("\r" + word + "Y");
  sent += "\x1b[3;1H" + word + e2e::kGrey + "\r\n" + e2e::kWhite + "\x1b[4;1H\x1b[4;1HY";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  view.rows[2] = word;
  view.rows[3] = "Y";
  view.cursorX = 2;
  view.cursorY = 4;
  ASSERT_TRUE(BothShow(call, view));

  call.door->TypeKeys("\rfive\rsix\rseven\reight\rnine\rten");
  const char* const tail[] = {"five", "six", "seven", "eight", "nine", "ten"};
  for (int i = 0; i < 6; ++i) view.rows[static_cast<size_t>(4 + i)] = tail[i];
  view.cursorX = 4;
  view.cursorY = 10;
  ASSERT_TRUE(BothShow(call, view));

  // The sysop's next line after row 10: the last four lines on rows 1..4,
  // rows 5..10 empty, typing goes on at row 5.
  call.door->TypeKeys("\rmore");
  view.rows = std::vector<std::string>(23);
  view.rows[0] = "seven";
  view.rows[1] = "eight";
  view.rows[2] = "nine";
  view.rows[3] = "ten";
  view.rows[4] = "more";
  view.cursorX = 5;
  view.cursorY = 5;
  ASSERT_TRUE(BothShow(call, view));

  // The caller: a space at column 79 opens the next row and is not shown;
  // rows 12..21 fill up, the last one to column 79 with a space at 70.
  std::string typed = std::string(78, 'y') + " ";
  for (int row = 13; row <= 20; ++row) typed += "line " + std::to_string(row) + "\r";
  typed += head + " overflows";
  call.line.Send(typed);
  view.rows[11] = std::string(78, 'y');
  for (int row = 13; row <= 20; ++row)
    view.rows[static_cast<size_t>(row - 1)] = "line " + std::to_string(row);
  view.rows[20] = head + " overflows";
  view.cursorX = 80;
  view.cursorY = 21;
  ASSERT_TRUE(BothShow(call, view));

  // Its 80th key wraps into the pane's scroll: rows 18..21 move to 12..15
  // (without the word, which starts row 16 with the key).
  call.line.Send("#");
  for (int row = 12; row <= 21; ++row) view.rows[static_cast<size_t>(row - 1)].clear();
  view.rows[11] = "line 18";
  view.rows[12] = "line 19";
  view.rows[13] = "line 20";
  view.rows[14] = head;
  view.rows[15] = "overflows#";
  view.cursorX = 11;
  view.cursorY = 16;
  ASSERT_TRUE(BothShow(call, view));

  // The sysop goes on at row 5.
  call.door->TypeKeys("!");
  view.rows[4] = "more!";
  view.cursorX = 6;
  view.cursorY = 5;
  ASSERT_TRUE(BothShow(call, view));

  call.door->TypeKeys(kEscapeKey);
  ASSERT_TRUE(call.door->WaitForScreen(ShowsTable)) << e2e::Shown(*call.door);
  call.door->TypeKeys("q");
  EXPECT_EQ(call.door->WaitExit(), 0);
}

// ---------------------------------------------------------------------------
// The line chat.

TEST(SysopChat, LineChatForACallerWithoutAnsiSendsNoSequenceOfItsOwn) {
  Call call(false);
  call.Start({"clear", "writeln:Welcome to the table", "write:" + kWagerPrompt, "keys"});
  ASSERT_TRUE(call.door->WaitForScreen([](const Screen& s) {
    return s.HasText(1, 2, kWagerPrompt) && s.cursorX == 13 && s.cursorY == 2;
  })) << e2e::Shown(*call.door);
  ASSERT_TRUE(call.line.WaitForBytes([](const std::string& b) {
    return b.size() >= kWagerPrompt.size() &&
           b.compare(b.size() - kWagerPrompt.size(), kWagerPrompt.size(), kWagerPrompt) == 0;
  }));
  const Screen localBefore = call.door->GetScreen();
  std::string sent = call.line.Bytes();

  // The caller's terminal is asked first; even an ANSI answer, which the
  // door takes in, leaves the caller in the line chat.
  call.door->TypeKeys(kF10);
  sent += kAnsiProbe;
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  call.line.Send("\x1b[2;9R");
  sent += "\r\nChat mode entered..........\r\n\r\n";
  ASSERT_TRUE(call.line.WaitForExactly(sent));

  // One running text from both sides; CR gives two line ends.
  call.door->TypeKeys("Hello there ");
  sent += "Hello there ";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  call.line.Send("hi sysop\r");
  sent += "hi sysop\r\n\r\n";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  ASSERT_TRUE(call.door->WaitForScreen([](const Screen& s) {
    return s.Row(3) == e2e::RowWith({{1, "Chat mode entered.........."}}) &&
           s.Row(5) == e2e::RowWith({{1, "Hello there hi sysop"}}) && s.cursorX == 1 &&
           s.cursorY == 7;
  })) << e2e::Shown(*call.door);

  // 79 characters with the last space in column 70, then the caller's key:
  // the word is read back from the local screen and moved to the next row.
  const std::string head = Words(69);
  call.door->TypeKeys(head + " overflows");
  sent += head + " overflows";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  call.line.Send("!");
  for (int i = 0; i < 9; ++i) sent += "\b \b";
  sent += " \r\noverflows!";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  ASSERT_TRUE(call.door->WaitForScreen([&](const Screen& s) {
    return s.Row(7) == e2e::RowWith({{1, head}}) && s.Row(8) == e2e::RowWith({{1, "overflows!"}});
  })) << e2e::Shown(*call.door);

  // A space in column 1 does not count: the text simply wraps. A BS is the
  // single byte 08h.
  const std::string spaced = " " + std::string(78, 'x');
  call.line.Send("\r");
  sent += "\r\n\r\n";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  call.door->TypeKeys(spaced + "YZq\x7f");
  sent += spaced + "YZq\b";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  ASSERT_TRUE(call.door->WaitForScreen([&](const Screen& s) {
    return s.Row(10) == spaced + "Y" && s.Row(11) == e2e::RowWith({{1, "Z"}}) &&
           s.cursorX == 2 && s.cursorY == 11;
  })) << e2e::Shown(*call.door);

  // Escape: the goodbye, then the old screen in plain characters after a
  // form feed, and the cursor is left where the repaint ends.
  call.door->TypeKeys(kEscapeKey);
  sent += "\r\nChat mode ended..........\r\n\x0c";
  for (int y = 1; y <= 23; ++y) sent += localBefore.Row(y).substr(0, y == 23 ? 78 : 80);
  sent += " \b";
  ASSERT_TRUE(call.line.WaitForExactly(sent));
  Screen localAfter = localBefore;
  localAfter.cursorX = 79;
  localAfter.cursorY = 23;
  ASSERT_TRUE(call.door->WaitForScreen(
      [&](const Screen& s) { return WindowDifference(s, localAfter).empty(); }))
      << WindowDifference(call.door->GetScreen(), localAfter) << e2e::Shown(*call.door);

  // The exact bytes hold no colour or cursor sequence but the probe's.
  call.door->TypeKeys("q");
  EXPECT_TRUE(call.line.WaitForExactly(sent + "[71]"));
  EXPECT_EQ(call.door->WaitExit(), 0);
}

TEST(SysopChat, NeitherChatEndsTheCallForTimeOrIdleness) {
  SKIP_WITHOUT_FAKETIME();
  for (bool ansi : {true, false}) {
    SCOPED_TRACE(ansi ? "split screen" : "line chat");
    // Four minutes left; the chat lasts five, more than the three idle
    // periods too.
    Call call(ansi, 4);
    call.Start({"write:" + kWagerPrompt, "keys"}, {},
               harness::FakeClock{"2026-03-02 12:00:00", 20});
    ASSERT_TRUE(call.line.WaitForBytes(
        [](const std::string& b) { return b.find(kWagerPrompt) != std::string::npos; }));
    call.door->TypeKeys(kF10);
    ASSERT_TRUE(call.line.WaitForBytes([ansi](const std::string& b) {
      return b.find(ansi ? kChatSetUp : "Chat mode entered..........\r\n\r\n") !=
             std::string::npos;
    }));
    call.door->SleepFakeSeconds(300);
    call.door->TypeKeys("still here");
    ASSERT_TRUE(call.line.WaitForBytes(
        [](const std::string& b) { return b.find("still here") != std::string::npos; }));
    EXPECT_EQ(call.line.Bytes().find("expired"), std::string::npos);
    EXPECT_TRUE(call.door->Running());
    // The limits apply again in the key wait the chat returns to.
    call.door->TypeKeys(kEscapeKey);
    EXPECT_TRUE(call.line.WaitForBytes([](const std::string& b) {
      return b.find("Sorry, your time has expired!") != std::string::npos;
    }));
    EXPECT_EQ(call.door->WaitExit(), 0);
  }
}

// ---------------------------------------------------------------------------
// The shell.

// A command interpreter for the shell: it records where it started and the
// local terminal's mode, scribbles over the screen and the status rows,
// changes directory, leaves a marker and, with wait, stays until the test
// lets it go (or a minute has passed).
std::string WriteShell(const TempDir& dir, bool wait) {
  const std::string& d = dir.Path();
  std::string script =
      "#!/bin/sh\n"
      "pwd > '" + d + "/started-in'\n"
      "stty -a > '" + d + "/stty' 2>&1\n"
      "printf 'inside the shell\\n\\033[24;1Hstatus row overwritten\\033[25;1Hand this one'\n"
      "cd /\n"
      "echo done > '" + d + "/marker'\n";
  if (wait)
    script += "n=0\nwhile [ -d '" + d + "' ] && [ ! -e '" + d +
              "/go' ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done\n";
  script += "exit 0\n";
  dir.Write("shell.sh", script);
  chmod(dir.File("shell.sh").c_str(), 0755);
  return dir.File("shell.sh");
}

bool WaitForFile(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + harness::kTimeout;
  while (access(path.c_str(), F_OK) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The words of `stty -a`, to find a setting such as "icanon" or "-echo".
bool SttyHas(const std::string& stty, const std::string& setting) {
  std::string word;
  for (char c : stty + " ") {
    if (c == ' ' || c == ';' || c == '\n') {
      if (word == setting) return true;
      word.clear();
    } else {
      word += c;
    }
  }
  return false;
}

TEST(ShellToDos, RunsTheInterpreterOnTheLocalTerminalAndComesBackToTheGame) {
  Call call(true);
  const std::string shell = WriteShell(call.dir, true);
  call.Start(TableSteps(), {{"COMSPEC", shell}});
  ASSERT_TRUE(TableShown(call));
  const Screen localBefore = call.door->GetScreen();
  const Screen callerBefore = call.line.GetScreen();
  std::string sent = call.line.Bytes();
  const std::string home = std::filesystem::canonical(call.dir.Path()).string();

  call.door->TypeKeys(kAltD);
  ASSERT_TRUE(call.door->WaitForScreen([](const Screen& s) {
    if (s.Row(1) != e2e::RowWith({{1, "Type EXIT to return to the door....."}})) return false;
    if (s.At(1, 1).fg != 7 || s.At(1, 1).bg != 0) return false;
    for (int y = 3; y <= 23; ++y)
      if (s.Row(y) != e2e::RowWith({})) return false;
    return true;
  })) << e2e::Shown(*call.door);
  ASSERT_TRUE(WaitForFile(call.dir.File("marker")));

  // The caller is told and gets nothing more while the sysop is away.
  sent += kDroppedToDos;
  EXPECT_TRUE(call.line.WaitForExactly(sent));
  // The interpreter starts in the door's directory, on a terminal in its
  // normal mode.
  EXPECT_EQ(FileText(call.dir.File("started-in")), home + "\n");
  const std::string stty = FileText(call.dir.File("stty"));
  for (const char* setting : {"icanon", "echo", "isig", "opost", "icrnl"})
    EXPECT_TRUE(SttyHas(stty, setting)) << setting << " in\n" << stty;
  EXPECT_TRUE(call.door->WaitForRowContains(2, "inside the shell")) << e2e::Shown(*call.door);

  // What the caller types meanwhile waits for the game.
  call.line.Send("abc");
  call.dir.Write("go", "");

  // The screen comes back on both ends, and the game gets the caller's keys.
  const std::string echo = "[61][62][63]";
  ASSERT_TRUE(ScreenBack(call, WithEcho(localBefore, echo), WithEcho(callerBefore, echo)));
  // The status rows the interpreter wrote over are drawn again (up to the
  // time fields).
  Screen after = call.door->GetScreen();
  for (int y : {24, 25})
    EXPECT_EQ(after.Text(1, y, 65), localBefore.Text(1, y, 65)) << e2e::Shown(*call.door);
  // The door's own directory is the one it had, and its keyboard raw again.
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(call.door->Pid()) + "/cwd")
                .string(),
            home);
  EXPECT_EQ(call.door->TerminalMode().c_lflag & (ICANON | ECHO), 0u);
  call.door->TypeKeys("q");
  EXPECT_EQ(call.door->WaitExit(), 0);
}

TEST(ShellToDos, AnInterpreterThatCannotStartIsNotReported) {
  Call call(true);
  call.Start(TableSteps(), {{"COMSPEC", call.dir.File("no-such-shell")}});
  ASSERT_TRUE(TableShown(call));
  const Screen localBefore = call.door->GetScreen();
  const Screen callerBefore = call.line.GetScreen();
  std::string sent = call.line.Bytes();

  // The message, then straight to the rebuilt screen.
  call.door->TypeKeys(kAltD);
  ASSERT_TRUE(call.line.WaitForExactly(sent + kDroppedToDos + kMagenta + "\x1b[2J", true));
  ASSERT_TRUE(ScreenBack(call, localBefore, callerBefore));
  call.door->TypeKeys("a");
  ASSERT_TRUE(ScreenBack(call, WithEcho(localBefore, "[61]"), WithEcho(callerBefore, "[61]")));
  call.door->TypeKeys("q");
  EXPECT_EQ(call.door->WaitExit(), 0);
  EXPECT_EQ(call.door->ErrorOutput(), "");
}

TEST(ShellToDos, FromInsideTheChatGoesBackToTheChat) {
  Call call(true);
  const std::string shell = WriteShell(call.dir, false);
  call.Start(TableSteps(), {{"COMSPEC", shell}});
  ASSERT_TRUE(TableShown(call));
  const Screen localBefore = call.door->GetScreen();
  const Screen callerBefore = call.line.GetScreen();

  call.door->TypeKeys(kF10);
  call.door->TypeKeys("before");
  ChatView view;
  view.rows[0] = "before";
  view.cursorX = 7;
  ASSERT_TRUE(BothShow(call, view));

  call.door->TypeKeys(kAltD);
  ASSERT_TRUE(WaitForFile(call.dir.File("marker")));
  ASSERT_TRUE(call.line.WaitForBytes([](const std::string& b) {
    return b.find("Your sysop has dropped to DOS.....") != std::string::npos;
  }));
  // The chat's screen comes back on both ends, and the chat goes on.
  ASSERT_TRUE(BothShow(call, view));
  call.door->TypeKeys("!");
  view.rows[0] = "before!";
  view.cursorX = 8;
  ASSERT_TRUE(BothShow(call, view));
  call.line.Send("hey");
  view.rows[11] = "hey";
  view.cursorX = 4;
  view.cursorY = 12;
  ASSERT_TRUE(BothShow(call, view));

  call.door->TypeKeys(kEscapeKey);
  ASSERT_TRUE(ScreenBack(call, localBefore, callerBefore));
  call.door->TypeKeys("q");
  EXPECT_EQ(call.door->WaitExit(), 0);
}

// ---------------------------------------------------------------------------
// The caller's bytes.

TEST(SysopKeysFromTheLine, TheCallersBytesNeverActAsSysopKeys) {
  // F10, Alt+D as a terminal sends them and as the PC's pairs, and F6.
  const std::string keys = std::string("\x1b[21~") + "\x1b" "d" + std::string("\x00\x44", 2) +
                           std::string("\x00\x20", 2) + "\x1b[17~" + "q";
  const std::string echo =
      "[1B][5B][32][31][7E][1B][64][00][44][00][20][1B][5B][31][37][7E][71]";
  for (bool ansi : {true, false}) {
    SCOPED_TRACE(ansi ? "ANSI caller" : "plain caller");
    Call call(ansi);
    call.Start({"keys", "caller"});
    ASSERT_TRUE(call.line.WaitForBytes(
        [](const std::string& b) { return b.find("[started]") != std::string::npos; }));
    std::string sent = call.line.Bytes();
    call.line.Send(keys);
    sent += echo + "[Ann Caller|19200|1|60|10|" + (ansi ? "ansi" : "plain") + "|Ann]";
    EXPECT_TRUE(call.line.WaitForExactly(sent, true));
    EXPECT_EQ(call.door->WaitExit(), 0);
  }
}

}  // namespace
