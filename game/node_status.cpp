#include "game/node_status.h"

#include <cstdio>

#include "door/caller_info.h"
#include "door/door_config.h"
#include "door/screen_watch.h"
#include "game/game_state.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/diagnostics.h"
#include "platform/process.h"
#include "platform/status_file.h"
#include "records/node_status.h"

namespace {

struct NodeStatusRecord {
  platform::StatusFile file;
  NodeStatus status;
  bool warned = false;
};

NodeStatusRecord& Node() {
  static NodeStatusRecord node;
  return node;
}

std::string Now() {
  const platform::DateTime now = platform::GetDateTime();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  return text;
}

void Publish() {
  NodeStatusRecord& node = Node();
  node.status.cash = GameState.Cash;
  const std::string failure =
      node.file.Publish(NodeStatusFileName(node.status.node), NodeStatusText(node.status));
  // Once a call: the game goes on without its status.
  if (!failure.empty() && !node.warned) {
    node.warned = true;
    platform::WarnLine("the node's status for pokerutil --who is not kept: " + failure);
  }
}

}  // namespace

void NodeStatusStart() {
  NodeStatusRecord& node = Node();
  node.status.node = DoorConfig.Node != 0 ? DoorConfig.Node : CallerInfo.NodeNumber;
  node.status.pid = platform::ProcessId();
  node.status.caller = platform::Utf8FromCp437(CallerInfo.UserName);
  node.status.since = Now();
  node.status.hands = 0;
  // A node number the drop file gives out of range names no file.
  if (node.status.node < 1 || node.status.node > 255) return;
  Publish();
  DoorWatchStart(NodeScreenSocketName(node.status.node));
}

void NodeStatusEnd(int) {
  NodeStatusRecord& node = Node();
  if (node.status.node < 1 || node.status.node > 255) return;
  DoorWatchStop();
  node.file.Remove();
}

void NodeStatusUpdate() {
  NodeStatusRecord& node = Node();
  if (node.status.node < 1 || node.status.node > 255) return;
  ++node.status.hands;
  Publish();
}
