// The deal cannot be foretold: two doors that shuffle at the very same
// instant of the clock deal different hands.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/caller_screen.h"
#include "tests/e2e/probe.h"
#include "tests/e2e/whole_call.h"

namespace {

// A node's call with the time of day frozen at the given instant.
harness::Options FrozenCall(const e2e::Install& install, const std::string& config,
                            const std::string& when) {
  harness::Options options;
  options.program = POKERDOOR_PATH;
  options.args = {config, "--stdio"};
  options.stdio = harness::Stdio::kLinePipes;
  options.workdir = install.dir.Path();
  options.clock = harness::FakeClock{when, 1, true};
  return options;
}

struct Node {
  explicit Node(harness::Options options) : door(std::move(options)) {}
  testing::AssertionResult WaitFor(const std::string& what,
                                   const std::function<bool(const harness::Screen&)>& shown) {
    return e2e::WaitForCallerScreen(
        screen, [this] { return door.LineOutput(); }, [this] { return door.Running(); }, what,
        shown);
  }
  harness::Process door;
  e2e::CallerScreen screen;
};

// The five cards' faces, rows 4 to 10 of the table.
std::string CardRows(const harness::Screen& s) {
  std::string rows;
  for (int y = 4; y <= 10; ++y) rows += s.Row(y) + "\n";
  return rows;
}

TEST(Deal, TwoShufflesAtTheSameInstantDealDifferentHands) {
  SKIP_WITHOUT_FAKETIME();
  e2e::Install install;
  const std::string when = "2026-01-07 12:00:00";
  std::vector<std::unique_ptr<Node>> nodes;
  for (int n = 1; n <= 2; ++n)
    nodes.push_back(std::make_unique<Node>(
        FrozenCall(install, install.Node(n, "Caller " + std::to_string(n)), when)));
  // Both doors go as far as the wager prompt, then both are dealt.
  for (auto& node : nodes) {
    ASSERT_TRUE(node->WaitFor("the welcome screen", e2e::WelcomeShown));
    node->door.SendLine("\r");
    ASSERT_TRUE(node->WaitFor("yesterday's top hand", e2e::YesterdayShown));
    node->door.SendLine("\r");
    ASSERT_TRUE(node->WaitFor("the wager prompt", e2e::WagerPromptShown));
  }
  std::vector<std::string> hands;
  for (auto& node : nodes) {
    node->door.SendLine("100\r");
    ASSERT_TRUE(node->WaitFor("the deal", e2e::DealShown));
    hands.push_back(CardRows(node->screen.Get()));
    node->door.CloseLineInput();
  }
  EXPECT_NE(hands[0], hands[1]) << "both doors dealt\n" << hands[0];
  for (auto& node : nodes) EXPECT_EQ(node->door.WaitExit(), 0);
}

}  // namespace
