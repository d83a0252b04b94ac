// The door kit's probe program under the harness, and what the tests of it
// share.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace e2e {

// The probe with the local console on a terminal.
inline harness::Options OnConsole(std::vector<std::string> args) {
  harness::Options options;
  options.program = DOORKIT_PROBE_PATH;
  options.args = std::move(args);
  options.stdio = harness::Stdio::kConsole;
  return options;
}

// A Poker.cfg for the probe as the door: the drop-file type, the drop file
// in dir, the BBS's and the sysop's names, no locked speed.
inline void WriteProbeConfig(const harness::TempDir& dir, const std::string& type) {
  dir.Write("Poker.cfg", type + "\r\n" + dir.Path() + "\r\nTalvo BBS\r\nSam Sysop\r\n0\r\n");
}

// The probe started as the door in dir (--door) with its steps, the other
// options given, and Poker.cfg.
inline harness::Options AsDoor(const harness::TempDir& dir, harness::Stdio stdio,
                               const std::string& steps, std::vector<std::string> options = {}) {
  harness::Options o;
  o.program = DOORKIT_PROBE_PATH;
  o.args = {"--door", "--steps=" + steps};
  o.args.insert(o.args.end(), options.begin(), options.end());
  o.args.push_back("Poker.cfg");
  o.stdio = stdio;
  o.workdir = dir.Path();
  return o;
}

// The probe with a caller at 19200 bps on pipes (--stdio): no terminal.
inline harness::Options OnLine(std::vector<std::string> args) {
  harness::Options options;
  options.program = DOORKIT_PROBE_PATH;
  options.args = {"--stdio", "--remote=19200"};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.stdio = harness::Stdio::kLinePipes;
  return options;
}

inline harness::Options WithClock(harness::Options options, const std::string& start,
                                  double rate) {
  options.clock = harness::FakeClock{start, rate};
  return options;
}

#define SKIP_WITHOUT_FAKETIME()                                       \
  do {                                                                \
    if (!harness::FakeTimeAvailable())                                \
      GTEST_SKIP() << "libfaketime is not installed on this machine"; \
  } while (0)

// The colour sequences the caller gets.
// The mark before each line the door says on standard error.
inline const std::string kLogSquare = "\xE2\x96\xA0 ";
inline const std::string kGrey = "\x1b[0;37;40m";
inline const std::string kYellow = "\x1b[0;1;33;40m";
inline const std::string kWhite = "\x1b[0;1;37;40m";

// What the caller gets from one of the door's exit messages: the cursor to
// row 23, yellow, an empty line, the message; the colour the exit procedure
// resets follows it.
inline std::string ExitMessageBytes(const std::string& message) {
  return "\x1b[23;1H" + kYellow + kGrey + "\r\n" + kYellow + message + kGrey + "\r\n" +
         kYellow;
}

// An 80-column row of spaces with texts put at their columns.
inline std::string RowWith(std::vector<std::pair<int, std::string>> texts) {
  std::string row(harness::kColumns, ' ');
  for (const auto& [column, text] : texts)
    row.replace(static_cast<size_t>(column - 1), text.size(), text);
  return row.substr(0, harness::kColumns);
}

// The rows of the 77-column exit box: the borders, and 75 characters
// between them with a value at column 19.
inline std::string BoxBorder(char left, char right) {
  return RowWith({{1, left + std::string(75, '\xCD') + right}});
}
inline std::string BoxRow(const std::string& text, const std::string& value = "") {
  std::string inner = text + std::string(75 - text.size(), ' ');
  std::string row = RowWith({{1, "\xBA" + inner + "\xBA"}});
  if (!value.empty()) row.replace(18, value.size(), value);
  return row;
}

// The program has drawn its status line on the terminal: it has come to
// its first wait for a key.
inline bool WaitUntilWaiting(harness::Process& door) {
  return door.WaitForRowContains(25, "Time Left :");
}

// A screen for a failure message.
inline std::string Shown(harness::Process& door) {
  std::string shown(1, '\n');
  shown += door.GetScreen().Dump();
  return shown;
}

}  // namespace e2e
