// What a running door says about its node, for the sysop's list of who is
// playing: the file's name and its text, written by the door and read by
// pokerutil. One line a field, "key=value", between a heading line and
// "end", so that a file cut short is never taken for a whole one.
#pragma once

#include <cstdint>
#include <string>

#include "records/money.h"

struct NodeStatus {
  int node = 0;
  int64_t pid = 0;
  // The caller's name as UTF-8 text (one line).
  std::string caller;
  // When the caller signed on: YYYY-MM-DD HH:MM:SS, local time.
  std::string since;
  Money cash = 0;
  int hands = 0;
};

// The status file of a node in the door directory: node3.status.
std::string NodeStatusFileName(int node);
// The node a status file's name belongs to, or 0 when it is no such name.
int NodeOfStatusFileName(const std::string& name);
// The socket that shows a node's screen to watchers: node3.screen.
std::string NodeScreenSocketName(int node);

std::string NodeStatusText(const NodeStatus& status);
// False when the text is not a whole status (cut short, a field missing or
// not a number).
bool ParseNodeStatus(const std::string& text, NodeStatus& status);
