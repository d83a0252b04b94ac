#include "records/money.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "door/keyboard.h"
#include "door/screen.h"
#include "utility/strings.h"

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kCashRow = 17;
constexpr int kCashEndColumn = 68;

struct ColorPair {
  int foreground = 7;
  int background = 0;
};
ColorPair savedColor;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Moves past a run of decimal digits; true when there was at least one.
bool SkipDigits(const std::string& text, size_t& i) {
  const size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i > start;
}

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
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (!SkipDigits(text, i)) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!SkipDigits(text, i)) return false;
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!SkipDigits(text, i)) return false;
  }
  if (i != text.size()) return false;

  // from_chars takes a "-" but no "+".
  const char* first = text.data() + start;
  if (*first == '+') ++first;
  double value = 0;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  // Beyond the range of double (far beyond any score) counts as no number,
  // as the score-file reader has it.
  if (error != std::errc() || end != text.data() + text.size()) return false;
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

void ShowCash() {
  SaveColor();
  DoorSetColor(14, 1);
  const std::string shown = FormatMoney(ScoreText(GameState.Cash));
  DoorGotoXY(kCashEndColumn + 1 - static_cast<int>(shown.size()), kCashRow);
  DoorWrite(shown);
  RestoreColor();
}

void DebitCash(Money amount) {
  SaveColor();
  DoorSetColor(14, 1);
  GameState.Cash -= amount;
  DoorGotoXY(35, kCashRow);
  DoorWrite(Spaces(35));
  DoorGotoXY(69, kCashRow);
  ShowCash();
}

void CreditCash(Money amount) {
  GameState.Cash += amount;
  DoorGotoXY(35, kCashRow);
  DoorWrite(Spaces(35));
  DoorGotoXY(69, kCashRow);
  ShowCash();
}

void CenterText(int row, const std::string& text) {
  // 16-bit unsigned, as the column always was: a text longer than the
  // screen wraps the difference.
  const uint16_t width = static_cast<uint16_t>(80u - static_cast<uint16_t>(text.size()));
  DoorGotoXY(width / 2, row);
  DoorWrite(text);
}

void SaveColor() { savedColor = {DoorGetForeground(), DoorGetBackground()}; }

void RestoreColor() { DoorSetColor(savedColor.foreground, savedColor.background); }

void ShowEnterPrompt(int x, int y) {
  DoorSetColor(12, 0);
  DoorGotoXY(x, y);
  DoorWrite("Press (");
  DoorSetColor(15, 0);
  DoorWrite("Enter");
  DoorSetColor(12, 0);
  DoorWrite(") to Continue");
  DoorSetColor(14, 0);
}

void PressEnter() {
  ShowEnterPrompt(28, 23);
  while (DoorReadKey() != '\r') {
  }
  DoorGotoXY(1, 23);
  DoorWrite(Spaces(78));
}
