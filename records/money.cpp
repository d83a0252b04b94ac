#include "records/money.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "utility/real_number.h"
#include "utility/strings.h"

namespace {

constexpr int kSignificantDigits = 15;

}  // namespace

Money RoundToMoney(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (std::isnan(value)) return 0;
  if (value >= kTwoTo63) return INT64_MAX;
  if (value <= -kTwoTo63) return INT64_MIN;
  return static_cast<Money>(std::llround(value));
}

std::string ScoreText(Money amount) {
  // The magnitude as unsigned, so that the lowest amount has one too.
  const uint64_t magnitude =
      amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  std::string digits = magnitude == 0 ? "0" : std::to_string(magnitude);
  int exponent = magnitude == 0 ? 0 : static_cast<int>(digits.size()) - 1;
  if (digits.size() > static_cast<size_t>(kSignificantDigits)) {
    // Only amounts of 10^15 and more lose digits: rounded half up.
    const bool roundUp = digits[kSignificantDigits] >= '5';
    digits.resize(kSignificantDigits);
    if (roundUp) {
      size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exponent;
      } else {
        ++digits[i - 1];
      }
    }
  }
  digits.resize(kSignificantDigits, '0');
  std::string exponentDigits = std::to_string(exponent);
  return std::string(amount < 0 ? "-" : " ") + digits[0] + "." + digits.substr(1) + "E+" +
         std::string(4 - exponentDigits.size(), '0') + exponentDigits;
}

bool ReadScoreAmount(const std::string& text, Money& amount) {
  amount = 0;
  const size_t start = text.find_first_not_of(' ');
  double value = 0;
  if (start == std::string::npos || !ParseRealNumber(std::string_view(text).substr(start), value))
    return false;
  amount = RoundToMoney(value);
  return true;
}

std::string FormatMoney(const std::string& scoreText) {
  std::string s = scoreText;
  // The last two exponent digits; what is no number there counts as 0.
  int e = 0;
  if (s.size() > 21) {
    const std::string tail = s.substr(21, 2);
    size_t i = 0;
    if (SkipDigits(tail, i) && i == tail.size()) e = std::stoi(tail);
  }
  int cut = e + 3;
  if (cut > 18) cut = 17;
  if (const size_t dot = s.find('.'); dot != std::string::npos) s.erase(dot, 1);
  if (static_cast<size_t>(cut) <= s.size()) s.erase(static_cast<size_t>(cut) - 1);

  // Positions below are 1-based, as the commas are counted from the right.
  int count = 0;
  for (int p = static_cast<int>(s.size()) - 2; p > 1 && IsDigit(s[static_cast<size_t>(p) - 2]);
       p -= 3) {
    s.insert(static_cast<size_t>(p) - 1, 1, ',');
    ++count;
  }
  for (int i = 0; i < count; ++i)
    if (!s.empty() && s[0] == ' ') s.erase(0, 1);
  std::erase(s, ' ');
  return "$" + s;
}

std::string ShownMoney(Money amount) { return FormatMoney(ScoreText(amount)); }
