// Lines for the sysop on standard error (the BBS's log), whatever the
// console shows.
#pragma once

#include <string>

namespace platform {

// One line of code page 437 text written to standard error as UTF-8 with
// one write, so that lines of several nodes sharing a log do not mix;
// nothing when standard error is the terminal the console is shown on.
void WarnLine(const std::string& text);

}  // namespace platform
