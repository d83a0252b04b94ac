// Money texts and the small screen helpers the game uses everywhere.
#pragma once

#include <cstdint>
#include <string>

#include "game/game_state.h"

// The 23-character scientific text of an amount in the score files.
std::string ScoreText(Money amount);
// The amount a score file line holds: a decimal number (plain or with an
// exponent, leading blanks allowed, nothing after it) rounded to whole
// dollars; false when the text is no number or one beyond the range of a
// real.
bool ReadScoreAmount(const std::string& text, Money& amount);
// A number read from a score file rounded to whole dollars (half away from
// zero); NaN gives 0 and values beyond the 64-bit range are held at its ends.
Money RoundToMoney(double value);
// A ScoreText turned into its shown form, e.g. $1,234,567.
std::string FormatMoney(const std::string& scoreText);

void ShowCash();
void DebitCash(Money amount);
void CreditCash(Money amount);
void CenterText(int row, const std::string& text);
void SaveColor();
void RestoreColor();
void PressEnter();
// The "Press (Enter) to Continue" prompt at (x, y), left in yellow on black.
void ShowEnterPrompt(int x, int y);
