// The door log's lines of a whole call: the start with the line and the
// character set, the call's result as its end saves it, and the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/probe.h"
#include "tests/e2e/whole_call.h"

namespace {

using namespace e2e;

// The log's events: each line without its date, time and node.
std::vector<std::string> Events(const std::string& text) {
  std::vector<std::string> events;
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    const size_t who = line.find(kPlayer + ": ");
    events.push_back(who == std::string::npos ? line : line.substr(who + kPlayer.size() + 2));
  }
  return events;
}

TEST(DoorLog, ACallsStartResultAndEnd) {
  SKIP_WITHOUT_FAKETIME();
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, bool (*)(const Screen&)>> waits;
    std::vector<const char*> answers;
    bool hangUp;
    std::string result;
    std::string end;
  };
  const Case cases[] = {
      {"quit at the first wager",
       {{"the welcome screen", WelcomeShown},
        {"yesterday's top hand", YesterdayShown},
        {"the wager prompt", WagerPromptShown},
        {"the round box", RoundBoxShown},
        {"the high score", HighScoreShown},
        {"the goodbye", GoodbyeShown}},
       {"\r", "\r", "Q", "N", "N"},
       false,
       "result: cash $1,000 -> $1,000, 0 hands, 1 play left",
       "end, normal"},
      {"a hang-up with a wager on the table",
       {{"the welcome screen", WelcomeShown},
        {"yesterday's top hand", YesterdayShown},
        {"the wager prompt", WagerPromptShown},
        {"the deal", DealShown}},
       {"\r", "\r", "100\r"},
       true,
       "result: cash $1,000 -> $900, 0 hands, 1 play left, a wager of $100 lost",
       "end, carrier loss"},
      {"a hang-up after a hand",
       {{"the welcome screen", WelcomeShown},
        {"yesterday's top hand", YesterdayShown},
        {"the wager prompt", WagerPromptShown},
        {"the deal", DealShown},
        {"the result", ResultShown},
        {"the next wager prompt", WagerPromptShown}},
       {"\r", "\r", "0\r", "D", "\r"},
       true,
       "result: cash $1,000 -> $1,000, 1 hand, 1 play left",
       "end, carrier loss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install install;
    CallStart start;
    start.options = {"--log=" + install.dir.File("door.log")};
    Call call(install, "2026-01-07 12:00:00", start);
    for (size_t k = 0; k < c.waits.size(); ++k) {
      ASSERT_TRUE(call.WaitFor(c.waits[k].first, c.waits[k].second));
      if (k < c.answers.size()) call.Keys(c.answers[k]);
    }
    if (c.hangUp) call.HangUp();
    EXPECT_EQ(call.Exit(), 0);
    const std::vector<std::string> expected = {"start, DOOR.SYS read, line stdio, charset cp437",
                                               c.result, c.end};
    EXPECT_EQ(Events(install.Read("door.log")), expected) << install.Read("door.log");
  }
}

}  // namespace
