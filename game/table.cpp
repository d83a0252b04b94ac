#include "game/table.h"

#include <array>
#include <cstdint>

#include "door/keyboard.h"
#include "door/screen.h"
#include "game/cards.h"
#include "game/deck.h"
#include "game/evaluate.h"
#include "game/game_state.h"
#include "game/screen_helpers.h"
#include "platform/clock.h"
#include "utility/strings.h"

namespace {

constexpr uint8_t kEnter = 13;
constexpr uint8_t kBackspace = 8;
constexpr int kBackspacePauseMs = 100;
constexpr int kPanelTop = 14;
constexpr int kPanelBottom = 20;

// The payoff odds: each line a row of cells, each cell its label (dots and
// all) before the class's multiplier and what follows ":1".
struct OddsCell {
  const char* label;
  HandRank rank;
  const char* after;
};
struct OddsLine {
  OddsCell cells[2];
  int count;
};
const OddsLine kOddsLines[] = {
    {{{"        One Pair.............", HandRank::OnePair, ""},
      {"        Two Pair.............", HandRank::TwoPair, " "}}, 2},
    {{{"       Three of a Kind......", HandRank::ThreeOfAKind, ""},
      {"        Straight............", HandRank::Straight, ""}}, 2},
    {{{"                 Flush......", HandRank::Flush, ""},
      {"        Full House.........", HandRank::FullHouse, " "}}, 2},
    {{{"        Four of a Kind.....", HandRank::FourOfAKind, ""},
      {"        Straight Flush.... ", HandRank::StraightFlush, " "}}, 2},
    {{{"                          Royal Flush....", HandRank::RoyalFlush, ""}}, 1},
};

std::string OddsText(const OddsLine& line) {
  std::string text;
  for (int i = 0; i < line.count; ++i) {
    const OddsCell& cell = line.cells[i];
    text += cell.label + std::to_string(HandRankMultiplier(cell.rank)) + ":1" + cell.after;
  }
  return text;
}

void DealToPosition(int p) {
  DrawCard(CardColumn(p), kCardRow, "");
  const size_t place = static_cast<size_t>(p);
  GameState.HandCards[place] = DeckState.CurrentCard;
  GameState.PositionRanks[place] = DeckState.CurrentRank;
  GameState.PositionSuits[place] = DeckState.CurrentSuit;
}

void RebuildHandLetters() {
  GameState.HandRanks.clear();
  GameState.HandSuits.clear();
  for (size_t p = 0; p < 5; ++p) {
    GameState.HandRanks += GameState.PositionRanks[p];
    GameState.HandSuits += GameState.PositionSuits[p];
  }
}

std::string BoxRow(char left, char fill, char right) {
  return std::string(1, left) + std::string(25, fill) + std::string(1, right);
}

// One step of drawing the lower panel: a move, a colour, a text, a row of
// the box (its left, fill and right characters), or one of the panel's
// values at the cursor.
enum class PanelOp { Goto, Color, Text, BoxRow, TurnsLeft, WagerDigits, Cash };
struct PanelStep {
  PanelOp op;
  int a = 0, b = 0;  // column and row, or foreground and background
  const char* text = "";
};

// The panel below the cards, in the order it is drawn; the hand name
// stands inside the code page 437 single-line box at the right.
const PanelStep kPanelSteps[] = {
    {PanelOp::Color, 3, 1},      {PanelOp::Goto, 4, 14},      {PanelOp::TurnsLeft},
    {PanelOp::Goto, 7, 14},      {PanelOp::Text, 0, 0, "Turns Left"},
    {PanelOp::Goto, 4, 16},      {PanelOp::Color, 11, 1},     {PanelOp::Text, 0, 0, "Wager -> "},
    {PanelOp::Color, 15, 1},     {PanelOp::WagerDigits},
    {PanelOp::Goto, 70, 17},     {PanelOp::Color, 10, 1},     {PanelOp::Text, 0, 0, "Cash Left"},
    {PanelOp::Cash},
    {PanelOp::Goto, 5, 18},      {PanelOp::Color, 12, 1},     {PanelOp::Text, 0, 0, "Options:"},
    {PanelOp::Color, 13, 1},     {PanelOp::Text, 0, 0, " 'R'"},
    {PanelOp::Color, 14, 1},     {PanelOp::Text, 0, 0, "  to Repeat Last Wager"},
    {PanelOp::Goto, 14, 19},     {PanelOp::Color, 13, 1},     {PanelOp::Text, 0, 0, "'Q'"},
    {PanelOp::Color, 11, 1},     {PanelOp::Text, 0, 0, "  to Quit to BBS"},
    {PanelOp::Goto, 14, 20},     {PanelOp::Color, 13, 1},     {PanelOp::Text, 0, 0, "'P'"},
    {PanelOp::Color, 14, 1},     {PanelOp::Text, 0, 0, "  PayOff Odds"},
    {PanelOp::Color, 3, 1},
    {PanelOp::Goto, 49, 18},     {PanelOp::BoxRow, 0, 0, "\xDA\xC4\xBF"},
    {PanelOp::Goto, 49, 19},     {PanelOp::BoxRow, 0, 0, "\xB3 \xB3"},
    {PanelOp::Goto, 49, 20},     {PanelOp::BoxRow, 0, 0, "\xC0\xC4\xD9"},
};

void RedrawPanel() {
  for (int row = kPanelTop; row <= kPanelBottom; ++row) {
    DoorGotoXY(2, row);
    DoorSetColor(3, 1);
    DoorWrite(Spaces(78));
  }
  for (const PanelStep& step : kPanelSteps) {
    switch (step.op) {
      case PanelOp::Goto: DoorGotoXY(step.a, step.b); break;
      case PanelOp::Color: DoorSetColor(step.a, step.b); break;
      case PanelOp::Text: DoorWrite(step.text); break;
      case PanelOp::BoxRow: DoorWrite(BoxRow(step.text[0], step.text[1], step.text[2])); break;
      case PanelOp::TurnsLeft: DoorWriteInt(GameState.TurnsLeft); break;
      case PanelOp::WagerDigits: DoorWrite(GameState.WagerDigits); break;
      case PanelOp::Cash: ShowCash(); break;
    }
  }
  if (!GameState.LastWagerText.empty()) {
    DoorSetColor(15, 1);
    DoorGotoXY(24, 16);
    DoorWrite("Last Wager: " + GameState.LastWagerText);
  }
}

bool IsDigit(uint8_t key) { return key >= '0' && key <= '9'; }

}  // namespace

std::string GroupedDollars(const std::string& digits) {
  std::string grouped;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return "$" + grouped;
}

std::string PayoffText(Money payoff) {
  const std::string text = GroupedDollars(std::to_string(payoff));
  return payoff < 1000 ? "$ " + text.substr(1) : text;
}

std::string ReadWager(int x, int y, int maxLength) {
  int col = x;
  int count = 0;
  const int lastWagerColumn = x + maxLength + 5;
  GameState.RepeatShown = false;
  GameState.WagerDigits.clear();
  if (!GameState.LastWagerText.empty()) {
    DoorGotoXY(lastWagerColumn, y);
    DoorWrite("Last Wager: " + GameState.LastWagerText);
  }
  for (;;) {
    DoorGotoXY(col, y);
    const uint8_t key = DoorReadKey();
    if (!GameState.LastWagerText.empty()) {
      DoorGotoXY(lastWagerColumn, y);
      DoorWrite(Spaces(12));
      DoorWrite(Spaces(static_cast<int>(GameState.LastWagerText.size()) + 5));
      DoorGotoXY(col, y);
    }
    // The odds come and go; the key itself is then refused below.
    if (key == 'P' || key == 'p') ShowPayoffOdds();
    DoorSetColor(15, 1);
    if (key == 'Q' || key == 'q') return "Q";
    if ((key == 'R' || key == 'r') && !GameState.LastWagerDigits.empty()) {
      GameState.RepeatShown = true;
      GameState.WagerDigits = GameState.LastWagerDigits;
      DoorGotoXY(col, y);
      DoorWrite(GameState.WagerDigits);
      // A lower-case r repeats only once.
      if (key == 'r') GameState.LastWagerDigits.clear();
      continue;
    }
    GameState.LastWagerDigits.clear();
    bool accept = key == kEnter && GameState.RepeatShown;
    if (!accept) {
      if (GameState.RepeatShown) {
        // Any other key discards the repeated wager and counts as typed.
        GameState.RepeatShown = false;
        GameState.WagerDigits.clear();
        DoorGotoXY(col - 1, y);
        DoorWrite(Spaces(maxLength));
        DoorGotoXY(col, y);
      }
      if (key == kEnter) {
        if (GameState.WagerDigits.empty()) continue;
        accept = true;
      }
    }
    if (accept) {
      GameState.LastWagerDigits = GameState.WagerDigits;
      GameState.LastWagerText = GroupedDollars(GameState.WagerDigits);
      DoorGotoXY(x, y);
      DoorWrite(Spaces(maxLength));
      return GameState.WagerDigits;
    }
    if (key == kBackspace && count > 0) {
      --count;
      --col;
      if (!GameState.WagerDigits.empty()) GameState.WagerDigits.pop_back();
      DoorGotoXY(col, y);
      DoorWrite(" ");
      platform::Delay(kBackspacePauseMs);
      continue;
    }
    if (static_cast<int>(GameState.WagerDigits.size()) >= maxLength || !IsDigit(key)) continue;
    ++count;
    DoorGotoXY(col, y);
    DoorWrite(std::string(1, static_cast<char>(key)));
    GameState.WagerDigits += static_cast<char>(key);
    ++col;
  }
}

void ShowPayoffOdds() {
  for (int row = kPanelTop; row <= kPanelBottom; ++row) {
    DoorGotoXY(2, row);
    DoorSetColor(0, 0);
    DoorWrite(Spaces(78));
  }
  DoorSetColor(14, 0);
  CenterText(14, "Payoff Odds");
  DoorSetColor(13, 0);
  int row = 15;
  for (const OddsLine& line : kOddsLines) {
    DoorGotoXY(4, row++);
    DoorWrite(OddsText(line));
  }
  PressEnter();
  RedrawPanel();
}

void DealHand() {
  DoorSetColor(14, 1);
  DoorGotoXY(51, 19);
  DoorWrite(Spaces(23));
  for (int p = 0; p < 5; ++p) DealToPosition(p);
  RebuildHandLetters();
  DoorSetColor(14, 1);
  DoorGotoXY(12, 15);
  DoorWrite("Select Cards to Hold (   ), Then Press   or       to Draw");
  DoorSetColor(12, 1);
  DoorGotoXY(34, 15);
  DoorWrite("1-5");
  DoorGotoXY(51, 15);
  DoorWrite("D");
  DoorGotoXY(56, 15);
  DoorWrite("Enter");
  DoorGotoXY(1, 1);
}

void SelectHoldsAndDraw() {
  GameState.Held.fill(false);
  for (;;) {
    const std::string key = UpperText(std::string(1, static_cast<char>(DoorReadKey())));
    if (key == "D" || key[0] == static_cast<char>(kEnter)) break;
    if (key[0] < '1' || key[0] > '5') continue;
    const int p = key[0] - '1';
    bool& held = GameState.Held[static_cast<size_t>(p)];
    held = !held;
    DoorGotoXY(CardColumn(p) + kHoldLabelOffset, kHoldLabelRow);
    if (held)
      DoorSetColor(14, 9);
    else
      DoorSetColor(3, 1);
    DoorWrite("Hold");
  }
  DoorGotoXY(9, 15);
  DoorWrite(Spaces(68));
  for (int p = 0; p < 5; ++p)
    if (!GameState.Held[static_cast<size_t>(p)]) ClearCard(CardColumn(p), kCardRow);
  for (int p = 0; p < 5; ++p)
    if (!GameState.Held[static_cast<size_t>(p)]) DealToPosition(p);
  RebuildHandLetters();
}

void ShowResult() {
  SaveColor();
  DoorSetColor(15, 1);
  DoorGotoXY(17, 16);
  DoorWrite("You Drew ");
  DoorSetColor(13, 1);
  DoorWrite(TrimText(GameState.HandName, true));
  DoorSetColor(15, 1);
  DoorWrite(" and it paid ");
  DoorSetColor(14, 1);
  DoorWrite(PayoffText(GameState.Payoff));
  RestoreColor();
}
