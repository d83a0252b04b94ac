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
  // From DOOR32.SYS only: the BBS software's name and version (line 4).
  std::string BbsSoftware{};
};

extern CallerInfoRecord CallerInfo;
