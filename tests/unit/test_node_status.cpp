// The node status text: what the door writes pokerutil reads back, and a
// text that is not whole is never taken for a status.
#include <gtest/gtest.h>

#include <string>

#include "records/node_status.h"

namespace {

const NodeStatus kStatus{7, 4242, "Ann Caller", "2026-01-07 12:00:03", -25, 3};

TEST(NodeStatus, ReadsBackWhatIsWritten) {
  NodeStatus read;
  ASSERT_TRUE(ParseNodeStatus(NodeStatusText(kStatus), read));
  EXPECT_EQ(read.node, 7);
  EXPECT_EQ(read.pid, 4242);
  EXPECT_EQ(read.caller, "Ann Caller");
  EXPECT_EQ(read.since, "2026-01-07 12:00:03");
  EXPECT_EQ(read.cash, -25);
  EXPECT_EQ(read.hands, 3);
  // A name with a line end stays on its line.
  NodeStatus odd = kStatus;
  odd.caller = "Two\r\nLines";
  ASSERT_TRUE(ParseNodeStatus(NodeStatusText(odd), read));
  EXPECT_EQ(read.caller, "Two  Lines");
}

TEST(NodeStatus, ANotWholeTextIsNoStatus) {
  const std::string whole = NodeStatusText(kStatus);
  auto without = [&](const std::string& line) {
    std::string text = whole;
    text.erase(text.find(line), line.size());
    return text;
  };
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = whole;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string cases[] = {
      "",
      whole.substr(0, whole.size() - 1),  // cut before the last line end
      whole.substr(0, whole.size() / 2),
      without("end\n"),
      without("cash=-25\n"),
      replaced("cash=-25", "cash=12x"),
      replaced("node=7", "node=0"),
      replaced("node=7", "node=256"),
      replaced("Talvo Poker node status", "Talvo Poker"),
      whole + "node=3\n",
      replaced("hands=3\n", "hands=3\nhands=4\n"),
  };
  for (const std::string& text : cases) {
    NodeStatus read;
    EXPECT_FALSE(ParseNodeStatus(text, read)) << text;
  }
}

TEST(NodeStatus, FileNamesOfNodes) {
  EXPECT_EQ(NodeStatusFileName(12), "node12.status");
  EXPECT_EQ(NodeScreenSocketName(12), "node12.screen");
  const std::pair<const char*, int> names[] = {
      {"node1.status", 1}, {"node255.status", 255}, {"node0.status", 0}, {"node256.status", 0},
      {"node01.status", 0}, {"node.status", 0},    {"node1.status.123.new", 0},
      {"Node1.status", 0}, {"nodex.status", 0}};
  for (const auto& [name, node] : names) EXPECT_EQ(NodeOfStatusFileName(name), node) << name;
}

}  // namespace
