#include "game/table.h"

#include <array>
#include <cstdint>

#include "door/keyboard.h"
#include "door/screen.h"
#include "game/cards.h"
#include "game/deck.h"
#include "platform/clock.h"
#include "records/money.h"
#include "utility/strings.h"

namespace {

constexpr uint8_t kEnter = 13;
constexpr uint8_t kBackspace = 8;
constexpr int kBackspacePauseMs = 100;
constexpr int kCardRow = 4;
constexpr int kHoldRow = 12;
constexpr int kPanelTop = 14;
constexpr int kPanelBottom = 20;

const char* const kOddsLines[] = {
    "        One Pair.............1:1        Two Pair.............5:1 ",
    "       Three of a Kind......15:1        Straight............35:1",
    "                 Flush......50:1        Full House.........100:1 ",
    "        Four of a Kind.....200:1        Straight Flush.... 300:1 ",
    "                          Royal Flush....500:1",
};

// The rank and suit letters of each position, kept for the rebuild after
// the draw.
std::array<std::string, 5> PositionRanks;
std::array<std::string, 5> PositionSuits;

// Card column of position p (0..4); its "Hold" label stands 3 columns right.
int CardColumn(int p) { return 8 + 14 * p; }

void DealToPosition(int p) {
  DrawCard(CardColumn(p), kCardRow, "");
  GameState.HandCards[static_cast<size_t>(p)] = CurrentCard;
  PositionRanks[static_cast<size_t>(p)] = CurrentRank;
  PositionSuits[static_cast<size_t>(p)] = CurrentSuit;
}

void RebuildHandLetters() {
  GameState.HandRanks.clear();
  GameState.HandSuits.clear();
  for (size_t p = 0; p < 5; ++p) {
    GameState.HandRanks += PositionRanks[p];
    GameState.HandSuits += PositionSuits[p];
  }
}

std::string BoxRow(char left, char fill, char right) {
  return std::string(1, left) + std::string(25, fill) + std::string(1, right);
}

void RedrawPanel() {
  for (int row = kPanelTop; row <= kPanelBottom; ++row) {
    DoorGotoXY(2, row);
    DoorSetColor(3, 1);
    DoorWrite(Spaces(78));
  }
  DoorSetColor(3, 1);
  DoorGotoXY(4, 14);
  DoorWriteInt(GameState.TurnsLeft);
  DoorGotoXY(7, 14);
  DoorWrite("Turns Left");
  DoorGotoXY(4, 16);
  DoorSetColor(11, 1);
  DoorWrite("Wager -> ");
  DoorSetColor(15, 1);
  DoorWrite(WagerDigits);
  DoorGotoXY(70, 17);
  DoorSetColor(10, 1);
  DoorWrite("Cash Left");
  ShowCash();
  DoorGotoXY(5, 18);
  DoorSetColor(12, 1);
  DoorWrite("Options:");
  DoorSetColor(13, 1);
  DoorWrite(" 'R'");
  DoorSetColor(14, 1);
  DoorWrite("  to Repeat Last Wager");
  DoorGotoXY(14, 19);
  DoorSetColor(13, 1);
  DoorWrite("'Q'");
  DoorSetColor(11, 1);
  DoorWrite("  to Quit to BBS");
  DoorGotoXY(14, 20);
  DoorSetColor(13, 1);
  DoorWrite("'P'");
  DoorSetColor(14, 1);
  DoorWrite("  PayOff Odds");
  // Code page 437 single-line box: the hand name stands inside it.
  DoorSetColor(3, 1);
  DoorGotoXY(49, 18);
  DoorWrite(BoxRow('\xDA', '\xC4', '\xBF'));
  DoorGotoXY(49, 19);
  DoorWrite(BoxRow('\xB3', ' ', '\xB3'));
  DoorGotoXY(49, 20);
  DoorWrite(BoxRow('\xC0', '\xC4', '\xD9'));
  if (!LastWagerText.empty()) {
    DoorSetColor(15, 1);
    DoorGotoXY(24, 16);
    DoorWrite("Last Wager: " + LastWagerText);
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
  RepeatShown = false;
  WagerDigits.clear();
  if (!LastWagerText.empty()) {
    DoorGotoXY(lastWagerColumn, y);
    DoorWrite("Last Wager: " + LastWagerText);
  }
  for (;;) {
    DoorGotoXY(col, y);
    const uint8_t key = DoorReadKey();
    if (!LastWagerText.empty()) {
      DoorGotoXY(lastWagerColumn, y);
      DoorWrite(Spaces(12));
      DoorWrite(Spaces(static_cast<int>(LastWagerText.size()) + 5));
      DoorGotoXY(col, y);
    }
    // The odds come and go; the key itself is then refused below.
    if (key == 'P' || key == 'p') ShowPayoffOdds();
    DoorSetColor(15, 1);
    if (key == 'Q' || key == 'q') return "Q";
    if ((key == 'R' || key == 'r') && !LastWagerDigits.empty()) {
      RepeatShown = true;
      WagerDigits = LastWagerDigits;
      DoorGotoXY(col, y);
      DoorWrite(WagerDigits);
      // A lower-case r repeats only once.
      if (key == 'r') LastWagerDigits.clear();
      continue;
    }
    LastWagerDigits.clear();
    bool accept = key == kEnter && RepeatShown;
    if (!accept) {
      if (RepeatShown) {
        // Any other key discards the repeated wager and counts as typed.
        RepeatShown = false;
        WagerDigits.clear();
        DoorGotoXY(col - 1, y);
        DoorWrite(Spaces(maxLength));
        DoorGotoXY(col, y);
      }
      if (key == kEnter) {
        if (WagerDigits.empty()) continue;
        accept = true;
      }
    }
    if (accept) {
      LastWagerDigits = WagerDigits;
      LastWagerText = GroupedDollars(WagerDigits);
      DoorGotoXY(x, y);
      DoorWrite(Spaces(maxLength));
      return WagerDigits;
    }
    if (key == kBackspace && count > 0) {
      --count;
      --col;
      if (!WagerDigits.empty()) WagerDigits.pop_back();
      DoorGotoXY(col, y);
      DoorWrite(" ");
      platform::Delay(kBackspacePauseMs);
      continue;
    }
    if (static_cast<int>(WagerDigits.size()) >= maxLength || !IsDigit(key)) continue;
    ++count;
    DoorGotoXY(col, y);
    DoorWrite(std::string(1, static_cast<char>(key)));
    WagerDigits += static_cast<char>(key);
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
  for (const char* line : kOddsLines) {
    DoorGotoXY(4, row++);
    DoorWrite(line);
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
    DoorGotoXY(CardColumn(p) + 3, kHoldRow);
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
