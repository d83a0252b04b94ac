/*
 * Checks card faces as text, then how cards land on the local screen and in the bytes sent to the
 * caller. A card number n from 1 to 52 holds its suit as (n - 1) / 13 and its rank as (n - 1) %
 * 13, ranks running from two up to ace: 39 is suit 2, rank 12, the ace of spades. Drawing with an
 * empty text also moves the deal position, so the tests set that position first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "door/screen.h"
#include "game/cards.h"
#include "game/deck.h"
#include "support/door_fixture.h"

namespace {

const std::string kHeart = "\x03";
const std::string kSpade = "\x06";

TEST(CardFace, RowsOfTheTwoTenJackAndAce) {
  using Face = std::array<std::string, 7>;
  const std::string h = kHeart;
  EXPECT_EQ(CardFace(1), (Face{" 2" + h + "        ", "           ", "     " + h + "     ",
                               "           ", "     " + h + "     ", "           ",
                               "        2" + h + " "}));
  // Ten pips fill five rows of two. The two-digit mark takes one blank less beside it, which keeps
  // the row at 11 columns.
  const std::string pair = "   " + h + "   " + h + "   ";
  EXPECT_EQ(CardFace(9), (Face{" 10" + h + "       ", pair, pair, pair, pair, pair,
                               "       10" + h + " "}));
  EXPECT_EQ(CardFace(10), (Face{" J" + h + "        ", "     J     ", "     A     ",
                                "     C     ", "     K     ", "           ",
                                "        J" + h + " "}));
  const std::string s = kSpade;
  EXPECT_EQ(CardFace(39), (Face{" A" + s + "        ", "           ", "     A     ",
                                "     C     ", "     E     ", "           ",
                                "        A" + s + " "}));
  const std::string c = "\x05";
  const std::string triple = "   " + c + " " + c + " " + c + "   ";
  EXPECT_EQ(CardFace(47), (Face{" 9" + c + "        ", "           ", triple, triple, triple,
                                "           ", "        9" + c + " "}));
}

TEST(CardFace, EveryCardHasElevenColumnsAndItsOwnPips) {
  // Pips of 2..10 and none on the faces and the ace, plus the two marks.
  const int pips[13] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0};
  // Indexed by suit, so spades (06h) stand before clubs (05h), against the order of the character
  // codes.
  const char symbols[4] = {'\x03', '\x04', '\x06', '\x05'};
  for (int n = 1; n <= 52; ++n) {
    int own = 0, other = 0;
    for (const std::string& row : CardFace(n)) {
      EXPECT_EQ(row.size(), 11u) << n;
      for (char ch : row) {
        if (ch == symbols[(n - 1) / 13]) ++own;
        else if (std::find(std::begin(symbols), std::end(symbols), ch) != std::end(symbols)) ++other;
      }
    }
    // The two corner marks each add one symbol: card 9, the ten of hearts, has 10 + 2.
    EXPECT_EQ(own, pips[(n - 1) % 13] + 2) << n;
    EXPECT_EQ(other, 0) << n;
  }
}

TEST(CardNumberOf, OnlyTheTextsOneToFiftyTwo) {
  EXPECT_EQ(CardNumberOf("1"), 1);
  EXPECT_EQ(CardNumberOf("52"), 52);
  // Texts that a lenient number reader would accept, such as 01 or a 5 with a blank, must also
  // give 0, the answer for no card.
  for (const char* text : {"", "0", "53", "99", "01", "-1", " 5", "5 ", "1a", "100", "\xff"})
    EXPECT_EQ(CardNumberOf(text), 0) << text;
}

class Cards : public DoorTest {
 protected:
  // The characters of columns x..x+10 of a row.
  static std::string CardRow(int x, int row) { return RowText(row).substr(static_cast<size_t>(x - 1), 11); }
};

TEST_F(Cards, DrawCardWithoutANumberDealsTheNextCard) {
  InitDeck();
  DeckState.DealPosition = 1;
  DoorSetColor(3, 1);
  DrawCard(8, 4, "");
  EXPECT_EQ(DeckState.DealPosition, 2);
  EXPECT_EQ(DeckState.CurrentCard, "2");
  const std::array<std::string, 7> face = CardFace(2);
  for (int r = 0; r < 7; ++r) {
    EXPECT_EQ(CardRow(8, 4 + r), face[static_cast<size_t>(r)]);
    // An attribute is background * 16 + foreground: light grey 7 and red 4 give 74h.
    for (int x = 8; x <= 18; ++x) EXPECT_EQ(AttrAt(x, 4 + r), 0x74);  // red on light grey
  }
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x13);  // the colour comes back
}

TEST_F(Cards, DrawCardWithANumberDealsNothingAndSendsTheRowsByPosition) {
  Remote();
  InitDeck();
  DeckState.DealPosition = 1;
  DoorSetColor(3, 1);
  // Drops what the set-up has sent, so that the comparison starts with DrawCard's own bytes.
  FakeComSent().clear();
  DrawCard(22, 4, "39");
  EXPECT_EQ(DeckState.DealPosition, 1);
  EXPECT_EQ(DeckState.CurrentCard, "39");
  std::string expected = "\x1b[0;30;47m";
  const std::array<std::string, 7> face = CardFace(39);
  for (int r = 0; r < 7; ++r) expected += "\x1b[" + std::to_string(4 + r) + ";22H" + face[static_cast<size_t>(r)];
  // The colour set before, 3 on 1, goes out as 36 and 44: the screen counts cyan as 3 and blue as
  // 1, ANSI as 6 and 4.
  expected += "\x1b[0;36;44m";
  EXPECT_EQ(FakeComSent(), expected);
  EXPECT_EQ(AttrAt(22, 4), 0x70);  // black on light grey
}

TEST_F(Cards, DrawCardOfAnyOtherTextDrawsNothing) {
  Remote();
  for (const char* text : {"0", "53", "x", "01", "255"}) {
    FakeComSent().clear();
    DrawCard(8, 4, text);
    EXPECT_EQ(FakeComSent(), "") << text;
  }
  // A deck not yet set up deals empty cards, and nothing is drawn.
  DeckState.Deck = {};
  DeckState.DeckOrder = {};
  DeckState.DealPosition = 0;
  DrawCard(8, 4, "");
  EXPECT_EQ(FakeComSent(), "");
  EXPECT_EQ(RowText(4), Row(""));
}

TEST_F(Cards, ClearCardBlanksExactlyTheCardArea) {
  for (int row = 3; row <= 11; ++row) {
    DoorGotoXY(1, row);
    // 79 characters leave column 80 blank and keep the cursor from wrapping to the next row.
    DoorWrite(std::string(79, 'X'));
  }
  DoorSetColor(14, 0);
  ClearCard(36, 4);
  for (int row = 3; row <= 11; ++row) {
    std::string expected = std::string(79, 'X') + " ";
    // Column 36 is index 35. The card covers 11 columns in the seven rows 4 to 10, so rows 3 and
    // 11 must keep their X's.
    if (row >= 4 && row <= 10) expected.replace(35, 11, 11, ' ');
    EXPECT_EQ(RowText(row), expected) << row;
  }
  EXPECT_EQ(AttrAt(36, 4), 0x13);
  EXPECT_EQ(AttrAt(46, 10), 0x13);
  // The first column past the card keeps the colour its X was written in.
  EXPECT_EQ(AttrAt(47, 10), 0x07);
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x0E);
}

TEST_F(Cards, ResetHoldMarkersWritesFiveLabelsInCyanOnBlue) {
  Remote();
  ResetHoldMarkers();
  EXPECT_EQ(FakeComSent(),
            "\x1b[0;36;44m\x1b[12;11HHold\x1b[12;25HHold\x1b[12;39HHold\x1b[12;53HHold\x1b[12;67HHold");
  // Five labels of 4 and four gaps of 10 make 60 columns: a label every 14 columns, the same step
  // as between cards at 8, 22 and 36.
  EXPECT_EQ(RowText(12).substr(10, 60), std::string("Hold") + std::string(10, ' ') + "Hold" +
                                            std::string(10, ' ') + "Hold" + std::string(10, ' ') +
                                            "Hold" + std::string(10, ' ') + "Hold");
  EXPECT_EQ(platform::ConsoleTextAttr(), 0x13);
}

}  // namespace
