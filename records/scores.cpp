/*
 * Turns the top ten and the high score into their file texts and back, and ranks a caller's cash
 * among the ten. Each parser reads lines in the order its writer puts them, so a change to one
 * needs the same change in the other. File access is left to the callers, which pass contents in
 * and store what comes back.
 */
#include "records/scores.h"

#include <string>
#include <utility>

#include "utility/text_file.h"

namespace {

const char* const kLineEnd = "\r\n";

}  // namespace

std::string NewTopTenContents() {
  std::string contents;
  for (size_t k = 0; k < TopTenList{}.size(); ++k)
    contents += std::string(" ") + kLineEnd + "0" + kLineEnd;
  return contents;
}

bool ParseTopTen(const std::string& contents, TopTenList& list) {
  TextReader reader(contents);
  for (TopTenEntry& entry : list) {
    entry.Name = reader.ReadLine(255);
    double amount = 0;
    // Entries before this one are already replaced when this fails, so the list is then only
    // partly read.
    if (!reader.ReadReal(amount)) return false;
    entry.Amount = RoundToMoney(amount);
  }
  return true;
}

std::string TopTenContents(const TopTenList& list) {
  std::string contents;
  for (const TopTenEntry& entry : list)
    contents += entry.Name + kLineEnd + ScoreText(entry.Amount) + kLineEnd;
  return contents;
}

std::string NewHighScoreContents() { return std::string(kLineEnd) + kLineEnd + "0" + kLineEnd; }

HighScore ParseHighScore(const std::string& contents) {
  TextReader reader(contents);
  HighScore high;
  high.Holder = reader.ReadLine(255);
  high.Date = reader.ReadLine(255);
  high.AmountText = reader.ReadLine(255);
  // Only the number falls back to 0; AmountText keeps the line as read, and HighScoreContents
  // writes that text, not Amount.
  if (!ReadScoreAmount(high.AmountText, high.Amount)) high.Amount = 0;
  return high;
}

std::string HighScoreContents(const HighScore& high) {
  return high.Holder + kLineEnd + high.Date + kLineEnd + high.AmountText + kLineEnd;
}

void EnterTopTen(TopTenList& list, const std::string& name, Money cash) {
  bool found = false;
  for (TopTenEntry& entry : list) {
    if (entry.Name != name) continue;
    found = true;
    entry = cash == 0 ? TopTenEntry{"  ", 0} : TopTenEntry{name, cash};
  }
  // The last entry is overwritten whatever it held; with 500, 300 and 200 above it, 400 then
  // climbs two places.
  if (!found && cash != 0) list.back() = {name, cash};

  // Bubbles from the bottom, starting over after every swap; equal amounts
  // never swap, so a newcomer stays below an entry of the same amount.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t k = list.size() - 1; k >= 1 && !swapped; --k) {
      if (list[k - 1].Amount < list[k].Amount) {
        std::swap(list[k - 1], list[k]);
        swapped = true;
      }
    }
  }
}

bool BeatsHighScore(const HighScore& high, Money cash) { return high.Amount < cash; }
