#include "setup/who.h"

#include <algorithm>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/process.h"
#include "platform/status_file.h"
#include "records/money.h"
#include "records/node_status.h"

namespace {

// One status file of the directory, as read.
struct NodeEntry {
  int node = 0;
  platform::StatusState state = platform::StatusState::kGone;
  NodeStatus status;
  bool whole = false;
  std::string reason;
};

std::vector<NodeEntry> ReadNodes() {
  std::vector<NodeEntry> nodes;
  for (const std::string& name : platform::DirectoryNames(".")) {
    const int node = NodeOfStatusFileName(name);
    if (node == 0) continue;
    NodeEntry entry;
    entry.node = node;
    std::string contents;
    entry.state = platform::ReadStatusFile(name, contents);
    if (entry.state == platform::StatusState::kGone) continue;
    if (entry.state == platform::StatusState::kUnreadable)
      entry.reason = contents;
    else
      entry.whole = ParseNodeStatus(contents, entry.status) && entry.status.node == node;
    nodes.push_back(entry);
  }
  std::sort(nodes.begin(), nodes.end(),
            [](const NodeEntry& a, const NodeEntry& b) { return a.node < b.node; });
  return nodes;
}

// The columns UTF-8 text takes: one a character.
size_t Columns(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string Left(const std::string& text, size_t width) {
  const size_t used = Columns(text);
  return used >= width ? text : text + std::string(width - used, ' ');
}

std::string Right(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

void ShowWhoIsPlaying() {
  const std::vector<NodeEntry> nodes = ReadNodes();
  std::vector<const NodeEntry*> playing;
  std::string notes;
  for (const NodeEntry& entry : nodes) {
    const std::string file = NodeStatusFileName(entry.node);
    if (entry.state == platform::StatusState::kUnreadable)
      notes += "Node " + std::to_string(entry.node) + ": " + entry.reason + "\n";
    else if (entry.state == platform::StatusState::kStale)
      notes += "Node " + std::to_string(entry.node) + ": not in play; its door ended without " +
               "removing " + file +
               (entry.whole ? " (process " + std::to_string(entry.status.pid) + ", killed?)"
                            : "") +
               ".\n";
    else if (!entry.whole)
      notes += "Node " + std::to_string(entry.node) + ": in play, but " + file +
               " is not a whole status file.\n";
    else
      playing.push_back(&entry);
  }
  std::string text;
  if (playing.empty()) {
    text = "Nobody is playing: no node is in play in this directory.\n";
  } else {
    size_t callerWidth = 6;
    for (const NodeEntry* entry : playing)
      callerWidth = std::max(callerWidth, Columns(entry->status.caller));
    text = "Node  " + Left("Caller", callerWidth) + "  " + Left("Since", 19) + "  Cash\n";
    for (const NodeEntry* entry : playing)
      text += Right(std::to_string(entry->node), 4) + "  " +
              Left(entry->status.caller, callerWidth) + "  " + Left(entry->status.since, 19) +
              "  " + ShownMoney(entry->status.cash) + "\n";
  }
  platform::WriteStandardOutput(text + notes);
  platform::Halt(0);
}
