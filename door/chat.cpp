#include "door/chat.h"

#include <algorithm>

#include "door/caller_info.h"
#include "door/door_state.h"
#include "door/keyboard.h"
#include "door/screen.h"
#include "door/serial.h"
#include "door/status.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/wait.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr int kSysopColour = 15;
constexpr int kCallerColour = 11;
constexpr int kColumns = platform::kScreenColumns;

// One side of the split screen: its pane's rows, where its next character
// goes, and where it continues after a scroll.
struct Pane {
  int colour;
  int firstRow;
  int endRow;         // the row that no longer belongs to the pane
  int rowAfterScroll;
  int row;
  int column;
};

// The chat's own state: the two panes, the colour the caller's terminal is
// in, and when the line chat last redrew the status line.
struct ChatState {
  Pane sysopPane{};
  Pane callerPane{};
  int colourSelected = kSysopColour;
  int32_t lineModeClock = 0;
};

ChatState chat;

int32_t SecondsNow() {
  platform::DateTime now = platform::GetDateTime();
  return platform::SecondsOfDay(now);
}

std::string CharsOfRow(int row, int first, int last) {
  std::string text;
  for (int x = first; x <= last; ++x) text.push_back(static_cast<char>(platform::ScreenCell(x, row).ch));
  return text;
}

// A chat that waits for either side: a hang-up ends it at once.
void WaitForChatInput(int timeoutMs) {
  platform::WaitForEvents(timeoutMs, DoorRemote());
  if (platform::HangupSignalled() || platform::BreakSignalled() || (DoorRemote() && !ComCarrier()))
    CarrierLossExit();
}

void NewLine(Pane& pane) {
  ++pane.row;
  pane.column = 1;
  if (pane.row >= pane.endRow) {
    ScrollChatPane(pane.colour);
    pane.row = pane.rowAfterScroll;
  }
  DoorGotoXY(1, pane.row);
}

void SelectPane(Pane& pane) {
  if (chat.colourSelected == pane.colour) return;
  chat.colourSelected = pane.colour;
  DoorSetColor(pane.colour, 0);
  DoorGotoXY(pane.column, pane.row);
}

// Shows one key typed on a side of the split screen.
void TypeInPane(Pane& pane, uint8_t c) {
  if (c == '\r' || (c == ' ' && pane.column == kColumns - 1)) {
    NewLine(pane);
  } else if (c == '\b') {
    if (pane.column != 1) {
      DoorWrite("\b \b");
      --pane.column;
    }
  } else if (pane.column != kColumns) {
    DoorWrite(std::string(1, static_cast<char>(c)));
    ++pane.column;
  } else {
    std::string line = CharsOfRow(pane.row, 1, kColumns - 1);
    std::string carry;
    WrapChatWord(line, carry, static_cast<char>(c));
    NewLine(pane);
    DoorGotoXY(1, pane.row);
    DoorWrite(carry);
    pane.column = static_cast<int>(carry.size()) + 1;
  }
}

// The split-screen chat, until the sysop presses Escape.
void SplitScreenChat() {
  DoorWrite("\x0c");
  DoorGotoXY(1, 11);
  DoorSetColor(14, 0);
  for (int i = 0; i < kColumns; ++i) DoorWrite("\xCD");
  DoorGotoXY(33, 11);
  DoorWrite("[");
  DoorSetColor(10, 0);
  DoorWrite(" Chat Mode ");
  DoorSetColor(14, 0);
  DoorWrite("]");
  DoorGotoXY(1, 1);
  DoorSetColor(15, 0);
  chat.sysopPane = Pane{kSysopColour, 1, 11, 5, 1, 1};
  chat.callerPane = Pane{kCallerColour, 12, 22, 16, 12, 1};
  chat.colourSelected = kSysopColour;
  for (;;) {
    if (platform::ConsoleKeyPressed()) {
      uint8_t c = DoorReadKey();
      if (c == 0x0C || c == 0x00) continue;
      SelectPane(chat.sysopPane);
      if (c == kEsc) return;
      TypeInPane(chat.sysopPane, c);
    } else if (DoorRemote() && ComCharReady()) {
      uint8_t c = DoorReadKey();
      if (c == 0x0C) continue;
      SelectPane(chat.callerPane);
      TypeInPane(chat.callerPane, c);
    } else {
      int keyWait = platform::ConsoleKeyWaitMs();
      WaitForChatInput(keyWait);
      if (keyWait >= 0 && platform::ConsoleKeyWaitMs() >= 0) platform::ConsoleKeyTimeout();
    }
  }
}

// Shows one byte typed in the line chat.
void LineChatKey(uint8_t c) {
  if (c == '\r') {
    DoorWriteLn("");
    DoorWriteLn("");
  } else if (c == ' ' || c == '\b') {
    DoorWrite(std::string(1, static_cast<char>(c)));
  } else {
    LineChatPutChar(static_cast<char>(c));
  }
}

void LineChat() {
  DoorWriteLn("");
  DoorWriteLn("Chat mode entered..........");
  DoorWriteLn("");
  for (;;) {
    if (DoorRemote() && !ComCarrier()) platform::Halt(0);
    int32_t now = SecondsNow();
    const int32_t clock = chat.lineModeClock;
    int32_t elapsed = now >= clock ? now - clock : now + 86400 - clock;
    if (elapsed > 60) {
      DrawStatusLine(false);
      chat.lineModeClock = SecondsNow();
      elapsed = 0;
    }
    if (platform::ConsoleKeyPressed()) {
      uint8_t c = ReadLocalKey();
      if (c == 0x00) continue;
      if (c == kEsc) {
        DoorWriteLn("");
        DoorWriteLn("Chat mode ended..........");
        platform::Delay(1000);
        return;
      }
      LineChatKey(c);
    } else if (DoorRemote() && ComCharReady()) {
      LineChatKey(static_cast<uint8_t>(ComReadChar()));
    } else {
      // Sleeps until the next status redraw is due, or input comes.
      int timeout = static_cast<int>(61 - elapsed) * 1000;
      int keyWait = platform::ConsoleKeyWaitMs();
      if (keyWait >= 0) timeout = std::min(timeout, keyWait);
      platform::WaitForEvents(timeout, DoorRemote());
      if (platform::HangupSignalled() || platform::BreakSignalled()) platform::Halt(0);
      if (keyWait >= 0 && platform::ConsoleKeyWaitMs() >= 0) platform::ConsoleKeyTimeout();
    }
  }
}

}  // namespace

void ScrollChatPane(int colour) {
  const bool sysop = colour == kSysopColour;
  const int firstSaved = sysop ? 7 : 18;
  const int paneTop = sysop ? 1 : 12;
  platform::Cell rows[4 * kColumns];
  SaveScreenRect(1, firstSaved, kColumns, firstSaved + 3, rows);
  DoorGotoXY(1, paneTop);
  for (int i = 0; i < 10; ++i) DoorWriteLn("\x1b[K");
  DoorGotoXY(1, paneTop);
  DoorSetColor(colour, 0);
  std::string text;
  for (const platform::Cell& cell : rows) text.push_back(static_cast<char>(cell.ch));
  DoorWrite(text);
}

void WrapChatWord(const std::string& line, std::string& carry, char c) {
  carry.clear();
  if (c == ' ') return;
  size_t space = line.rfind(' ');
  if (space == std::string::npos) {
    DoorWriteLn("");
    carry = std::string(1, c);
    return;
  }
  size_t p = space + 1;  // position from 1
  for (size_t i = 0; i < line.size() - p + 1; ++i) DoorWrite("\b \b");
  carry = line.substr(p) + c;
}

void LineChatPutChar(char c) {
  if (platform::ConsoleWhereX() != kColumns) {
    DoorWrite(std::string(1, c));
    return;
  }
  std::string row = CharsOfRow(platform::ConsoleWhereY(), 1, kColumns - 1);
  int p = 0;
  for (int x = kColumns - 1; x >= 2; --x)
    if (row[static_cast<size_t>(x - 1)] == ' ') {
      p = x;
      break;
    }
  if (p == 0) {
    DoorWrite(std::string(1, c));
    return;
  }
  for (int i = 0; i < kColumns - 1 - p; ++i) DoorWrite("\b \b");
  DoorWriteLn(" ");
  DoorWrite(row.substr(static_cast<size_t>(p)) + c);
}

void SysopChat() {
  DoorState.ChatActive = true;
  chat.lineModeClock = SecondsNow();
  int x = platform::ConsoleWhereX(), y = platform::ConsoleWhereY();
  int fg = DoorGetForeground(), bg = DoorGetBackground();
  ScreenBuffer saved;
  SaveScreenRect(1, 1, kColumns, platform::kScreenRows, saved.data());
  if (CallerInfo.AnsiEnabled) {
    SplitScreenChat();
  } else {
    // The caller's terminal is asked all the same; one that answers still
    // gets the line chat, since with ANSI turned off no colour or cursor
    // sequence can be sent to it.
    AnsiDetect();
    LineChat();
  }
  DoorState.ChatActive = false;
  RebuildScreen(saved, fg, bg, x, y);
}
