// The small screen helpers the game uses everywhere: the cash display, one
// remembered colour, centred text and the Enter prompt.
#pragma once

#include <string>

#include "records/money.h"

// The cash right-aligned to column 68 of row 17, in yellow on blue.
void ShowCash();
void DebitCash(Money amount);
void CreditCash(Money amount);
// The text at column (80 - length) div 2 of the row.
void CenterText(int row, const std::string& text);
void SaveColor();
void RestoreColor();
// "Press (Enter) to Continue" at (28, 23) until Enter, then the row erased.
void PressEnter();
// The "Press (Enter) to Continue" prompt at (x, y), left in yellow on black.
void ShowEnterPrompt(int x, int y);
