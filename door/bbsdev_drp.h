// BBSDEV.DRP, the drop file of newer BBSes: nineteen lines of UTF-8, found
// through the BBSDEV_DRP environment variable. Unlike the older files it
// gives the user's key, the terminal's size and character set, and the time
// the BBS logs the caller off; a line out of form is refused, never guessed
// around.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/caller_info.h"

// The environment variable that names the file, and the file's own name in
// Poker.cfg's drop-file directory.
inline constexpr char kBbsdevVariable[] = "BBSDEV_DRP";
inline constexpr char kBbsdevFileName[] = "BBSDEV.DRP";

// The line of the file that is out of form (counted from 1), and why.
struct BbsdevProblem {
  int Line = 0;
  std::string Reason;
};

// Reads the file's text into the record: the comm type and its parameter,
// the alias (as the caller's name, in code page 437), the user's key, the
// screen size, ANSI, the character set, the BBS software, board and sysop,
// the access level and the node. The logoff time (UTC) cuts TimeLeft to the
// whole minutes from nowUtc (seconds since 1970, UTC) to it when they are
// fewer. False, with the line and why, when a line is out of form or asks
// for what the door cannot do (a character set it cannot send, a Windows
// handle); the record may then hold part of the file.
bool ParseBbsdevDrp(std::string_view contents, int64_t nowUtc, CallerInfoRecord& caller,
                    BbsdevProblem& problem);

// The seconds since 1970 (UTC) of a time written YYYY-MM-DDTHH:MM:SSZ;
// false when the text is no such time.
bool BbsdevUtcSeconds(std::string_view text, int64_t& seconds);
