#include "records/node_status.h"

#include <charconv>
#include <string_view>

namespace {

constexpr std::string_view kHeading = "Talvo Poker node status";
constexpr std::string_view kEnd = "end";
constexpr std::string_view kStatusPrefix = "node";
constexpr std::string_view kStatusSuffix = ".status";
constexpr int kHighestNode = 255;

template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// One line: the field's text without its line end.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace

std::string NodeStatusFileName(int node) {
  return std::string(kStatusPrefix) + std::to_string(node) + std::string(kStatusSuffix);
}

int NodeOfStatusFileName(const std::string& name) {
  const std::string_view text(name);
  if (text.size() <= kStatusPrefix.size() + kStatusSuffix.size() ||
      !text.starts_with(kStatusPrefix) || !text.ends_with(kStatusSuffix))
    return 0;
  const std::string_view digits =
      text.substr(kStatusPrefix.size(), text.size() - kStatusPrefix.size() - kStatusSuffix.size());
  int node = 0;
  if (digits.front() == '0' || !ReadNumber(digits, node) || node < 1 || node > kHighestNode)
    return 0;
  return node;
}

std::string NodeScreenSocketName(int node) { return "node" + std::to_string(node) + ".screen"; }

std::string NodeStatusText(const NodeStatus& s) {
  return std::string(kHeading) + "\n" + "node=" + std::to_string(s.node) + "\n" +
         "pid=" + std::to_string(s.pid) + "\n" + "caller=" + OneLine(s.caller) + "\n" +
         "since=" + OneLine(s.since) + "\n" + "cash=" + std::to_string(s.cash) + "\n" +
         "hands=" + std::to_string(s.hands) + "\n" + std::string(kEnd) + "\n";
}

bool ParseNodeStatus(const std::string& text, NodeStatus& status) {
  std::string_view rest(text);
  auto nextLine = [&rest](std::string_view& line) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) return false;
    line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return true;
  };
  std::string_view line;
  if (!nextLine(line) || line != kHeading) return false;
  NodeStatus read;
  // Each field once, all of them, then the end line and nothing after it.
  unsigned seen = 0;
  constexpr unsigned kAllFields = 0x3F;
  for (;;) {
    if (!nextLine(line)) return false;
    if (line == kEnd) break;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
    unsigned field = 0;
    bool valid = true;
    if (key == "node") {
      field = 1;
      valid = ReadNumber(value, read.node) && read.node >= 1 && read.node <= kHighestNode;
    } else if (key == "pid") {
      field = 2;
      valid = ReadNumber(value, read.pid);
    } else if (key == "caller") {
      field = 4;
      read.caller = value;
    } else if (key == "since") {
      field = 8;
      read.since = value;
    } else if (key == "cash") {
      field = 16;
      valid = ReadNumber(value, read.cash);
    } else if (key == "hands") {
      field = 32;
      valid = ReadNumber(value, read.hands);
    } else {
      continue;  // a field a later version adds
    }
    if (!valid || (seen & field) != 0) return false;
    seen |= field;
  }
  if (seen != kAllFields || !rest.empty()) return false;
  status = read;
  return true;
}
