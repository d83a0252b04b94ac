/*
 * Builds the two score bulletins as lists of lines and joins each list into one text. Both
 * builders take the same names, amounts and high-score line from Entries and differ in their
 * indents and escape sequences. WriteBulletins reads the scores once, inside one transaction, and
 * writes both texts from that reading.
 */
#include "records/bulletins.h"

#include <string>
#include <vector>

#include "records/money.h"
#include "records/store.h"
#include "utility/strings.h"

namespace {

const std::string kCredit = "Talvo Poker - five-card draw for your BBS";
constexpr int kNameWidth = 30;
const std::string kDoubleLine(66, '\xCD');
const std::string kSingleLine(76, '\xC4');

// The texts both bulletins list: names 30 wide and amounts right-aligned
// under the first one.
struct BulletinEntries {
  // Indexed from 0, while EntryText takes places counted from 1.
  std::string Name[10];
  std::string Pad[10];
  std::string Amount[10];
  std::string HighLine;  // L: "<holder> with a Score of <amount>"
};

BulletinEntries Entries(const TopTenList& list, const HighScore& high) {
  BulletinEntries entries;
  for (size_t k = 0; k < list.size(); ++k) {
    entries.Name[k] = FitText(list[k].Name, kNameWidth);
    entries.Amount[k] = ShownMoney(list[k].Amount);
  }
  // The first amount sets the width of the column: under $12,000 (7 characters), $950 (4) gets
  // three blanks. A wider amount further down gets no padding and sticks out to the right; the
  // size test also keeps the unsigned subtraction from wrapping.
  const size_t w = entries.Amount[0].size();
  for (size_t k = 0; k < list.size(); ++k)
    if (entries.Amount[k].size() < w)
      entries.Pad[k] = Spaces(static_cast<int>(w - entries.Amount[k].size()));
  entries.HighLine = high.Holder + " with a Score of " + FormatMoney(high.AmountText);
  return entries;
}

// Entry k (from 1) as both bulletins list it after their own indent.
std::string EntryText(const BulletinEntries& entries, size_t k) {
  return std::to_string(k) + ".  " + entries.Name[k - 1] + entries.Pad[k - 1] +
         entries.Amount[k - 1];
}

// The lines of the top ten: the indent of entry 10 is one blank shorter.
void AddEntries(std::vector<std::string>& lines, const BulletinEntries& entries,
                const std::string& prefix, int indent) {
  // The shorter indent makes up for the second digit: with an indent of 20, entry 9 has 20 + 4
  // characters before its name and entry 10 has 19 + 5.
  for (size_t k = 1; k <= 10; ++k)
    lines.push_back(prefix + Spaces(k == 10 ? indent - 1 : indent) + EntryText(entries, k));
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its line end too.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

std::string AnsiBulletin(const TopTenList& list, const HighScore& high) {
  const BulletinEntries entries = Entries(list, high);
  const std::string& l = entries.HighLine;
  // Blanks that centre the line on 80 columns, less two: a line of 40 gets 20 - 2 = 18. At 76
  // characters the result is 0; a longer line would make it negative, so it starts at the left
  // edge instead.
  const int n = l.size() <= 76 ? (80 - static_cast<int>(l.size())) / 2 - 2 : 0;
  std::vector<std::string> lines = {
      "@MOREOFF@",
      "\x1b[?7h\x1b[40m\x1b[2J\x1b[29C\x1b[0;1;32m    TALVO Poker",
      "\x1b[22C\x1b[35m   This Weeks Top Ten Winners",
      " \x1b[0m   " + kDoubleLine + "\x1b[0m",
      "  ",
      " ",
  };
  AddEntries(lines, entries, "\x1b[8C\x1b[1m", 10);
  lines.push_back(" ");
  lines.push_back("\x1b[7h\x1b[255D\x1b[0;35m    " + kDoubleLine);
  lines.push_back("\x1b[26C\x1b[1mAllTime High Score By:");
  lines.push_back("\x1b[33m" + Spaces(n) + l);
  lines.push_back("\x1b[7h\x1b[255D\x1b[0;35m" + kSingleLine);
  lines.push_back(" \x1b[1;36m" + kCredit + "\x1b[0m");
  return Joined(lines);
}

std::string MonoBulletin(const TopTenList& list, const HighScore& high) {
  const BulletinEntries entries = Entries(list, high);
  const std::string& l = entries.HighLine;
  // Centred without the two columns taken off: a line of 40 gets 20 blanks, and one of 80 or more
  // gets none.
  const int n = l.size() <= 80 ? (80 - static_cast<int>(l.size())) / 2 : 0;
  std::vector<std::string> lines = {
      "@MOREOFF@",
      Spaces(36) + "TALVO Poker",
      Spaces(27) + "This Weeks Top Ten Winners",
      Spaces(8) + kDoubleLine,
      "  ",
      " ",
  };
  AddEntries(lines, entries, "", 20);
  lines.push_back(" ");
  lines.push_back(Spaces(8) + kDoubleLine);
  lines.push_back(Spaces(29) + "AllTime High Score By:");
  lines.push_back(Spaces(n) + l);
  lines.push_back(kSingleLine);
  lines.push_back(" " + kCredit + "\x1b[0m");
  return Joined(lines);
}

void WriteBulletins(const GameSettingsRecord& settings) {
  // Held over the check, both reads and both writes. Without a top ten it returns before either
  // bulletin is touched.
  const store::Transaction transaction;
  if (!store::TopTenExists()) return;
  const TopTenList list = store::ReadTopTen();
  const HighScore high = store::ReadHighScore();
  store::WriteBulletin(settings.AnsiBulletinPath, AnsiBulletin(list, high));
  store::WriteBulletin(settings.MonoBulletinPath, MonoBulletin(list, high));
}
