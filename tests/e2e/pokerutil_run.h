// pokerutil under the harness, and the files it writes as the tests read
// them.
#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace e2e {

// pokerutil started in dir, on a terminal or on pipes.
inline harness::Options Pokerutil(const harness::TempDir& dir, harness::Stdio stdio) {
  harness::Options options;
  options.program = POKERUTIL_PATH;
  options.workdir = dir.Path();
  options.stdio = stdio;
  return options;
}

// A file's bytes, or none when it is not there.
inline std::optional<std::string> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A file's expected bytes: its lines, each ended by CR LF.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

}  // namespace e2e
