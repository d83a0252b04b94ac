// Playing cards drawn as 11 x 7 blocks of text on the game screen.
#pragma once

#include <array>
#include <string>

// The table's five card places: the column of place 0..4 (row 4); each
// place's "Hold" label stands 3 columns right of it, on row 12.
constexpr int CardColumn(int place) { return 8 + 14 * place; }
constexpr int kCardRow = 4;
constexpr int kHoldLabelRow = 12;
constexpr int kHoldLabelOffset = 3;

// The seven 11-character rows of a card's face (card number 1..52).
std::array<std::string, 7> CardFace(int cardNumber);
// The card number of the texts "1".."52"; 0 for any other text.
int CardNumberOf(const std::string& number);

// Draws a card with its top-left corner at (x, y): the given number, or with
// an empty number the next card dealt. Any other text draws nothing.
void DrawCard(int x, int y, const std::string& number);
// Blanks a card area in cyan on blue.
void ClearCard(int x, int y);
// All five "Hold" labels unhighlighted; leaves the colour at 3 on 1.
void ResetHoldMarkers();
