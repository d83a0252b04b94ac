// The ways a call is hung up, for the tests that hang up at each point of
// a call, and what the door tells a caller whose carrier has gone.
#pragma once

#include <signal.h>

#include <string>

#include "tests/harness/harness.h"

namespace e2e {

inline const std::string kCarrierMessage = "Loss of Carrier Detected!  Returning to BBS!";

struct HangUp {
  const char* name;
  void (*act)(harness::Process&);
};

// The caller's line closes, or the BBS sends either signal of a hang-up.
inline constexpr HangUp kLineHangUps[] = {
    {"input closed", [](harness::Process& p) { p.CloseLineInput(); }},
    {"SIGHUP", [](harness::Process& p) { p.Signal(SIGHUP); }},
    {"SIGTERM", [](harness::Process& p) { p.Signal(SIGTERM); }},
};

// The same for a local logon, whose line is the console.
inline constexpr HangUp kConsoleHangUps[] = {
    {"console closes", [](harness::Process& p) { p.CloseConsole(); }},
    {"SIGHUP", [](harness::Process& p) { p.Signal(SIGHUP); }},
    {"SIGTERM", [](harness::Process& p) { p.Signal(SIGTERM); }},
};

}  // namespace e2e
