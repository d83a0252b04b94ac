#include "records/node_status.h"

#include <charconv>
#include <iterator>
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

// The fields, in the order the door writes them.
struct StatusField {
  std::string_view key;
  std::string (*write)(const NodeStatus& status);
  bool (*read)(std::string_view value, NodeStatus& status);
};

const StatusField kFields[] = {
    {"node", [](const NodeStatus& s) { return std::to_string(s.node); },
     [](std::string_view v, NodeStatus& s) {
       return ReadNumber(v, s.node) && s.node >= 1 && s.node <= kHighestNode;
     }},
    {"pid", [](const NodeStatus& s) { return std::to_string(s.pid); },
     [](std::string_view v, NodeStatus& s) { return ReadNumber(v, s.pid); }},
    {"caller", [](const NodeStatus& s) { return s.caller; },
     [](std::string_view v, NodeStatus& s) {
       s.caller = v;
       return true;
     }},
    {"since", [](const NodeStatus& s) { return s.since; },
     [](std::string_view v, NodeStatus& s) {
       s.since = v;
       return true;
     }},
    {"cash", [](const NodeStatus& s) { return std::to_string(s.cash); },
     [](std::string_view v, NodeStatus& s) { return ReadNumber(v, s.cash); }},
    {"hands", [](const NodeStatus& s) { return std::to_string(s.hands); },
     [](std::string_view v, NodeStatus& s) { return ReadNumber(v, s.hands); }},
};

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

std::string NodeStatusText(const NodeStatus& status) {
  std::string text = std::string(kHeading) + "\n";
  for (const StatusField& field : kFields)
    text += std::string(field.key) + "=" + OneLine(field.write(status)) + "\n";
  return text + std::string(kEnd) + "\n";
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
  // Each field once, all of them, then the end line and nothing after it;
  // a key this version does not know (a later one's) is passed over.
  bool seen[std::size(kFields)] = {};
  for (;;) {
    if (!nextLine(line)) return false;
    if (line == kEnd) break;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, equals);
    for (size_t i = 0; i < std::size(kFields); ++i) {
      if (kFields[i].key != key) continue;
      if (seen[i] || !kFields[i].read(line.substr(equals + 1), read)) return false;
      seen[i] = true;
    }
  }
  for (bool field : seen)
    if (!field) return false;
  if (!rest.empty()) return false;
  status = read;
  return true;
}
