#include "utility/text_file.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "utility/real_number.h"
#include "utility/strings.h"

namespace {

constexpr char kCtrlZ = '\x1A';

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// from_chars takes a leading "-" but no "+"; after this the sign is known to
// be followed by a digit, so "+-5" cannot slip through.
std::string_view WithoutPlus(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  return token;
}

}  // namespace

TextReader::TextReader(std::string contents, bool ctrlZEnds)
    : data_(std::move(contents)), end_(data_.size()) {
  if (ctrlZEnds) {
    if (const size_t ctrlZ = data_.find(kCtrlZ); ctrlZ != std::string::npos) end_ = ctrlZ;
  }
}

bool TextReader::Eof() const { return pos_ >= end_; }

bool TextReader::Eoln() const { return Eof() || IsLineEnd(data_[pos_]); }

std::string TextReader::ReadLine(size_t maxLength) {
  const size_t start = pos_;
  while (!Eoln()) ++pos_;
  std::string line = data_.substr(start, std::min(pos_ - start, maxLength));
  SkipLine();
  return line;
}

bool TextReader::ReadInteger(int64_t& value) {
  value = 0;
  std::string token;
  if (!ReadToken(token)) return true;
  SkipLine();

  size_t i = 0;
  if (token[i] == '+' || token[i] == '-') ++i;
  if (!SkipDigits(token, i) || i != token.size()) return false;
  const std::string_view text = WithoutPlus(token);
  int64_t parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

bool TextReader::ReadWord(std::string& word) {
  word.clear();
  if (!ReadToken(word)) return false;
  SkipLine();
  return true;
}

bool TextReader::ReadReal(double& value) {
  value = 0;
  std::string token;
  if (!ReadToken(token)) return true;
  SkipLine();
  return ParseRealNumber(token, value);
}

uint8_t TextReader::ReadChar() {
  if (Eof()) return static_cast<uint8_t>(kCtrlZ);
  return static_cast<uint8_t>(data_[pos_++]);
}

// Skips spaces, tabs and line ends, then takes the token up to the next
// space, tab or line end. False when the file ends before a token starts.
bool TextReader::ReadToken(std::string& token) {
  while (!Eof() && (IsBlank(data_[pos_]) || IsLineEnd(data_[pos_]))) ++pos_;
  if (Eof()) return false;
  const size_t start = pos_;
  while (!Eoln() && !IsBlank(data_[pos_])) ++pos_;
  token.assign(data_, start, pos_ - start);
  return true;
}

// Skips the rest of the current line and its line end: CR LF, a lone CR or
// a lone LF.
void TextReader::SkipLine() {
  while (!Eoln()) ++pos_;
  if (Eof()) return;
  if (data_[pos_++] == '\r' && !Eof() && data_[pos_] == '\n') ++pos_;
}
