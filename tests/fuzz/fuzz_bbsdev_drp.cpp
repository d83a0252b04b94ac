// Reads the fuzzer's input as BBSDEV.DRP. A file is taken or refused, never
// a crash: a refusal names a line of the file and says why; a file taken
// gives a caller the door can use (a name, a comm type of the format's, a
// screen size in range, no more minutes than the door gives a call).

#include <cstddef>
#include <cstdint>
#include <string>

#include "door/bbsdev_drp.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string contents = fuzz::Text(data, size);
  // 2026-08-29T19:30:00Z.
  constexpr int64_t kNow = 1788031800;
  CallerInfoRecord caller;
  BbsdevProblem problem;
  if (!ParseBbsdevDrp(contents, kNow, caller, problem)) {
    fuzz::Check(problem.Line >= 1 && problem.Line <= 19, "a refusal names no line of the file");
    fuzz::Check(!problem.Reason.empty(), "a refusal says nothing");
    return 0;
  }
  fuzz::Check(!caller.UserName.empty() && caller.UserName.size() <= 255, "a name out of its field");
  fuzz::Check(caller.Alias == caller.UserName, "the alias is not the name");
  fuzz::Check(!caller.UserKey.empty(), "no user key");
  for (char c : caller.UserName)
    fuzz::Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "a control character in the name");
  fuzz::Check(caller.ScreenWidth >= 1 && caller.ScreenWidth <= 65535 && caller.ScreenHeight >= 1 &&
                  caller.ScreenHeight <= 65535,
              "a screen size out of range");
  fuzz::Check(caller.TimeLeft >= 0 && caller.TimeLeft <= 60, "minutes the door does not give");
  const std::string& comm = caller.CommName;
  fuzz::Check(comm == "local" || comm == "stdio" || comm == "socket" || comm == "serial" ||
                  comm == "uart" || comm == "fossil",
              "a comm type the door does not take");
  fuzz::Check(caller.ComPort >= 0 && caller.ComPort <= 4, "a port beyond COM4");
  return 0;
}
