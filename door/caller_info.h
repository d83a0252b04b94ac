// The door's global records: the caller, as the drop file describes them,
// the door configuration, and the rest of the door's session state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Every fact the drop file gives is kept, whether or not the door or the
// game shows it: FirstName, Alias, City, PhoneNumber, NodeNumber and
// ErrorCorrecting are read by nothing yet.
struct CallerInfoRecord {
  std::string UserName;
  std::string FirstName;
  std::string Alias;
  std::string City;
  std::string PhoneNumber;
  int16_t SecurityLevel = 0;
  int16_t TimeLeft = 60;
  bool AnsiEnabled = true;
  int32_t BaudRate = 0;  // 0: local, nothing goes to the line
  int16_t ComPort = 0;
  int16_t NodeNumber = 1;
  bool ErrorCorrecting = false;
  // From DOOR32.SYS only: how the caller is connected (0 local, 1 serial,
  // 2 telnet) and the descriptor of that connection that the BBS handed
  // down (-1 for none).
  int16_t CommType = 0;
  int64_t CommHandle = -1;
  // From DOOR32.SYS only: the BBS software's name and version (line 4).
  std::string BbsSoftware{};
};

// The door configuration file as read. BbsType and SysopName are kept as
// the file gives them, though only the drop-file choice and the game's
// BbsName use what is in it.
struct DoorConfigRecord {
  std::string BbsType;
  std::string DropFilePath;
  std::string BbsName;
  std::string SysopName;
  int32_t LockedBaudRate = 0;
  // The caller's node from --node (1..255); 0 when not given.
  int16_t Node = 0;
};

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
};

extern CallerInfoRecord CallerInfo;
extern DoorConfigRecord DoorConfig;
extern DoorStateRecord DoorState;
