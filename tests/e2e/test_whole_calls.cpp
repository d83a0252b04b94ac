// Whole calls through the real door: a caller signs on, plays and leaves on a
// chosen date, and the screens the caller gets and the data files the calls
// leave behind are checked; the week's calendar across calls; the caller's
// screen against the sysop's; and damaged data files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e/caller_line.h"
#include "tests/e2e/caller_screen.h"
#include "tests/e2e/probe.h"
#include "tests/e2e/whole_call.h"

using harness::Cell;
using harness::Screen;
using harness::TempDir;

namespace {

namespace fs = std::filesystem;

using namespace e2e;

// 2026: the 5th, 12th and 19th of January are Mondays.
const std::string kWednesday = "2026-01-07 12:00:00";

// ---------------------------------------------------------------------------
// The data files' contents.

std::string Fit(const std::string& text, size_t width) {
  return text.size() >= width ? text.substr(0, width)
                              : text + std::string(width - text.size(), ' ');
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  if (at < text.size()) lines.push_back(text.substr(at) + "<no line end>");
  return lines;
}

std::string TopTenFile(const std::vector<std::pair<std::string, int64_t>>& entries) {
  std::string text;
  for (const auto& [name, amount] : entries) text += name + "\r\n" + ScoreText(amount) + "\r\n";
  return text;
}

std::string PlayerFile(const std::vector<Record>& records) {
  std::string bytes;
  for (const Record& r : records) bytes += RecordBytes(r);
  return bytes;
}

std::vector<std::pair<std::string, int64_t>> WithBlanks(
    std::vector<std::pair<std::string, int64_t>> entries) {
  while (entries.size() < 10) entries.emplace_back(" ", 0);
  return entries;
}

#define EXPECT_PLAYER_FILE(install, ...)                     \
  EXPECT_EQ(harness::Printable((install).Read("poker.dat")), \
            harness::Printable(PlayerFile(std::vector<Record>{__VA_ARGS__})))

// ---------------------------------------------------------------------------
// Cards and hands as the caller sees them.

struct Card {
  char rank;  // 2..9, T, J, Q, K, A
  char suit;  // H, D, S, C
  int number() const {
    return static_cast<int>(std::string("HDSC").find(suit)) * 13 +
           static_cast<int>(std::string("23456789TJQKA").find(rank)) + 1;
  }
};

// The card whose face has its top-left corner at (x, y): the label at x + 1
// ("10" for tens), the suit symbol after it, the whole face red or black on
// light grey. Empty when no whole card face is there.
std::optional<Card> CardAt(const Screen& s, int x, int y) {
  const bool ten = s.At(x + 1, y).ch == '1' && s.At(x + 2, y).ch == '0';
  const int suitColumn = x + (ten ? 3 : 2);
  const char rank = ten ? 'T' : static_cast<char>(s.At(x + 1, y).ch);
  const uint8_t symbol = s.At(suitColumn, y).ch;
  if (std::string("23456789TJQKA").find(rank) == std::string::npos || symbol < 3 || symbol > 6)
    return std::nullopt;
  const char suit = "HDCS"[symbol - 3];
  const int colour = suit == 'H' || suit == 'D' ? 4 : 0;
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 11; ++c) {
      const Cell& cell = s.At(x + c, y + r);
      if (e2e::BrightForeground(cell) != colour || cell.bg != 7) return std::nullopt;
    }
  // The bottom row repeats the label and symbol, right-aligned.
  const std::string mark = (ten ? std::string("10") : std::string(1, rank));
  if (!s.HasText(x + 11 - 1 - static_cast<int>(mark.size()) - 1, y + 6, mark) ||
      s.At(x + 9, y + 6).ch != symbol)
    return std::nullopt;
  return Card{rank, suit};
}

constexpr int kTableColumns[5] = {8, 22, 36, 50, 64};

testing::AssertionResult ReadHand(const Screen& s, const int (&columns)[5],
                                  std::array<Card, 5>& hand) {
  for (size_t p = 0; p < 5; ++p) {
    const std::optional<Card> card = CardAt(s, columns[p], 4);
    if (!card)
      return testing::AssertionFailure() << "no card at column " << columns[p] << "\n" << s.Dump();
    hand[p] = *card;
  }
  return testing::AssertionSuccess();
}

struct HandClass {
  std::string name;  // 22 characters, as the screen shows it in the box
  int multiplier;
};

// The pay table, worked out from the cards. A single pair pays only above
// lowPairNumber: twos to nines by their value, tens to aces count as 20.
HandClass Classify(const std::array<Card, 5>& hand, int lowPairNumber) {
  const std::string ranks = "23456789TJQKA";
  std::map<int, int> count;  // rank value 2..14
  for (const Card& c : hand) ++count[static_cast<int>(ranks.find(c.rank)) + 2];
  std::vector<int> groups;
  for (const auto& [rank, n] : count) groups.push_back(n);
  std::sort(groups.rbegin(), groups.rend());
  const bool flush =
      std::all_of(hand.begin(), hand.end(), [&](const Card& c) { return c.suit == hand[0].suit; });
  const int low = count.begin()->first, high = count.rbegin()->first;
  const bool distinct = count.size() == 5;
  const bool royal = distinct && low == 10;
  const bool wheel = distinct && high == 14 && std::next(count.rbegin())->first == 5;
  const bool straight = distinct && !royal && (high - low == 4 || wheel);
  if (royal && flush) return {"      Royal Flush     ", 500};
  if (straight && flush) return {"    Straight Flush    ", 300};
  if (groups[0] == 4) return {"   Four of a Kind     ", 200};
  if (royal) return {"    Royal Straight    ", 150};
  if (groups[0] == 3 && groups[1] == 2) return {"      Full House      ", 100};
  if (flush) return {"         Flush        ", 50};
  if (straight) return {"       Straight       ", 35};
  if (groups[0] == 3) return {"   Three of a Kind    ", 15};
  if (groups[0] == 2 && groups[1] == 2) return {"       Two Pair       ", 5};
  if (groups[0] == 2) {
    int pairRank = 0;
    for (const auto& [rank, n] : count)
      if (n == 2) pairRank = rank;
    const int pairValue = pairRank <= 9 ? pairRank : 20;
    if (pairValue <= lowPairNumber) return {"       Low Pair       ", 0};
    return {"       One Pair       ", 1};
  }
  return {"        Nothing       ", 0};
}

std::string Trimmed(const std::string& name) {
  const size_t first = name.find_first_not_of(' ');
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// The payoff as the result line shows it: a blank after $ below 1,000.
std::string PayoffShown(int64_t payoff) {
  return payoff < 1000 ? "$ " + std::to_string(payoff) : Dollars(payoff);
}

std::string HandText(const std::array<Card, 5>& hand) {
  std::string text;
  for (const Card& c : hand) text += std::string(1, c.rank) + c.suit + " ";
  return text;
}

// ---------------------------------------------------------------------------
// A first call ever.

TEST(WholeCall, FirstCallEverPlaysOneTurnAndLeavesEveryFileInPlace) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  Call call(install, kWednesday);

  ASSERT_TRUE(call.WaitFor("the welcome screen", WelcomeShown));
  {
    const Screen s = call.Shown();
    EXPECT_TRUE(s.HasText(36, 11, kBbs)) << s.Dump();
    EXPECT_EQ(s.At(36, 11).fg, 14);
    EXPECT_TRUE(s.HasText(34, 14, "Version 2.01")) << s.Dump();
    EXPECT_EQ(s.At(34, 14).fg, 8);
    // The rule text's colour sequences count in its centring: the line is 80
    // characters long and starts at the first column.
    EXPECT_EQ(s.Row(16), e2e::RowWith({{15, "The Sysop has set Payoff to Ten and Better"}}))
        << s.Dump();
    EXPECT_EQ(s.At(15, 16).fg, 14);
    EXPECT_EQ(e2e::BrightForeground(s.At(43, 16)), 12);
    EXPECT_TRUE(s.HasText(22, 17, "Makeup Days Enabled. Maximum set to 2")) << s.Dump();
    EXPECT_EQ(s.At(22, 17).fg, 11);
    EXPECT_EQ(s.At(58, 17).fg, 14);
  }
  call.Keys("\r");

  ASSERT_TRUE(call.WaitFor("yesterday's top hand", YesterdayShown));
  {
    const Screen s = call.Shown();
    // Nobody played yesterday: blank card areas, no name, nothing paid.
    EXPECT_EQ(s.Row(13), e2e::RowWith({{36, "was by "}})) << s.Dump();
    EXPECT_EQ(s.Row(14), e2e::RowWith({{30, "With a Payoff of $0"}})) << s.Dump();
    for (int x : {7, 21, 35, 49, 63})
      for (int y = 4; y <= 10; ++y)
        for (int c = 0; c < 11; ++c)
          ASSERT_TRUE(s.At(x + c, y).ch == ' ' && s.At(x + c, y).bg == 1)
              << "card area at " << x << "\n"
              << s.Dump();
  }
  call.Keys("\r");

  STEP(call, "the wager prompt", WagerPromptShown, "100\r");
  ASSERT_TRUE(call.WaitFor("the deal", DealShown));
  std::array<Card, 5> dealt{};
  {
    const Screen s = call.Shown();
    ASSERT_TRUE(ReadHand(s, kTableColumns, dealt));
    EXPECT_EQ(s.Text(51, 19, 22), Classify(dealt, 9).name) << HandText(dealt) << s.Dump();
    EXPECT_TRUE(s.HasText(4, 14, "2")) << s.Dump();
    EXPECT_TRUE(s.HasText(61, 14, "Rounds Left: 1")) << s.Dump();
    EXPECT_EQ(s.Text(59, 17, 10), "      $900") << s.Dump();
  }
  call.Keys("D");

  ASSERT_TRUE(call.WaitFor("the result", ResultShown));
  std::array<Card, 5> drawn{};
  const Screen result = call.Shown();
  ASSERT_TRUE(ReadHand(result, kTableColumns, drawn));
  for (const Card& d : drawn)
    for (const Card& c : dealt)
      EXPECT_NE(d.number(), c.number())
          << "holding nothing replaces every card: " << HandText(dealt) << "-> " << HandText(drawn);
  const HandClass hand = Classify(drawn, 9);
  const int64_t payoff = 100 * hand.multiplier;
  const int64_t cash = 900 + payoff;
  EXPECT_EQ(result.Text(51, 19, 22), hand.name) << HandText(drawn) << result.Dump();
  const std::string line =
      "You Drew " + Trimmed(hand.name) + " and it paid " + PayoffShown(payoff) + " ";
  EXPECT_TRUE(result.HasText(17, 16, line)) << result.Dump();
  EXPECT_EQ(e2e::BrightForeground(result.At(17, 16)), 15);
  EXPECT_EQ(e2e::BrightForeground(result.At(26, 16)), 13);
  const std::string cashShown = Dollars(cash);
  EXPECT_EQ(result.Text(59, 17, 10), Fit("", 10 - cashShown.size()) + cashShown) << result.Dump();
  call.Keys("\r");

  ASSERT_TRUE(call.WaitFor("the second wager prompt", WagerPromptShown));
  EXPECT_TRUE(call.Shown().HasText(24, 16, "Last Wager: $100")) << call.Shown().Dump();
  call.Keys("Q");
  STEP(call, "the round box", RoundBoxShown, "N");

  ASSERT_TRUE(call.WaitFor("the high score", HighScoreShown));
  {
    const Screen s = call.Shown();
    EXPECT_EQ(s.Row(3), e2e::RowWith({{29, "Alltime High Score By"}})) << s.Dump();
    EXPECT_EQ(s.Row(4), e2e::RowWith({{35, kPlayer}})) << s.Dump();
    EXPECT_EQ(s.Row(5), e2e::RowWith({{39, "On"}})) << s.Dump();
    EXPECT_EQ(s.Row(6), e2e::RowWith({{36, "01/07/26"}})) << s.Dump();
    EXPECT_EQ(s.Row(7), e2e::RowWith({{32, "With a Score of:"}})) << s.Dump();
    EXPECT_EQ(s.Row(8), e2e::RowWith({{static_cast<int>(80 - cashShown.size()) / 2, cashShown}}))
        << s.Dump();
    EXPECT_EQ(s.At(29, 3).fg, 14);
    EXPECT_EQ(s.At(35, 4).fg, 5);
  }
  call.Keys("Y");

  ASSERT_TRUE(call.WaitFor("the top ten", TopTenShown));
  {
    const Screen s = call.Shown();
    EXPECT_TRUE(s.RowContains(2, "Top Ten Players")) << s.Dump();
    EXPECT_EQ(s.Row(6), e2e::RowWith({{18, "1. " + Fit(kPlayer, 30) + cashShown}})) << s.Dump();
    const std::string zero = std::string(cashShown.size() - 2, ' ') + "$0";
    for (int k = 2; k <= 9; ++k)
      EXPECT_EQ(s.Row(5 + k), e2e::RowWith({{18, std::to_string(k) + ". " + Fit("", 30) + zero}}))
          << s.Dump();
    EXPECT_EQ(s.Row(15), e2e::RowWith({{17, "10. " + Fit("", 30) + zero}})) << s.Dump();
  }
  call.Keys("\r");

  ASSERT_TRUE(call.WaitFor("the goodbye", GoodbyeShown));
  {
    const Screen s = call.Shown();
    // The thanks keep the colour of the top ten's prompt.
    EXPECT_EQ(s.Row(3), e2e::RowWith({{23, "Thank you for Playing Talvo Poker"}})) << s.Dump();
    EXPECT_EQ(s.At(23, 3).fg, 14);
    EXPECT_EQ(s.At(21, 5).fg, 12);
    EXPECT_EQ(s.At(39, 5).fg, 10);
    EXPECT_EQ(s.At(47, 5).fg, 12);
  }
  EXPECT_EQ(call.Exit(), 0);

  SCOPED_TRACE("cards " + HandText(drawn));
  EXPECT_EQ(harness::Printable(install.Read("poker.dat")),
            harness::Printable(kSentinel + RecordBytes({kPlayer, "01/07/26", cash, 1, 0})));
  EXPECT_EQ(install.Read("TopTen.dat"), TopTenFile({{kPlayer, cash},
                                                    {" ", 0},
                                                    {" ", 0},
                                                    {" ", 0},
                                                    {" ", 0},
                                                    {" ", 0},
                                                    {" ", 0},
                                                    {" ", 0},
                                                    {" ", 0},
                                                    {" ", 0}}));
  EXPECT_EQ(install.Read("Hscore.dat"), kPlayer + "\r\n01/07/26\r\n" + ScoreText(cash) + "\r\n");
  EXPECT_EQ(install.Read("reset.dat"), "01-05-26\r\n");

  for (const std::string& path : {install.AnsiBulletin(), install.MonoBulletin()}) {
    SCOPED_TRACE(path);
    const std::string text = install.Read(fs::path(path).filename());
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 22u) << harness::Printable(text);
    EXPECT_EQ(lines[0], "@MOREOFF@");
  }
  const std::vector<std::string> mono = Lines(install.Read("poker.asc"));
  ASSERT_EQ(mono.size(), 22u);
  EXPECT_EQ(mono[6], std::string(20, ' ') + "1.  " + Fit(kPlayer, 30) + cashShown);
  const std::string high = kPlayer + " with a Score of " + cashShown;
  EXPECT_EQ(mono[19], std::string((80 - high.size()) / 2, ' ') + high);

  // Wednesday is day 3: Tuesday's file was made empty as yesterday's, and a
  // hand that paid became today's top hand at once.
  EXPECT_EQ(install.Read("2.dat"), "");
  if (payoff > 0) {
    std::string topHand = kPlayer + "\r\n" + ScoreText(payoff) + "\r\n";
    for (const Card& c : drawn) topHand += std::to_string(c.number()) + "\r\n";
    EXPECT_EQ(install.Read("3.dat"), topHand);
  } else {
    EXPECT_FALSE(install.Has("3.dat"));
  }
  // Every file was replaced whole: no temporary file is left behind.
  std::vector<std::string> files = {"2.dat",     "DOOR.SYS",   "Hscore.dat", "Poker.cfg",
                                    "Sysop.cfg", "TopTen.dat", "poker.asc",  "poker.ans",
                                    "poker.dat", "ptable.dat", "reset.dat",  "wpoker.dat"};
  if (payoff > 0) files.push_back("3.dat");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(install.Files(), files);
}

// A file that would grow past the process's size limit is a write error
// like a full disk: the door ends with its code instead of being killed
// halfway through a write, and what it wrote before stays whole.
TEST(WholeCall, AFileSizeLimitIsAWriteError) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  // 2 blocks of 512 bytes: enough for the records, not for a bulletin.
  CallStart start;
  start.shellFirst = "ulimit -f 2";
  Call call(install, kWednesday, start);
  STEP(call, "the welcome screen", WelcomeShown, "\r");
  STEP(call, "yesterday's top hand", YesterdayShown, "\r");
  STEP(call, "the wager prompt", WagerPromptShown, "Q");
  STEP(call, "the round box", RoundBoxShown, "N");
  STEP(call, "the high score", HighScoreShown, "N");
  EXPECT_EQ(call.Exit(), 101);
  EXPECT_EQ(install.Read("poker.dat"), kSentinel + RecordBytes({kPlayer, "01/07/26", 1000, 1, 0}));
  for (const std::string& name : install.Files()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// A caller with nothing left: the broke message, no round box; the list
// loses the caller's entry and, with no high score yet, there is no high
// score screen.
TEST(WholeCall, ABrokeCallerGoesStraightToTheGoodbye) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  install.Write("poker.dat", PlayerFile({{"KOV", "", 0, 0, 0}, {kPlayer, "01/06/26", 0, 2, 0}}));
  install.Write("TopTen.dat", TopTenFile(WithBlanks({{"Other Player", 800}, {kPlayer, 500}})));
  Call call(install, kWednesday);
  STEP(call, "the welcome screen", WelcomeShown, "\r");
  STEP(call, "yesterday's top hand", YesterdayShown, "\r");
  STEP(
      call, "the broke message",
      [](const Screen& s) {
        return AtEnterPrompt(s) &&
               s.HasText(13, 16, "BankAccount 0. Try again Monday                    ");
      },
      "\r");
  ASSERT_TRUE(call.WaitFor("the goodbye", GoodbyeShown));
  EXPECT_EQ(call.Exit(), 0);
  EXPECT_EQ(call.Bytes().find("Would you like to Play Another Round"), std::string::npos);
  EXPECT_EQ(call.Bytes().find("Alltime High Score By"), std::string::npos);
  EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0}, Record{kPlayer, "01/07/26", 0, 1, 0});
  EXPECT_EQ(install.Read("TopTen.dat"), TopTenFile(WithBlanks({{"Other Player", 800}, {"  ", 0}})));
  // A new high-score file that nobody has beaten yet.
  EXPECT_EQ(install.Read("Hscore.dat"), "\r\n\r\n0\r\n");
}

// A hang-up saves the call as it stands, as the closing sequence would,
// with no screen: a wager on the table is lost and the round in play is
// used up, so hanging up on a bad deal wins nothing back.
TEST(WholeCall, AHangUpSavesTheCallAsItStands) {
  SKIP_WITHOUT_FAKETIME();
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::function<bool(const Screen&)>>> waits;
    std::vector<const char*> answers;
    int64_t cash;
    int16_t plays;
  } cases[] = {
      {"at yesterday's top hand: no round used",
       {{"the welcome screen", WelcomeShown}, {"yesterday's top hand", YesterdayShown}},
       {"\r"}, 1000, 2},
      {"during a wager: the wager is lost",
       {{"the welcome screen", WelcomeShown},
        {"yesterday's top hand", YesterdayShown},
        {"the wager prompt", WagerPromptShown},
        {"the deal", DealShown}},
       {"\r", "\r", "100\r"}, 900, 1},
      {"at the next wager prompt",
       {{"the welcome screen", WelcomeShown},
        {"yesterday's top hand", YesterdayShown},
        {"the wager prompt", WagerPromptShown},
        {"the deal", DealShown},
        {"the result", ResultShown},
        {"the next wager prompt", WagerPromptShown}},
       {"\r", "\r", "0\r", "D", "\r"}, 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Install install;
    Call call(install, kWednesday);
    for (size_t k = 0; k < c.waits.size(); ++k) {
      ASSERT_TRUE(call.WaitFor(c.waits[k].first, c.waits[k].second));
      if (k < c.answers.size()) call.Keys(c.answers[k]);
    }
    call.HangUp();
    EXPECT_EQ(call.Exit(), 0);
    EXPECT_EQ(harness::Printable(install.Read("poker.dat")),
              harness::Printable(kSentinel + RecordBytes({kPlayer, "01/07/26", c.cash, c.plays, 0})));
    EXPECT_EQ(install.Read("TopTen.dat"), TopTenFile(WithBlanks({{kPlayer, c.cash}})));
    EXPECT_EQ(install.Read("Hscore.dat"),
              kPlayer + "\r\n01/07/26\r\n" + ScoreText(c.cash) + "\r\n");
    const std::vector<std::string> mono = Lines(install.Read("poker.asc"));
    ASSERT_EQ(mono.size(), 22u);
    EXPECT_EQ(mono[6], std::string(20, ' ') + "1.  " + Fit(kPlayer, 30) + Dollars(c.cash));
    EXPECT_TRUE(install.Has("poker.ans"));
    // No hand was paid: the day's top hand stays unwritten.
    EXPECT_FALSE(install.Has("3.dat"));
  }
}

// A hang-up in the closing sequence, after the save and before the
// bulletins, still brings the bulletins up to date, and saves nothing twice.
TEST(WholeCall, AHangUpAtTheTopTenQuestionWritesTheBulletins) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  Call call(install, kWednesday);
  STEP(call, "the welcome screen", WelcomeShown, "\r");
  STEP(call, "yesterday's top hand", YesterdayShown, "\r");
  STEP(call, "the wager prompt", WagerPromptShown, "Q");
  STEP(call, "the round box", RoundBoxShown, "N");
  ASSERT_TRUE(call.WaitFor("the high score", HighScoreShown));
  call.HangUp();
  EXPECT_EQ(call.Exit(), 0);
  EXPECT_EQ(install.Read("poker.dat"), kSentinel + RecordBytes({kPlayer, "01/07/26", 1000, 1, 0}));
  const std::vector<std::string> mono = Lines(install.Read("poker.asc"));
  ASSERT_EQ(mono.size(), 22u);
  EXPECT_EQ(mono[6], std::string(20, ' ') + "1.  " + Fit(kPlayer, 30) + Dollars(1000));
  EXPECT_TRUE(install.Has("poker.ans"));
}

// Drop files spell a name as their BBS keeps it: the same caller in capitals
// finds the record, which keeps its spelling, and the list keeps its entry.
TEST(WholeCall, ANameInOtherLetterCaseIsTheSamePlayer) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  install.Write("poker.dat", kSentinel + RecordBytes({kPlayer, "01/06/26", 2500, 0, 0}));
  install.Write("TopTen.dat", TopTenFile(WithBlanks({{kPlayer, 2500}})));
  install.Caller("ANN CALLER");
  {
    Call call(install, kWednesday);
    ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {}));
  }
  EXPECT_EQ(install.Read("poker.dat"), kSentinel + RecordBytes({kPlayer, "01/07/26", 2500, 1, 0}));
  EXPECT_EQ(install.Read("TopTen.dat"), TopTenFile(WithBlanks({{kPlayer, 2500}})));
}

// ---------------------------------------------------------------------------
// The calendar across calls.

TEST(WholeCall, SecondCallOfADaySeesItsPlayCountedAndTheThirdIsRefused) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  {
    Call call(install, "2026-01-07 12:00:00");
    ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {}));
  }
  EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0}, Record{kPlayer, "01/07/26", 1000, 1, 0});
  {
    Call call(install, "2026-01-07 13:00:00");
    ASSERT_NO_FATAL_FAILURE(
        PlayShortCall(call, {"", false}, [](const std::string& what, const Screen& s) {
          if (what == "wager") {
            EXPECT_TRUE(s.HasText(61, 14, "Rounds Left: 0")) << s.Dump();
          }
        }));
  }
  EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0}, Record{kPlayer, "01/07/26", 1000, 0, 0});

  const std::string playersBefore = install.Read("poker.dat");
  const std::string topTenBefore = install.Read("TopTen.dat");
  Call call(install, "2026-01-07 14:00:00");
  STEP(call, "the welcome screen", WelcomeShown, "\r");
  ASSERT_TRUE(call.WaitFor("the refusal", [](const Screen& s) {
    return s.RowContains(5, "Please wait while " + kBbs + " Reloads...");
  }));
  const Screen s = call.Shown();
  EXPECT_EQ(s.Row(3), e2e::RowWith({{19, "Sorry you have used all of our turns Today"}}))
      << s.Dump();
  EXPECT_EQ(s.At(19, 3).fg, 5);
  EXPECT_EQ(s.Row(5), e2e::RowWith({{21, "Please wait while " + kBbs + " Reloads..."}}))
      << s.Dump();
  EXPECT_EQ(call.Exit(), 0);
  EXPECT_EQ(install.Read("poker.dat"), playersBefore);
  EXPECT_EQ(install.Read("TopTen.dat"), topTenBefore);
}

// A caller who has used today's plays and has banked makeup days: taking one
// lifts the refusal, declining it does not.
TEST(WholeCall, AMakeupDayTakenLiftsTodaysRefusal) {
  SKIP_WITHOUT_FAKETIME();
  for (const char* answer : {"Y", "N"}) {
    SCOPED_TRACE(answer);
    Install install;
    install.Write("poker.dat",
                  PlayerFile({{"KOV", "", 0, 0, 0}, {kPlayer, "01/07/26", 700, 0, 2}}));
    Call call(install, kWednesday);
    STEP(call, "the welcome screen", WelcomeShown, "\r");
    ASSERT_TRUE(call.WaitFor("the makeup offer", MakeupOfferShown));
    EXPECT_TRUE(call.Shown().HasText(23, 5, "You have 2 Makeup Days Available."))
        << call.Shown().Dump();
    call.Keys(answer);
    if (std::string(answer) == "N") {
      ASSERT_TRUE(call.WaitFor("the refusal", [](const Screen& s) {
        return s.RowContains(3, "Sorry you have used all of our turns Today");
      }));
      EXPECT_EQ(call.Exit(), 0);
      EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0},
                         Record{kPlayer, "01/07/26", 700, 0, 2});
      continue;
    }
    STEP(call, "yesterday's top hand", YesterdayShown, "\r");
    ASSERT_TRUE(call.WaitFor("the wager prompt", WagerPromptShown));
    EXPECT_TRUE(call.Shown().HasText(61, 14, "Rounds Left: 1")) << call.Shown().Dump();
    EXPECT_EQ(call.Shown().Text(59, 17, 10), "      $700") << call.Shown().Dump();
    call.Keys("Q");
    STEP(call, "the round box", RoundBoxShown, "N");
    STEP(call, "the high score", HighScoreShown, "N");
    EXPECT_EQ(call.Exit(), 0);
    // The makeup day's two plays, one of them used; one day taken off the bank.
    EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0}, Record{kPlayer, "01/07/26", 700, 1, 1});
  }
}

// The records know a caller by the first 20 characters of the name; the
// all-time high score keeps the whole name.
TEST(WholeCall, ALongNameIsCutInTheRecordsOnly) {
  SKIP_WITHOUT_FAKETIME();
  const std::string name = "Bartholomew Q. Longname";  // 23 characters
  const std::string key = name.substr(0, 20);
  Install install;
  install.Caller(name);
  {
    Call call(install, "2026-01-07 12:00:00");
    ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {}, [&](const std::string& what, const Screen& s) {
      if (what == "high score") {
        EXPECT_TRUE(s.RowContains(4, name)) << s.Dump();
      }
    }));
  }
  EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0}, Record{key, "01/07/26", 1000, 1, 0});
  EXPECT_EQ(install.Read("TopTen.dat"), TopTenFile(WithBlanks({{key, 1000}})));
  EXPECT_EQ(install.Read("Hscore.dat"), name + "\r\n01/07/26\r\n" + ScoreText(1000) + "\r\n");

  // The same caller again: found by the cut name.
  Call call(install, "2026-01-07 13:00:00");
  ASSERT_NO_FATAL_FAILURE(
      PlayShortCall(call, {"", false}, [](const std::string& what, const Screen& s) {
        if (what == "wager") {
          EXPECT_TRUE(s.HasText(61, 14, "Rounds Left: 0")) << s.Dump();
        }
      }));
  EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0}, Record{key, "01/07/26", 1000, 0, 0});
  EXPECT_EQ(install.Read("TopTen.dat"), TopTenFile(WithBlanks({{key, 1000}})));
}

TEST(WholeCall, FirstCallOfAMondayStartsTheWeekAndASecondOneDoesNot) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  install.Write("poker.dat", PlayerFile({{"KOV", "01/05/26", 1000, 2, 0},
                                         {kPlayer, "01/09/26", 5000, 0, 3},
                                         {"Other Player", "01/10/26", 20, 0, 1}}));
  install.Write("reset.dat", "01/05/26");
  install.Write(
      "TopTen.dat",
      TopTenFile(WithBlanks({{"Old Timer", 99999}, {kPlayer, 5000}, {"Other Player", 20}})));
  install.Write("poker.ans", "stale\r\n");
  install.Write("poker.asc", "stale\r\n");
  const std::string highScore = "Big Winner\r\n12/01/25\r\n" + ScoreText(250000) + "\r\n";
  install.Write("Hscore.dat", highScore);

  {
    Call call(install, "2026-01-12 12:00:00");
    ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {}, [](const std::string& what, const Screen& s) {
      if (what == "wager") {
        EXPECT_EQ(s.Text(59, 17, 10), "    $1,000") << s.Dump();
        EXPECT_TRUE(s.HasText(61, 14, "Rounds Left: 1")) << s.Dump();
      }
    }));
  }
  EXPECT_EQ(install.Read("reset.dat"), "01/12/26");
  EXPECT_PLAYER_FILE(install, Record{"KOV", "01/12/26", 1000, 2, 0},
                     Record{kPlayer, "01/12/26", 1000, 1, 0},
                     Record{"Other Player", "01/12/26", 1000, 2, 0});
  // The week's list and bulletins start again; the all-time score stays.
  EXPECT_EQ(install.Read("TopTen.dat"), TopTenFile(WithBlanks({{kPlayer, 1000}})));
  for (const char* bulletin : {"poker.ans", "poker.asc"}) {
    const std::vector<std::string> lines = Lines(install.Read(bulletin));
    ASSERT_EQ(lines.size(), 22u) << bulletin;
    EXPECT_EQ(lines[0], "@MOREOFF@");
  }
  EXPECT_EQ(install.Read("Hscore.dat"), highScore);

  install.Caller("Other Player");
  {
    Call call(install, "2026-01-12 13:00:00");
    ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {}));
  }
  EXPECT_EQ(install.Read("reset.dat"), "01/12/26");
  EXPECT_PLAYER_FILE(install, Record{"KOV", "01/12/26", 1000, 2, 0},
                     Record{kPlayer, "01/12/26", 1000, 1, 0},
                     Record{"Other Player", "01/12/26", 1000, 1, 0});
  EXPECT_EQ(install.Read("TopTen.dat"),
            TopTenFile(WithBlanks({{kPlayer, 1000}, {"Other Player", 1000}})));
}

TEST(WholeCall, FirstCallEverOnAMondayFindsNobodyToReset) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  Call call(install, "2026-01-12 12:00:00");
  ASSERT_NO_FATAL_FAILURE(PlayShortCall(call, {}));
  EXPECT_EQ(install.Read("reset.dat"), "01/12/26");
  EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0}, Record{kPlayer, "01/12/26", 1000, 1, 0});
  EXPECT_EQ(install.Read("TopTen.dat"), TopTenFile(WithBlanks({{kPlayer, 1000}})));
}

// Calls on days other than Monday: whether the week is reset, and the
// makeup days the caller is offered.
TEST(WholeCall, DaysAfterMondayResetOnlyWhenTheWeeksResetIsMissing) {
  SKIP_WITHOUT_FAKETIME();
  struct Case {
    const char* name;
    std::string when;
    std::string resetBefore;
    Record callerBefore;
    std::string offer;  // row 5 of the makeup offer; empty: none
    std::string ask;    // and row 7
    std::string answer;
    std::string roundsLeft;
    std::string cashShown;
    std::string resetAfter;
    std::string othersDate;  // the other records' date after the call
    Record callerAfter;
  };
  const Record sentinel{"KOV", "01/05/26", 1000, 2, 0};
  const Record other{"Other Player", "01/06/26", 20, 0, 1};
  const Case cases[] = {
      {"Wednesday after a Monday nobody called",
       "2026-01-14 12:00:00",
       "01/05/26",
       {kPlayer, "01/09/26", 3000, 0, 0},
       "You have 2 Makeup Days Available.",
       "Would you like to use One Now? ",
       "Y",
       "Rounds Left: 3",
       "    $1,000",
       "01-12-26",
       "01-14-26",
       {kPlayer, "01/14/26", 1000, 3, 1}},
      {"Sunday in the week of the Monday before it",
       "2026-01-11 12:00:00",
       "01/05/26",
       {kPlayer, "01/10/26", 4321, 1, 0},
       "",
       "",
       "",
       "Rounds Left: 1",
       "    $4,321",
       "01/05/26",
       "",
       {kPlayer, "01/11/26", 4321, 1, 0}},
      {"Tuesday after a week nobody called",
       "2026-01-20 12:00:00",
       "01/05/26",
       {kPlayer, "01/09/26", 3000, 0, 0},
       "You have 1 Makeup Day Available. ",
       "Would you like to use it Now? ",
       "N",
       "Rounds Left: 1",
       "    $1,000",
       "01-19-26",
       "01-20-26",
       {kPlayer, "01/20/26", 1000, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install install;
    install.Write("poker.dat", PlayerFile({sentinel, c.callerBefore, other}));
    install.Write("reset.dat", c.resetBefore);
    const std::vector<std::pair<std::string, int64_t>> listed = {
        {"Old Timer", 99999}, {kPlayer, c.callerBefore.cash}, {"Other Player", 20}};
    install.Write("TopTen.dat", TopTenFile(WithBlanks(listed)));

    Call call(install, c.when);
    PlayShortCall(call, {c.answer, true}, [&](const std::string& what, const Screen& s) {
      if (what == "makeup") {
        EXPECT_EQ(s.Row(5), e2e::RowWith({{23, c.offer}})) << s.Dump();
        EXPECT_EQ(s.At(32, 5).fg, 13);
        EXPECT_EQ(s.Row(7), e2e::RowWith({{static_cast<int>(80 - c.ask.size()) / 2, c.ask}}))
            << s.Dump();
      }
      if (what == "wager") {
        EXPECT_TRUE(s.HasText(61, 14, c.roundsLeft)) << s.Dump();
        EXPECT_EQ(s.Text(59, 17, 10), c.cashShown) << s.Dump();
      }
    });
    if (::testing::Test::HasFatalFailure()) return;

    EXPECT_EQ(install.Read("reset.dat"), c.resetAfter);
    if (c.othersDate.empty()) {
      EXPECT_PLAYER_FILE(install, sentinel, c.callerAfter, other);
    } else {
      EXPECT_PLAYER_FILE(install, Record{"KOV", c.othersDate, 1000, 2, 0}, c.callerAfter,
                         Record{"Other Player", c.othersDate, 1000, 2, 0});
    }
    // The week's list is never started again on these days.
    EXPECT_EQ(install.Read("TopTen.dat"),
              TopTenFile(WithBlanks(
                  {{"Old Timer", 99999}, {kPlayer, c.callerAfter.cash}, {"Other Player", 20}})));
  }
}

TEST(WholeCall, YesterdaysTopHandIsShownAndTheDayBeforeIsDeleted) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  // Tuesday: yesterday is Monday's 1.dat, the day before is Sunday's 7.dat.
  const std::string monday =
      "Lucky Lou\r\n" + ScoreText(1250) + "\r\n13\r\n26\r\n39\r\n52\r\n9\r\n";
  install.Write("1.dat", monday);
  install.Write("6.dat", "Saturday\r\n" + ScoreText(5) + "\r\n1\r\n2\r\n3\r\n4\r\n5\r\n");
  install.Write("7.dat", "Sunday\r\n" + ScoreText(5) + "\r\n1\r\n2\r\n3\r\n4\r\n5\r\n");

  Call call(install, "2026-01-13 12:00:00");
  STEP(call, "the welcome screen", WelcomeShown, "\r");
  ASSERT_TRUE(call.WaitFor("yesterday's top hand", YesterdayShown));
  const Screen s = call.Shown();
  std::array<Card, 5> hand{};
  ASSERT_TRUE(ReadHand(s, {7, 21, 35, 49, 63}, hand));
  EXPECT_EQ(HandText(hand), "AH AD AS AC TH ");
  EXPECT_EQ(s.Row(11), e2e::RowWith({{33, "(Actual Hand)"}})) << s.Dump();
  EXPECT_EQ(s.At(33, 11).fg, 8);
  EXPECT_EQ(s.Row(13), e2e::RowWith({{32, "was by Lucky Lou"}})) << s.Dump();
  // The colour the welcome's prompt left, back after the grey note.
  EXPECT_EQ(s.At(30, 2).fg, 14);
  EXPECT_EQ(s.At(32, 13).fg, 14);
  EXPECT_EQ(s.Row(14), e2e::RowWith({{28, "With a Payoff of $1,250"}})) << s.Dump();
  call.Keys("\r");
  STEP(call, "the wager prompt", WagerPromptShown, "Q");
  STEP(call, "the round box", RoundBoxShown, "N");
  STEP(call, "the high score", HighScoreShown, "N");
  EXPECT_EQ(call.Exit(), 0);

  EXPECT_FALSE(install.Has("7.dat"));
  EXPECT_EQ(install.Read("1.dat"), monday);
  EXPECT_TRUE(install.Has("6.dat"));
  EXPECT_FALSE(install.Has("2.dat"));
}

// ---------------------------------------------------------------------------
// The caller's screen and the sysop's.

// The first cells of the output window (rows 1 to 23) in which the two
// screens differ, by glyph, colours (bold read as bright) and blink; empty
// when they are the same.
std::string WindowDifferences(const Screen& local, const Screen& caller) {
  std::ostringstream out;
  int reported = 0;
  auto describe = [](const Cell& c) {
    std::ostringstream d;
    d << "U+" << std::hex << static_cast<uint32_t>(c.code) << std::dec << " "
      << e2e::BrightForeground(c) << "/" << c.bg << (c.blink ? " blink" : "");
    return d.str();
  };
  for (int y = 1; y <= 23 && reported < 8; ++y)
    for (int x = 1; x <= harness::kColumns && reported < 8; ++x) {
      const Cell& l = local.At(x, y);
      const Cell& c = caller.At(x, y);
      if (l.code != c.code || e2e::BrightForeground(l) != e2e::BrightForeground(c) ||
          l.bg != c.bg || l.blink != c.blink) {
        out << "cell " << x << "," << y << ": local " << describe(l) << ", caller " << describe(c)
            << "\n";
        ++reported;
      }
    }
  return out.str();
}

TEST(WholeCall, CallerSeesEveryScreenAsTheSysopDoes) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  // Wednesday: Tuesday's hand is yesterday's.
  install.Write("2.dat", "Lucky Lou\r\n" + ScoreText(1250) + "\r\n1\r\n22\r\n30\r\n43\r\n52\r\n");
  e2e::CallerLine line;
  harness::Options options;
  options.program = POKERDOOR_PATH;
  options.args = {"Poker.cfg", "--port=" + line.Name()};
  options.stdio = harness::Stdio::kConsole;
  options.workdir = install.dir.Path();
  options.clock = harness::FakeClock{kWednesday, 1};
  harness::Process door(options);
  e2e::CallerScreen screen;

  // Waits for the screen at the caller's end, then for the same rows 1 to 23
  // on the sysop's console, and answers with the keys.
  auto same = [&](const std::string& what, const std::function<bool(const Screen&)>& shown,
                  const std::string& keys) -> testing::AssertionResult {
    testing::AssertionResult seen = WaitForCallerScreen(
        screen, [&] { return line.Bytes(); }, [&] { return door.Running(); }, what, shown);
    if (!seen) return seen;
    const Screen caller = screen.Get();
    if (!door.WaitForScreen(
            [&](const Screen& local) { return WindowDifferences(local, caller).empty(); })) {
      const Screen local = door.GetScreen();
      return testing::AssertionFailure() << what << ": the screens differ:\n"
                                         << WindowDifferences(local, caller) << "local:\n"
                                         << local.Dump() << "caller:\n"
                                         << caller.Dump();
    }
    line.Send(keys);
    return testing::AssertionSuccess();
  };

  ASSERT_TRUE(same("the welcome screen", WelcomeShown, "\r"));
  ASSERT_TRUE(same("yesterday's top hand", YesterdayShown, "\r"));
  ASSERT_TRUE(same("the wager prompt", WagerPromptShown, "P"));
  ASSERT_TRUE(same("the payoff odds", OddsShown, "\r"));
  ASSERT_TRUE(same("the panel drawn again", PanelRedrawn, "5\r"));
  ASSERT_TRUE(same("the deal", DealShown, "13D"));
  ASSERT_TRUE(same("the result", ResultShown, "\r"));
  ASSERT_TRUE(same("the next wager prompt", WagerPromptShown, "Q"));
  ASSERT_TRUE(same("the round box", RoundBoxShown, "N"));
  ASSERT_TRUE(same("the high score", HighScoreShown, "Y"));
  ASSERT_TRUE(same("the top ten", TopTenShown, "\r"));
  ASSERT_TRUE(same("the goodbye", GoodbyeShown, ""));
  EXPECT_EQ(door.WaitExit(), 0);
}

// ---------------------------------------------------------------------------
// Damaged data files: the call goes on, a score or top-hand file that cannot
// be read is set aside as NAME.bad and started anew, and standard error says
// so; never a crash or a hang.

TEST(WholeCall, DamagedDataFilesNeverCrashOrHangTheDoor) {
  SKIP_WITHOUT_FAKETIME();
  const std::string badCards =
      "Lucky Lou\r\n" + ScoreText(1250) + "\r\n0\r\n53\r\nab\r\n-1\r\n52\r\n";
  const std::string today = "01/07/26";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::function<void(Call&)> walk;
    int exitCode;
    std::function<void(const Install&, Call&)> after;
  };
  const Case cases[] = {
      {"poker.dat with a partial last record",
       {{"poker.dat", kSentinel + std::string(20, '\x7f')}},
       [](Call& call) { PlayShortCall(call, {}); },
       0,
       [&](const Install& install, Call&) {
         // The new record takes the place of the partial one.
         EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0},
                            Record{kPlayer, today, 1000, 1, 0});
       }},
      {"poker.dat of 10 bytes",
       {{"poker.dat", "0123456789"}},
       [](Call& call) { PlayShortCall(call, {}); },
       0,
       [&](const Install& install, Call& call) {
         // No whole record, not even the first: the file starts anew.
         EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0},
                            Record{kPlayer, today, 1000, 1, 0});
         EXPECT_NE(call.Errors().find("poker.dat holds no whole record"), std::string::npos)
             << call.Errors();
       }},
      {"negative cash in the caller's record",
       {{"poker.dat", kSentinel + RecordBytes({kPlayer, "01/06/26", -500, 2, 0})},
        {"Hscore.dat", "Big Winner\r\n12/01/25\r\n" + ScoreText(250000) + "\r\n"}},
       [](Call& call) {
         STEP(call, "the welcome screen", WelcomeShown, "\r");
         STEP(call, "yesterday's top hand", YesterdayShown, "\r");
         ASSERT_TRUE(call.WaitFor("the broke message", [](const Screen& s) {
           return AtEnterPrompt(s) && s.HasText(13, 16, "BankAccount 0. Try again Monday");
         }));
         const Cell message = call.Shown().At(13, 16);
         EXPECT_EQ(e2e::BrightForeground(message), 15);
         EXPECT_EQ(message.bg, 1);
         EXPECT_TRUE(message.blink);
         call.Keys("\r");
         // No round box: straight to the closing.
         STEP(call, "the high score", HighScoreShown, "Y");
         ASSERT_TRUE(call.WaitFor("the top ten", TopTenShown));
         EXPECT_EQ(call.Shown().Row(15), e2e::RowWith({{17, "10. " + Fit(kPlayer, 30) + "$-500"}}))
             << call.Shown().Dump();
         call.Keys("\r");
         ASSERT_TRUE(call.WaitFor("the goodbye", GoodbyeShown));
       },
       0,
       [&](const Install& install, Call&) {
         EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0},
                            Record{kPlayer, today, -500, 1, 0});
       }},
      {"TopTen.dat with letters in an amount",
       {{"TopTen.dat", " \r\nabc\r\n"}},
       [](Call& call) { PlayShortCall(call, {}); },
       0,
       [&](const Install& install, Call& call) {
         EXPECT_EQ(install.Read("TopTen.dat.bad"), " \r\nabc\r\n");
         std::vector<std::pair<std::string, int64_t>> entries = {{kPlayer, 1000}};
         while (entries.size() < 10) entries.emplace_back(" ", 0);
         EXPECT_EQ(install.Read("TopTen.dat"), TopTenFile(entries));
         EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0},
                            Record{kPlayer, today, 1000, 1, 0});
         EXPECT_NE(call.Errors().find("TopTen.dat cannot be read; it is kept as TopTen.dat.bad"),
                   std::string::npos)
             << call.Errors();
       }},
      {"TopTen.dat of two lines",
       {{"TopTen.dat", "Old Timer\r\n" + ScoreText(99) + "\r\n"}},
       [](Call& call) { PlayShortCall(call, {}); },
       0,
       [](const Install& install, Call&) {
         // The missing entries read as empty names with nothing.
         std::vector<std::pair<std::string, int64_t>> entries = {{kPlayer, 1000},
                                                                 {"Old Timer", 99}};
         while (entries.size() < 10) entries.emplace_back("", 0);
         EXPECT_EQ(install.Read("TopTen.dat"), TopTenFile(entries));
       }},
      {"a top hand with letters in the payoff",
       {{"2.dat", "Lucky Lou\r\nplenty\r\n1\r\n2\r\n3\r\n4\r\n5\r\n"}},
       [](Call& call) { PlayShortCall(call, {}); },
       0,
       [](const Install& install, Call& call) {
         // Yesterday had no top hand, as if the file were missing.
         EXPECT_EQ(install.Read("2.dat.bad"), "Lucky Lou\r\nplenty\r\n1\r\n2\r\n3\r\n4\r\n5\r\n");
         EXPECT_EQ(install.Read("2.dat"), "");
         EXPECT_NE(call.Errors().find("2.dat cannot be read"), std::string::npos) << call.Errors();
       }},
      {"reset.dat without a date in mid-week",
       {{"reset.dat", "garbage!"},
        {"poker.dat", kSentinel + RecordBytes({kPlayer, "01/06/26", 5000, 2, 0})}},
       [](Call& call) { PlayShortCall(call, {}); },
       0,
       [&](const Install& install, Call& call) {
         // This week's reset counts as done: nobody's money goes.
         EXPECT_EQ(install.Read("reset.dat"), "01-05-26");
         EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0},
                            Record{kPlayer, today, 5000, 1, 0});
         EXPECT_NE(call.Errors().find("reset.dat holds no date"), std::string::npos)
             << call.Errors();
       }},
      {"an empty reset.dat in mid-week",
       {{"reset.dat", ""},
        {"poker.dat", kSentinel + RecordBytes({kPlayer, "01/06/26", 5000, 2, 0})}},
       [](Call& call) { PlayShortCall(call, {}); },
       0,
       [&](const Install& install, Call&) {
         EXPECT_EQ(install.Read("reset.dat"), "01-05-26");
         EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0},
                            Record{kPlayer, today, 5000, 1, 0});
       }},
      {"cash at the top of the 64-bit range",
       {{"poker.dat", kSentinel + RecordBytes({kPlayer, "01/06/26", INT64_MAX - 5, 2, 0})}},
       [](Call& call) { PlayShortCall(call, {}); },
       0,
       [&](const Install& install, Call& call) {
         // Damaged: the record counts as holding the week's cash.
         EXPECT_PLAYER_FILE(install, Record{"KOV", "", 0, 0, 0},
                            Record{kPlayer, today, 1000, 1, 0});
         EXPECT_NE(call.Errors().find("it counts as 1000"), std::string::npos) << call.Errors();
       }},
      {"Hscore.dat with letters in the amount",
       {{"Hscore.dat", "Someone\r\n01/01/26\r\nlots\r\n"}},
       [](Call& call) {
         PlayShortCall(call, {}, [](const std::string& what, const Screen& s) {
           if (what == "high score") {
             EXPECT_EQ(s.Row(4), e2e::RowWith({{35, kPlayer}})) << s.Dump();
           }
         });
       },
       0,
       [&](const Install& install, Call&) {
         EXPECT_EQ(install.Read("Hscore.dat"),
                   kPlayer + "\r\n" + today + "\r\n" + ScoreText(1000) + "\r\n");
       }},
      {"a top hand with card numbers outside 1 to 52",
       {{"2.dat", badCards}},
       [](Call& call) {
         STEP(call, "the welcome screen", WelcomeShown, "\r");
         ASSERT_TRUE(call.WaitFor("yesterday's top hand", YesterdayShown));
         const Screen s = call.Shown();
         for (int x : {7, 21, 35, 49})
           for (int y = 4; y <= 10; ++y)
             EXPECT_EQ(s.Text(x, y, 11), std::string(11, ' ')) << x << "," << y << s.Dump();
         EXPECT_EQ(CardAt(s, 63, 4)->number(), 52) << s.Dump();
         EXPECT_TRUE(s.RowContains(13, "was by Lucky Lou")) << s.Dump();
         call.Keys("\r");
         STEP(call, "the wager prompt", WagerPromptShown, "Q");
         STEP(call, "the round box", RoundBoxShown, "N");
         STEP(call, "the high score", HighScoreShown, "N");
         ASSERT_TRUE(call.WaitFor("the goodbye", GoodbyeShown));
       },
       0,
       [&](const Install& install, Call&) { EXPECT_EQ(install.Read("2.dat"), badCards); }},
      {"Sysop.cfg with a line of 100,000 characters and $FFFF",
       {{"Sysop.cfg", "2\r\n" + std::string(100000, '7') +
                          "\r\npoker.ans\r\npoker.asc\r\n"
                          "$9\r\n$FFFF\r\n"}},
       [](Call& call) {
         ASSERT_TRUE(call.WaitFor("the welcome screen", WelcomeShown));
         const Screen s = call.Shown();
         // The long line is cut at 255 characters and the rest of it
         // skipped: the lines after it keep their places. $9 is tens or
         // better; $FFFF is out of range, so the default of 2 makeup days.
         EXPECT_TRUE(s.RowContains(16, "The Sysop has set Payoff to Ten and Better")) << s.Dump();
         EXPECT_TRUE(s.HasText(22, 17, "Makeup Days Enabled. Maximum set to 2")) << s.Dump();
         call.Keys("\r");
         STEP(call, "yesterday's top hand", YesterdayShown, "\r");
         // 255 sevens are out of range: the default of 25 hands.
         ASSERT_TRUE(call.WaitFor("the wager prompt", WagerPromptShown));
         EXPECT_TRUE(call.Shown().HasText(4, 14, "25")) << call.Shown().Dump();
         call.Keys("Q");
         STEP(call, "the round box", RoundBoxShown, "N");
         STEP(call, "the high score", HighScoreShown, "N");
         ASSERT_TRUE(call.WaitFor("the goodbye", GoodbyeShown));
       },
       0,
       [](const Install& install, Call& call) {
         EXPECT_EQ(Lines(install.Read("poker.ans")).size(), 22u);
         EXPECT_NE(call.Errors().find("Sysop.cfg line 2 (\"77777777777777777777...\")"),
                   std::string::npos)
             << call.Errors();
         EXPECT_NE(call.Errors().find("Sysop.cfg line 6 (\"$FFFF\")"), std::string::npos)
             << call.Errors();
       }},
      {"Sysop.cfg without bulletin paths",
       {{"Sysop.cfg", "2\r\n3\r\n\r\n\r\n9\r\n2\r\n"}},
       [](Call& call) { PlayShortCall(call, {}); },
       0,
       [](const Install& install, Call& call) {
         // No bulletin is written, and none goes down the caller's line.
         EXPECT_EQ(call.Bytes().find("@MOREOFF@"), std::string::npos);
         EXPECT_EQ(call.Bytes().find("TALVO Poker"), std::string::npos);
         EXPECT_FALSE(install.Has("poker.ans"));
         EXPECT_FALSE(install.Has("poker.asc"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install install;
    for (const auto& [name, bytes] : c.files) install.Write(name, bytes);
    Call call(install, kWednesday);
    c.walk(call);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(call.Exit(), c.exitCode);
    c.after(install, call);
  }
}

}  // namespace
