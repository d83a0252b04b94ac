// Money and its texts: the scientific text of the score files and the shown
// form with a dollar sign and thousands commas.
#pragma once

#include <cstdint>
#include <string>

// Whole dollars.
using Money = int64_t;

// What every bank account holds at the start of a week, and what a new
// player starts with.
constexpr Money kWeeklyCash = 1000;

// No game reaches amounts beyond these: a bank account or score outside them
// is damaged data. Far from the ends of Money, so that a call's wins and
// losses on any amount inside cannot overflow.
constexpr Money kMoneyLimit = 1'000'000'000'000'000;
constexpr bool MoneyInRange(Money amount) {
  return amount >= -kMoneyLimit && amount <= kMoneyLimit;
}
// A win or a loss on a bank account: the sum, held inside the limits, so
// that no amount the game writes back is damaged.
constexpr Money AddMoney(Money amount, Money change) {
  Money sum = 0;
  if (__builtin_add_overflow(amount, change, &sum)) return change < 0 ? -kMoneyLimit : kMoneyLimit;
  return sum < -kMoneyLimit ? -kMoneyLimit : sum > kMoneyLimit ? kMoneyLimit : sum;
}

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
// An amount in its shown form: FormatMoney of its ScoreText.
std::string ShownMoney(Money amount);
