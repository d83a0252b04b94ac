// The door's session state: what start-up, the status line, the chat and
// the log keep for the whole run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0;
};

struct DoorStateRecord {
  // The game's title, shown on the status line; the game sets it.
  std::string ProgramName;
  // Taken once at start-up: the time limits count from here.
  TimeOfDay StartTime;
  // True while the sysop chat runs; F10 is ignored meanwhile.
  bool ChatActive = false;
  // The status line shows the sysop keys instead of the caller; Home
  // toggles it.
  bool StatusHelpMode = false;
  // The command line's parameters (options are not counted), and whether
  // the second one asked for a local logon.
  std::vector<std::string> Parameters;
  bool LocalLogon = false;
  // The cursor shape found before the status line first hid the cursor.
  std::optional<uint16_t> SavedCursorShape;
  // The door log: whether the call's start is in it, and why the call
  // ended when the code that ends it says so.
  bool CallStartLogged = false;
  std::string EndReason;
  // The caller has been told that their screen is smaller than 80 x 25.
  bool ScreenSizeTold = false;
};

extern DoorStateRecord DoorState;
