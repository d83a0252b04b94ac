// What the data-file fuzzers share: a check that stops the run with its
// reason, and the comparison of amounts that went through a score file's
// scientific text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The score files keep 15 significant digits: an amount below 10^15 comes
// back exactly, a larger one within a part in 10^14.
inline bool SameAmount(int64_t written, int64_t read) {
  if (written == read) return true;
  const double a = static_cast<double>(written);
  const double b = static_cast<double>(read);
  const double larger = a < 0 ? -a : a;
  if (larger < 1e15) return false;
  const double difference = a > b ? a - b : b - a;
  return difference <= larger * 1e-14;
}

// A line as TextReader gives it back: no line end and no Ctrl-Z in it, at
// most 255 characters.
inline bool IsReadLine(const std::string& line, size_t maxLength = 255) {
  return line.size() <= maxLength && line.find_first_of("\r\n\x1A") == std::string::npos;
}

}  // namespace fuzz
