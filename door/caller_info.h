// The caller, as the drop file describes them.
#pragma once

#include <cstdint>
#include <string>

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

extern CallerInfoRecord CallerInfo;
