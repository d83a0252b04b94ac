#include "door/status.h"

#include <algorithm>
#include <string>

#include "door/caller_info.h"
#include "door/chat.h"
#include "door/door_log.h"
#include "door/door_state.h"
#include "door/keyboard.h"
#include "door/shell.h"
#include "platform/console.h"
#include "platform/process.h"
#include "utility/strings.h"

namespace {

constexpr uint8_t kStatusAttr = 0x70;

std::string SpeedText() {
  if (CallerInfo.BaudRate == 0) return "(LOCAL)";
  std::string text(1, '(');
  text += std::to_string(CallerInfo.BaudRate);
  text += ')';
  return text;
}

// One text of the status area: its row, its column and the text itself.
struct StatusField {
  int row;
  int (*column)();
  std::string (*text)();
};

const StatusField kNormalLayout[] = {
    {24, [] { return 2; }, [] { return CallerInfo.UserName + " "; }},
    {24, [] { return 40 - static_cast<int>(DoorState.ProgramName.size() / 2); },
     [] { return DoorState.ProgramName; }},
    {24, [] { return 66; },
     [] { return "Time On  : " + IntToText(MinutesOnline(), 3); }},
    {25, [] { return 2; },
     [] {
       return "Security Level: " + std::to_string(CallerInfo.SecurityLevel);
     }},
    {25, [] { return 33; }, [] { return std::string("[HOME] For Help"); }},
    {25, [] { return 55 - static_cast<int>(SpeedText().size() / 2); },
     SpeedText},
    {25, [] { return 66; },
     [] { return "Time Left :" + IntToText(MinutesLeft(), 3); }},
};

const StatusField kHelpLayout[] = {
    {24, [] { return 2; }, [] { return std::string("[F6] Take 5 Minutes"); }},
    {24, [] { return 30; }, [] { return std::string("[ALT]+[D] Drop To DOS"); }},
    {24, [] { return 65; }, [] { return std::string("[F9] Quit Door"); }},
    {25, [] { return 2; }, [] { return std::string("[F7] Give 5 Minutes"); }},
    {25, [] { return 30; }, [] { return std::string("[F10] Chat Mode"); }},
};

// Writes a text into the status area from its column on, cut at column 80:
// a long name or a four-digit time must not scroll the two rows.
void WriteStatusText(int column, int row, const std::string& text) {
  int x = std::max(column, 1);
  for (size_t i = 0; i < text.size() && x <= platform::kScreenColumns; ++i, ++x)
    platform::ScreenCell(x, row) = platform::Cell{static_cast<uint8_t>(text[i]), kStatusAttr};
}

template <size_t N>
void DrawLayout(const StatusField (&layout)[N]) {
  for (const StatusField& field : layout) WriteStatusText(field.column(), field.row, field.text());
}

void SaveCursorShapeOnce() {
  if (!DoorState.SavedCursorShape)
    DoorState.SavedCursorShape = platform::ConsoleCursorShape();
}

void TakeFiveMinutes() {
  CallerInfo.TimeLeft = static_cast<int16_t>(CallerInfo.TimeLeft - 5);
  DrawStatusLine(false);
}

void GiveFiveMinutes() {
  CallerInfo.TimeLeft = static_cast<int16_t>(CallerInfo.TimeLeft + 5);
  DrawStatusLine(false);
}

void QuitDoor() {
  DoorSetEndReason("F9");
  platform::Halt(0);
}

void ChatKey() {
  if (!DoorState.ChatActive) SysopChat();
}

void ToggleHelp() {
  DoorState.StatusHelpMode = !DoorState.StatusHelpMode;
  DrawStatusLine(true);
}

struct SysopKey {
  uint8_t scanCode;
  void (*action)();
};

const SysopKey kSysopKeys[] = {
    {0x20, ShellToDos},      // Alt+D
    {0x40, TakeFiveMinutes}, // F6
    {0x41, GiveFiveMinutes}, // F7
    {0x43, QuitDoor},        // F9
    {0x44, ChatKey},         // F10
    {0x47, ToggleHelp},      // Home
};

}  // namespace

void HideCursor() {
  SaveCursorShapeOnce();
  platform::ConsoleSetCursorShape(0x20, 0x00);
}

void ShowCursor() {
  SaveCursorShapeOnce();
  const uint16_t shape = *DoorState.SavedCursorShape;
  platform::ConsoleSetCursorShape(static_cast<uint8_t>(shape >> 8),
                                  static_cast<uint8_t>(shape & 0xFF));
}

void DrawStatusLine(bool clear) {
  HideCursor();
  int x = platform::ConsoleWhereX();
  int y = platform::ConsoleWhereY();
  uint8_t attr = platform::ConsoleTextAttr();
  platform::ConsoleWindow(1, 24, 80, 25);
  platform::ConsoleSetTextAttr(kStatusAttr);
  if (clear) platform::ConsoleClrScr();
  if (DoorState.StatusHelpMode)
    DrawLayout(kHelpLayout);
  else
    DrawLayout(kNormalLayout);
  platform::ConsoleWindow(1, 1, 80, 23);
  platform::ConsoleGotoXY(x, y);
  platform::ConsoleSetTextAttr(attr);
  ShowCursor();
}

void HandleSysopKey(uint8_t scanCode) {
  for (const SysopKey& key : kSysopKeys)
    if (key.scanCode == scanCode) {
      key.action();
      return;
    }
}
