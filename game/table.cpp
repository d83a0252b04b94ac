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
#include "platform/wait.h"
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

void RedrawPanel(const std::string& wagerDigits) {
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
      case PanelOp::WagerDigits: DoorWrite(wagerDigits); break;
      case PanelOp::Cash: ShowCash(); break;
    }
  }
  if (!GameState.LastWagerText.empty()) {
    DoorSetColor(15, 1);
    DoorGotoXY(24, 16);
    DoorWrite("Last Wager: " + GameState.LastWagerText);
  }
}

// Where the cursor stands in the field: after the typed digits, at the
// start while a repeated wager is shown.
int CursorOffset(const WagerEntry& entry) {
  return entry.repeatShown ? 0 : static_cast<int>(entry.digits.size());
}

// Shows what a key did to the field at (x, y).
void DrawWagerStep(int x, int y, const WagerEntry& entry, WagerStep step) {
  DoorSetColor(15, 1);
  if (step.repeatDropped) {
    // The repeated wager is wiped from one column left of the field.
    DoorGotoXY(x - 1, y);
    DoorWrite(Spaces(entry.maxLength));
    DoorGotoXY(x, y);
  }
  const int cursor = x + CursorOffset(entry);
  switch (step.result) {
    case WagerKey::kRefused:
    case WagerKey::kQuit: break;
    case WagerKey::kRepeated:
      DoorGotoXY(x, y);
      DoorWrite(entry.digits);
      break;
    case WagerKey::kAccepted:
      DoorGotoXY(x, y);
      DoorWrite(Spaces(entry.maxLength));
      break;
    case WagerKey::kErased:
      DoorGotoXY(cursor, y);
      DoorWrite(" ");
      platform::Delay(kBackspacePauseMs);
      break;
    case WagerKey::kTyped:
      DoorGotoXY(cursor - 1, y);
      DoorWrite(entry.digits.substr(entry.digits.size() - 1));
      break;
  }
}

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

WagerStep StepWager(WagerEntry& entry, uint8_t key) {
  if (key == 'Q' || key == 'q') return {WagerKey::kQuit};
  if ((key == 'R' || key == 'r') && !entry.repeatable.empty()) {
    entry.repeatShown = true;
    entry.digits = entry.repeatable;
    if (key == 'r') entry.repeatable.clear();
    return {WagerKey::kRepeated};
  }
  entry.repeatable.clear();
  WagerStep step;
  if (entry.repeatShown) {
    entry.repeatShown = false;
    if (key == kEnter) {
      entry.repeatable = entry.digits;
      return {WagerKey::kAccepted};
    }
    // Any other key discards the repeated wager and counts as typed.
    entry.digits.clear();
    step.repeatDropped = true;
  }
  if (key == kEnter) {
    if (entry.digits.empty()) return step;
    entry.repeatable = entry.digits;
    step.result = WagerKey::kAccepted;
  } else if (key == kBackspace && !entry.digits.empty()) {
    entry.digits.pop_back();
    step.result = WagerKey::kErased;
  } else if (static_cast<int>(entry.digits.size()) < entry.maxLength && IsDigit(static_cast<char>(key))) {
    entry.digits += static_cast<char>(key);
    step.result = WagerKey::kTyped;
  }
  return step;
}

std::string ReadWager(int x, int y, int maxLength) {
  WagerEntry entry{maxLength, "", false, GameState.LastWagerDigits};
  const std::string& lastWager = GameState.LastWagerText;
  const int lastWagerColumn = x + maxLength + 5;
  if (!lastWager.empty()) {
    DoorGotoXY(lastWagerColumn, y);
    DoorWrite("Last Wager: " + lastWager);
  }
  for (;;) {
    DoorGotoXY(x + CursorOffset(entry), y);
    const uint8_t key = DoorReadKey();
    if (!lastWager.empty()) {
      DoorGotoXY(lastWagerColumn, y);
      DoorWrite(Spaces(12));
      DoorWrite(Spaces(static_cast<int>(lastWager.size()) + 5));
      DoorGotoXY(x + CursorOffset(entry), y);
    }
    // The odds come and go; the key itself is then refused.
    if (key == 'P' || key == 'p') ShowPayoffOdds(entry.digits);
    const WagerStep step = StepWager(entry, key);
    GameState.LastWagerDigits = entry.repeatable;
    DrawWagerStep(x, y, entry, step);
    if (step.result == WagerKey::kQuit) return "Q";
    if (step.result == WagerKey::kAccepted) {
      GameState.LastWagerText = GroupedDollars(entry.digits);
      return entry.digits;
    }
  }
}

void ShowPayoffOdds(const std::string& wagerDigits) {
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
  RedrawPanel(wagerDigits);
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
