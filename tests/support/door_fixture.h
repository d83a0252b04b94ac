// Each test of the door layer starts with the door's state as at start-up:
// the caller, the configuration, the session, the local interpreter, the
// key waits, a cleared local screen and a fresh double of the caller's
// line; and screen rows read back as text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "door/caller_info.h"
#include "door/door_config.h"
#include "door/door_state.h"
#include "door/keyboard.h"
#include "door/screen.h"
#include "platform/console.h"
#include "support/fake_com.h"

// The characters of columns 1..80 of a whole-screen row.
inline std::string RowText(int row) {
  std::string text;
  for (int x = 1; x <= platform::kScreenColumns; ++x)
    text.push_back(static_cast<char>(platform::ScreenCell(x, row).ch));
  return text;
}

inline uint8_t AttrAt(int x, int row) { return platform::ScreenCell(x, row).attr; }

// The text padded with spaces to a whole row.
inline std::string Row(const std::string& text) {
  return text + std::string(platform::kScreenColumns - text.size(), ' ');
}

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalAnsiReset();
    KeyWaitReset();
    CallerInfo = CallerInfoRecord{};
    DoorConfig = DoorConfigRecord{};
    DoorState = DoorStateRecord{};
    platform::ConsoleWindow(1, 1, 80, 25);
    platform::ConsoleSetTextAttr(0x07);
    platform::ConsoleClrScr();
    platform::ConsoleWindow(1, 1, 80, 23);
    FakeComReset();
  }
  void Remote(bool ansi = true) {
    CallerInfo.BaudRate = 19200;
    CallerInfo.AnsiEnabled = ansi;
  }
};
