#include "utility/real_number.h"

#include <charconv>
#include <cstddef>
#include <system_error>

#include "utility/strings.h"

bool ParseRealNumber(std::string_view text, double& value) {
  value = 0;
  size_t i = 0;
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

  // from_chars takes a leading "-" but no "+"; the form is known to be good,
  // so "+-5" cannot slip through.
  if (text.front() == '+') text.remove_prefix(1);
  double parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // Out of range (far beyond what any score reaches) counts as no number.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}
