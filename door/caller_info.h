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
  // From DOOR32.SYS (line 4) and BBSDEV.DRP (line 14): the BBS software's
  // name and version.
  std::string BbsSoftware{};
  // From BBSDEV.DRP only.
  // How the caller is connected, as its line 2 names it ("local", "stdio",
  // "socket", "serial", "uart", "fossil"); empty for the other files.
  std::string CommName{};
  // The user's key: the BBS's own name for its user, which stays when the
  // alias changes. Empty when the drop file gives none.
  std::string UserKey{};
  // The caller's screen in columns and rows; 0 when unknown.
  int ScreenWidth = 0;
  int ScreenHeight = 0;
  // The caller's terminal takes UTF-8 (else code page 437).
  bool Utf8 = false;
  // The board's and the sysop's names.
  std::string BbsName{};
  std::string SysopName{};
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
  // Checked at start-up and kept, but nothing reads it: a tty device has no
  // interrupt line for the door to choose.
  int16_t IrqNumber = 0;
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
  // The multitasker found at start-up; 0 for none.
  int16_t MultitaskerKind = 0;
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

extern CallerInfoRecord CallerInfo;
extern DoorConfigRecord DoorConfig;
extern DoorStateRecord DoorState;
