// Whole calls and what they leave in the data files: the day's top hand
// against today's file as it is, and the Monday reset with a file it may
// not change.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/e2e/probe.h"
#include "tests/e2e/whole_call.h"

namespace {

using namespace e2e;

// The cash the game panel shows, right-aligned to column 68 of row 17.
std::optional<int64_t> CashShown(const Screen& s) {
  std::string digits;
  bool negative = false;
  for (char c : s.Text(35, 17, 34)) {
    if (c >= '0' && c <= '9') digits += c;
    if (c == '-') negative = true;
  }
  if (digits.empty()) return std::nullopt;
  return negative ? -std::stoll(digits) : std::stoll(digits);
}

// Waits for the wager prompt, starting another round at a round box.
testing::AssertionResult NextWagerPrompt(Call& call) {
  for (;;) {
    const testing::AssertionResult shown = call.WaitFor(
        "the wager prompt or the round box",
        [](const Screen& s) { return WagerPromptShown(s) || RoundBoxShown(s); });
    if (!shown) return shown;
    if (WagerPromptShown(call.Shown())) return testing::AssertionSuccess();
    call.Keys("Y");
    // The box goes before the next prompt comes.
    if (!call.WaitFor("the table again", [](const Screen& s) { return !RoundBoxShown(s); }))
      return testing::AssertionFailure() << "the round box stayed";
  }
}

// Turns with the wager, drawing five new cards, until one pays; the call is
// left at the next wager prompt. The payoff, 0 when none paid.
int64_t PlayUntilAHandPays(Call& call, int64_t wager) {
  if (!NextWagerPrompt(call)) return 0;
  std::optional<int64_t> before = CashShown(call.Shown());
  for (int turn = 0; turn < 150 && before; ++turn) {
    call.Keys(std::to_string(wager) + "\r");
    if (!call.WaitFor("the deal", DealShown)) return 0;
    call.Keys("D");
    if (!call.WaitFor("the result", ResultShown)) return 0;
    call.Keys("\r");
    if (!NextWagerPrompt(call)) return 0;
    const std::optional<int64_t> after = CashShown(call.Shown());
    if (!after) return 0;
    if (*after - *before + wager > 0) return *after - *before + wager;
    before = after;
  }
  return 0;
}

std::string TopHandFile(const std::string& name, int64_t payoff) {
  return name + "\r\n" + ScoreText(payoff) + "\r\n1\r\n2\r\n3\r\n4\r\n5\r\n";
}

// Wednesday's file held a hand of the morning; an afternoon call's paid
// hand (wagers of $5 pay $2,500 at most) replaces it only when it pays
// more, whatever yesterday's top hand was.
TEST(StoreCalls, TheDaysTopHandIsTheBetterOfTodaysFileAndTheHand) {
  SKIP_WITHOUT_FAKETIME();
  struct Case {
    const char* name;
    int64_t morning;
    bool replaced;
  } cases[] = {{"a bigger hand in the morning", 5000, false},
               {"a smaller hand in the morning", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install install;
    install.Write("Sysop.cfg", "30000\r\n3\r\n" + install.AnsiBulletin() + "\r\n" +
                                   install.MonoBulletin() + "\r\n9\r\n2\r\n");
    install.Write("2.dat", "");  // nobody played yesterday
    install.Write("3.dat", TopHandFile("Morning Star", c.morning));
    install.Caller("Afternoon Caller");
    Call call(install, "2026-01-07 15:00:00");
    STEP(call, "the welcome screen", WelcomeShown, "\r");
    STEP(call, "yesterday's top hand", YesterdayShown, "\r");
    const int64_t payoff = PlayUntilAHandPays(call, 5);
    ASSERT_GT(payoff, 0) << "no hand paid in 150 turns";
    ASSERT_LT(payoff, 5000);
    const std::string day = install.Read("3.dat");
    if (c.replaced) {
      EXPECT_EQ(day.rfind("Afternoon Caller\r\n" + ScoreText(payoff) + "\r\n", 0), 0u) << day;
    } else {
      EXPECT_EQ(day, TopHandFile("Morning Star", c.morning));
    }
    call.Keys("Q");
    STEP(call, "the round box", RoundBoxShown, "N");
    ASSERT_TRUE(call.WaitFor("the high score", HighScoreShown));
    call.Keys("N");
    ASSERT_TRUE(call.WaitFor("the goodbye", GoodbyeShown));
    EXPECT_EQ(call.Exit(), 0) << call.Errors();
    if (!c.replaced) {
      EXPECT_EQ(install.Read("3.dat"), TopHandFile("Morning Star", c.morning));
    }
  }
}

// A file of the Monday reset that the door may not change (read-only): the
// first Monday call names it and changes nothing of the reset (the players,
// reset.dat, the top ten and the bulletins as they were), and plays on;
// once the file may be changed, the next call does the whole reset.
TEST(StoreCalls, AReadOnlyFileInTheMondayResetHoldsTheWholeReset) {
  SKIP_WITHOUT_FAKETIME();
  // Without a reset.dat at all, the refused reset is still due at the next
  // call: no marker is left behind to say it was done.
  struct Case {
    const char* readOnly;
    bool marker;
  };
  for (const Case& c : {Case{"TopTen.dat", true}, Case{"poker.asc", true},
                        Case{"TopTen.dat", false}}) {
    const char* readOnly = c.readOnly;
    SCOPED_TRACE(std::string(readOnly) + (c.marker ? "" : ", no reset.dat"));
    Install install;
    if (c.marker) install.Write("reset.dat", "01/05/26");
    const std::string lastWeek = RecordBytes({"Last Week", "01/09/26", 5000, 2, 1});
    install.Write("poker.dat", kSentinel + lastWeek);
    std::string topTen = "Last Week\r\n" + ScoreText(5000) + "\r\n";
    for (int k = 1; k < 10; ++k) topTen += " \r\n" + ScoreText(0) + "\r\n";
    install.Write("TopTen.dat", topTen);
    install.Write("poker.ans", "last week's ANSI bulletin\r\n");
    install.Write("poker.asc", "last week's plain bulletin\r\n");
    ASSERT_EQ(chmod(install.dir.File(readOnly).c_str(), 0444), 0);

    Call monday(install, "2026-01-12 09:00:00");
    PlayShortCall(monday, {});
    EXPECT_NE(monday.Errors().find(readOnly), std::string::npos) << monday.Errors();
    if (c.marker) {
      EXPECT_EQ(install.Read("reset.dat"), "01/05/26");
    } else {
      EXPECT_EQ(install.Read("reset.dat"), "01-05-26");
    }
    const std::string players = install.Read("poker.dat");
    ASSERT_GE(players.size(), 3 * 43u);
    EXPECT_EQ(harness::Printable(players.substr(43, 43)), harness::Printable(lastWeek));
    // The top ten is last week's still, with this call's entry.
    EXPECT_EQ(install.Read("TopTen.dat").rfind("Last Week\r\n" + ScoreText(5000) + "\r\n", 0), 0u);

    ASSERT_EQ(chmod(install.dir.File(readOnly).c_str(), 0644), 0);
    Call next(install, "2026-01-12 10:00:00");
    PlayShortCall(next, {});
    EXPECT_EQ(next.Errors(), "");
    EXPECT_EQ(install.Read("reset.dat"), "01/12/26");
    EXPECT_EQ(harness::Printable(install.Read("poker.dat").substr(43, 43)),
              harness::Printable(RecordBytes({"Last Week", "01/12/26", 1000, 2, 0})));
    EXPECT_EQ(install.Read("TopTen.dat").find("Last Week"), std::string::npos);
  }
}

}  // namespace
