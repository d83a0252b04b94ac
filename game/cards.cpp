#include "game/cards.h"

#include "door/screen.h"
#include "game/deck.h"
#include "game/screen_helpers.h"
#include "utility/strings.h"

namespace {

constexpr int kCardWidth = 11;
constexpr int kCardRows = 7;
constexpr int kSuitSize = 13;
constexpr int kLastRedCard = 26;

// Rows 1 to 5 of each rank, 2 to ace: ' ' blank, 'c' centre, 'p' pair,
// 't' triple; a capital is that letter in the middle of the row.
constexpr const char* kRankRows[kSuitSize] = {
    " c c ",  // 2
    "c c c",  // 3
    " p p ",  // 4
    " pcp ",  // 5
    " ppp ",  // 6
    "pcp p",  // 7
    "pcpcp",  // 8
    " ttt ",  // 9
    "ppppp",  // 10
    "JACK ",  // J
    "QUEEN",  // Q
    "KING ",  // K
    " ACE ",  // A
};

constexpr const char* kRankLabels[kSuitSize] = {"2", "3", "4",  "5", "6", "7", "8",
                                                "9", "10", "J", "Q", "K", "A"};

// Code page 437 suit symbols of hearts, diamonds, spades, clubs.
constexpr char kSuitSymbols[4] = {'\x03', '\x04', '\x06', '\x05'};

std::string PatternRow(char code, char suit) {
  std::string s(1, suit);
  switch (code) {
    case 'c':
      return Spaces(5) + s + Spaces(5);
    case 'p':
      return Spaces(3) + s + Spaces(3) + s + Spaces(3);
    case 't':
      return Spaces(3) + s + " " + s + " " + s + Spaces(3);
    case ' ':
      return Spaces(kCardWidth);
    default:
      return Spaces(5) + std::string(1, code) + Spaces(5);
  }
}

}  // namespace

int CardNumberOf(const std::string& number) {
  if (number.empty() || number.size() > 2 || number[0] == '0') return 0;
  int value = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value <= 52 ? value : 0;
}

std::array<std::string, 7> CardFace(int cardNumber) {
  const int rank = (cardNumber - 1) % kSuitSize;
  const char suit = kSuitSymbols[(cardNumber - 1) / kSuitSize];
  const std::string mark = kRankLabels[rank] + std::string(1, suit);
  const int fill = kCardWidth - 1 - static_cast<int>(mark.size());
  std::array<std::string, 7> face;
  face[0] = " " + mark + Spaces(fill);
  for (int r = 1; r <= 5; ++r) face[static_cast<size_t>(r)] = PatternRow(kRankRows[rank][r - 1], suit);
  face[6] = Spaces(fill) + mark + " ";
  return face;
}

void DrawCard(int x, int y, const std::string& number) {
  if (number.empty())
    NextCard();
  else
    DeckState.CurrentCard = number;
  const int card = CardNumberOf(DeckState.CurrentCard);
  if (card == 0) return;
  SaveColor();
  DoorSetColor(card <= kLastRedCard ? 4 : 0, 7);
  const std::array<std::string, 7> face = CardFace(card);
  for (int r = 0; r < kCardRows; ++r) {
    DoorGotoXY(x, y + r);
    DoorWrite(face[static_cast<size_t>(r)]);
  }
  RestoreColor();
}

void ClearCard(int x, int y) {
  SaveColor();
  DoorSetColor(3, 1);
  for (int r = 0; r < kCardRows; ++r) {
    DoorGotoXY(x, y + r);
    DoorWrite(Spaces(kCardWidth));
  }
  RestoreColor();
}

void ResetHoldMarkers() {
  DoorSetColor(3, 1);
  for (int place = 0; place < 5; ++place) {
    DoorGotoXY(CardColumn(place) + kHoldLabelOffset, kHoldLabelRow);
    DoorWrite("Hold");
  }
}
