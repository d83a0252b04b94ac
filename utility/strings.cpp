#include "utility/strings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr int kMaxText = 255;
constexpr size_t kMaxNumberText = 80;

int ClampToText(int n) { return std::clamp(n, 0, kMaxText); }

// Byte-wise ordering, as the DOS run time compared strings: unsigned bytes,
// the first difference decides, a longer text with an equal start is greater.
bool BytesGreater(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca > cb;
  }
  return a.size() > b.size();
}

}  // namespace

bool SkipDigits(std::string_view text, size_t& i) {
  const size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i > start;
}

std::string WithTrailingSlash(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

std::string Spaces(int n) { return std::string(static_cast<size_t>(ClampToText(n)), ' '); }

std::string FitText(const std::string& text, int width) {
  std::string result = text;
  result.resize(static_cast<size_t>(ClampToText(width)), ' ');
  std::replace(result.begin(), result.end(), '\0', ' ');
  return result;
}

std::string UpperText(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string TrimText(const std::string& text, bool squeeze) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  std::string result = text.substr(first, last - first + 1);
  if (squeeze) {
    auto pairOfSpaces = [](char a, char b) { return a == ' ' && b == ' '; };
    result.erase(std::unique(result.begin(), result.end(), pairOfSpaces), result.end());
  }
  return result;
}

int16_t TextToInt(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c != ' ') digits.push_back(c);
  }
  if (const size_t point = digits.find('.'); point != std::string::npos) digits.resize(point);
  if (digits.size() >= 5 && BytesGreater(digits, "32767")) return 0;

  size_t i = 0;
  bool negative = false;
  if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) {
    negative = digits[i] == '-';
    ++i;
  }
  if (i == digits.size()) return 0;
  // Only the low 16 bits are kept, so the sum may wrap freely in unsigned
  // arithmetic however long the text is.
  uint16_t magnitude = 0;
  for (; i < digits.size(); ++i) {
    const char c = digits[i];
    if (c < '0' || c > '9') return 0;
    magnitude = static_cast<uint16_t>(magnitude * 10u + static_cast<unsigned>(c - '0'));
  }
  if (negative) magnitude = static_cast<uint16_t>(0u - magnitude);
  return static_cast<int16_t>(magnitude);
}

std::string IntToText(int16_t value, int width) {
  std::string digits = std::to_string(value);
  const size_t wanted = std::min(static_cast<size_t>(std::max(width, 0)), kMaxNumberText);
  if (digits.size() < wanted) digits.insert(0, wanted - digits.size(), ' ');
  return digits;
}
