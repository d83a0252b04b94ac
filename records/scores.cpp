#include "records/scores.h"

#include <string>
#include <utility>

#include "door/caller_info.h"
#include "door/keyboard.h"
#include "door/screen.h"
#include "platform/files.h"
#include "platform/process.h"
#include "records/money.h"
#include "records/player.h"
#include "utility/strings.h"
#include "utility/text_file.h"

namespace {

const char* const kTopTenFile = "TopTen.dat";
const char* const kHighScoreFile = "Hscore.dat";
const char* const kLineEnd = "\r\n";

std::string NewTopTen() {
  std::string contents;
  for (size_t k = 0; k < TopTenList{}.size(); ++k)
    contents += std::string(" ") + kLineEnd + "0" + kLineEnd;
  return contents;
}

std::string TopTenContents(const TopTenList& list) {
  std::string contents;
  for (const TopTenEntry& entry : list)
    contents += entry.Name + kLineEnd + ScoreText(entry.Amount) + kLineEnd;
  return contents;
}

}  // namespace

std::string ReadDataFile(const std::string& name) {
  std::string contents;
  if (const int error = platform::ReadWholeFile(name, contents); error != platform::kDosOk)
    platform::RunError(error);
  return contents;
}

void WriteDataFile(const std::string& name, const std::string& contents) {
  if (const int error = platform::ReplaceFile(name, contents); error != platform::kDosOk)
    platform::RunError(error);
}

TopTenList ReadTopTen() {
  if (!platform::FileExists(kTopTenFile)) WriteDataFile(kTopTenFile, NewTopTen());
  TextReader reader(ReadDataFile(kTopTenFile));
  TopTenList list;
  for (TopTenEntry& entry : list) {
    entry.Name = reader.ReadLine(255);
    double amount = 0;
    if (!reader.ReadReal(amount)) platform::RunError(platform::kDosInvalidNumber);
    entry.Amount = RoundToMoney(amount);
  }
  return list;
}

HighScore ReadHighScore() {
  if (!platform::FileExists(kHighScoreFile))
    WriteDataFile(kHighScoreFile, std::string(kLineEnd) + kLineEnd + "0" + kLineEnd);
  TextReader reader(ReadDataFile(kHighScoreFile));
  HighScore high;
  high.Holder = reader.ReadLine(255);
  high.Date = reader.ReadLine(255);
  high.AmountText = reader.ReadLine(255);
  if (!ReadScoreAmount(high.AmountText, high.Amount)) high.Amount = 0;
  return high;
}

void EnterTopTen(TopTenList& list, const std::string& name, Money cash) {
  bool found = false;
  for (TopTenEntry& entry : list) {
    if (entry.Name != name) continue;
    found = true;
    entry = cash == 0 ? TopTenEntry{"  ", 0} : TopTenEntry{name, cash};
  }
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

void UpdateTopTen() {
  TopTenList list = ReadTopTen();
  EnterTopTen(list, PlayerKey(), GameState.Cash);
  WriteDataFile(kTopTenFile, TopTenContents(list));
}

void UpdateHighScore() {
  DoorSetColor(15, 0);
  HighScore high = ReadHighScore();
  if (high.Amount < GameState.Cash) {
    high = {CallerInfo.UserName, SignOnState.Today, ScoreText(GameState.Cash), GameState.Cash};
    WriteDataFile(kHighScoreFile,
                  high.Holder + kLineEnd + high.Date + kLineEnd + high.AmountText + kLineEnd);
  }
  if (high.Amount == 0) return;

  struct Line {
    int row, color;
    std::string text;
  };
  const Line lines[] = {
      {3, 14, "Alltime High Score By"},
      {4, 5, high.Holder},
      {5, 14, "On"},
      {6, 5, high.Date},
      {7, 14, "With a Score of:"},
      {8, 5, FormatMoney(high.AmountText)},
      {15, 12, "View Top Ten Players? Y/N "},
  };
  DoorClearScreen();
  for (const Line& line : lines) {
    DoorSetColor(line.color, 0);
    CenterText(line.row, line.text);
  }
  const uint8_t key = DoorReadKey();
  if (key == 'Y' || key == 'y') ShowTopTen();
  DoorClearScreen();
}

void ShowTopTen() {
  if (!platform::FileExists(kTopTenFile)) return;
  const TopTenList list = ReadTopTen();
  const size_t w = FormatMoney(ScoreText(list[0].Amount)).size();

  DoorClearScreen();
  DoorSetColor(14, 0);
  CenterText(2, "Top Ten Players  ");
  DoorSetColor(2, 0);
  for (size_t k = 1; k <= list.size(); ++k) {
    const std::string amount = FormatMoney(ScoreText(list[k - 1].Amount));
    const std::string pad = amount.size() < w ? Spaces(static_cast<int>(w - amount.size())) : "";
    // Entry 10 starts a column early so that its "10." lines up.
    DoorGotoXY(k == 10 ? 17 : 18, 5 + static_cast<int>(k));
    DoorWrite(std::to_string(k) + ". " + FitText(list[k - 1].Name, 30) + pad + amount);
  }
  ShowEnterPrompt(27, 20);
  DoorReadKey();
}
