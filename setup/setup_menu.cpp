#include "setup/setup_menu.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/wait.h"
#include "records/data_files.h"
#include "records/door_check.h"
#include "records/player.h"
#include "records/store.h"
#include "setup/sysop_commands.h"
#include "utility/door_config_file.h"
#include "utility/drop_file_types.h"
#include "utility/startup.h"
#include "utility/strings.h"

namespace {

// The answers, held until their file is written: Sysop.cfg's six lines,
// then Poker.cfg's five.
struct SetupFormRecord {
  int16_t PlaysPerDay = 0;
  int16_t BetsPerPlay = 0;
  std::string AnsiBulletinPath;
  std::string MonoBulletinPath;
  int16_t LowPairNumber = 0;
  int16_t MaxMakeupDays = 0;
  std::string BbsType;
  std::string DropFilePath;
  std::string BbsName;
  std::string SysopName;
  int32_t LockedBaudRate = 0;
};

SetupFormRecord SetupForm;

enum class AnswerKind { kText, kNumber16, kNumber32, kDropFileType, kBulletinPath };

constexpr int kNoSetting = -1;

// One question: its text (two rows for the first of the door configuration),
// attribute, answer column, the field of the form its answer goes to, and
// the pause after it.
struct Question {
  const char* text;
  const char* secondRow;
  uint8_t attribute;
  int answerColumn;
  AnswerKind kind;
  std::string SetupFormRecord::*textAnswer;
  int16_t SetupFormRecord::*number16;
  int32_t SetupFormRecord::*number32;
  int pauseMs;
  // The row of kSettingRanges a number answer must be in.
  int setting = kNoSetting;
};

const Question kSettingsQuestions[] = {
    {"Enter the Number of Times you will allow the User to Play per Day", nullptr, 0x03, 34,
     AnswerKind::kNumber16, nullptr, &SetupFormRecord::PlaysPerDay, nullptr, 0, kPlaysPerDaySetting},
    {"Enter the Number of Times you can Place a Bet per Play            ", nullptr, 0x02, 34,
     AnswerKind::kNumber16, nullptr, &SetupFormRecord::BetsPerPlay, nullptr, 0, kBetsPerPlaySetting},
    {"Complete Path to you ANSI Bulletins (C:\\Tribbs\\Display\\Bul1.ANS)", nullptr, 0x02, 17,
     AnswerKind::kBulletinPath, &SetupFormRecord::AnsiBulletinPath, nullptr, nullptr, 100},
    {"Complete Path to you MONO Bulletins (C:\\Tribbs\\Display\\Bul1.BBS)", nullptr, 0x03, 17,
     AnswerKind::kBulletinPath, &SetupFormRecord::MonoBulletinPath, nullptr, nullptr, 0},
    {"Enter Low Pair Number. Enter 2 and Three and Better Pays", nullptr, 0x03, 28,
     AnswerKind::kNumber16, nullptr, &SetupFormRecord::LowPairNumber, nullptr, 0, kLowPairSetting},
    {"Enter the Maximum Number of Make Up Days Allowed", nullptr, 0x03, 28,
     AnswerKind::kNumber16, nullptr, &SetupFormRecord::MaxMakeupDays, nullptr, 0,
     kMakeupDaysSetting},
};

const Question kDoorConfigQuestions[] = {
    {"Type of Drop file to Use. Example: PCB - PCboard, GAP - Door.Sys,",
     "SF - Spitfire, RBBS - RBBS, WC - WildCat, TRIBBS - TRIBBS.", 0x03, 35,
     AnswerKind::kDropFileType,
     &SetupFormRecord::BbsType, nullptr, nullptr, 0},
    {"Enter Complete Path to Drop File. Example: C:\\tribbs\\", nullptr, 0x02, 24,
     AnswerKind::kText, &SetupFormRecord::DropFilePath, nullptr, nullptr, 0},
    {"Enter the BBS Name. Example: The VORN BBS", nullptr, 0x02, 25, AnswerKind::kText,
     &SetupFormRecord::BbsName, nullptr, nullptr, 0},
    {"Enter SysOp Full Name", nullptr, 0x02, 25, AnswerKind::kText, &SetupFormRecord::SysopName,
     nullptr, nullptr, 100},
    {"Enter the Locked Baud Rate or 0 for None", nullptr, 0x03, 28, AnswerKind::kNumber32,
     nullptr, nullptr, &SetupFormRecord::LockedBaudRate, 100, kLockedSpeedSetting},
};

// The reason an answer is asked again goes a row below the answer's row.
constexpr int kRetryRowsBelow = 2;
// The column of the player items, beside the first four.
constexpr int kPlayerItemsColumn = 60;

}  // namespace

bool ReadWholeNumber(const std::string& line, int64_t& value) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  const size_t end = line.find_first_of(" \t", start);
  const std::string word =
      line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const char* first = word.data();
  const char* last = word.data() + word.size();
  // One sign at most: from_chars takes a "-" itself, so a "+" must be
  // followed by a digit.
  if (*first == '+') {
    ++first;
    if (first == last || *first < '0' || *first > '9') return false;
  }
  auto [stop, error] = std::from_chars(first, last, value);
  if (stop != last) return false;
  // Digits beyond 64 bits are a number, out of every range.
  if (error == std::errc::result_out_of_range) value = *word.data() == '-' ? INT64_MIN : INT64_MAX;
  return error == std::errc() || error == std::errc::result_out_of_range;
}

bool KnownDropFileType(const std::string& answer) { return FindDropFileKind(answer) != nullptr; }

std::string DropFileTypesLeftOut(const std::string& question) {
  std::string text;
  for (const DropFileKind& kind : kDropFileKinds)
    if (question.find(std::string(kind.keyword) + " - ") == std::string::npos)
      text += std::string(text.empty() ? "" : ", ") + kind.keyword + " - " + kind.shownAs;
  return text.empty() ? "" : "Also: " + text + ".";
}

namespace {

void ClearRow(int row) {
  platform::ConsoleGotoXY(1, row);
  platform::ConsoleClrEol();
}

// "a, b, c and d".
template <typename Names>
std::string JoinNames(const Names& names) {
  std::string text;
  size_t i = 0;
  const size_t count = std::size(names);
  for (const auto& name : names) {
    if (i > 0) text += i + 1 == count ? " and " : ", ";
    text += name;
    ++i;
  }
  return text;
}

// One key on a terminal, a line from a script: true only for Y.
bool ConfirmedByYes() {
  std::string answer;
  if (platform::ConsoleHasTerminal()) {
    const uint8_t key = platform::ConsoleReadKey();
    if (key == 0x00) platform::ConsoleReadKey();
    answer.assign(1, static_cast<char>(key));
  } else {
    answer = platform::ConsoleReadLine(255);
  }
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

// Asks for the answer again after a line saying why: on a terminal the
// sysop retypes it; a script's answers on a pipe cannot, so the program
// ends with `code` after saying which question it was, and no file is
// written.
void RefuseAnswer(const Question& q, int answerRow, const std::string& why, int code) {
  if (!platform::ConsoleHasTerminal()) {
    platform::ConsoleLogLine("pokerutil: " + why + " (question: \"" + TrimText(q.text, false) +
                             "\")");
    platform::RunError(code);
  }
  ClearRow(answerRow + kRetryRowsBelow);
  WriteCentered(answerRow + kRetryRowsBelow, 0x0C, why);
  platform::ConsoleGotoXY(q.answerColumn, answerRow);
  platform::ConsoleClrEol();
  platform::ConsoleWrite("-> ");
}

// A number answer: empty lines are passed over, and on a terminal an answer
// that is no whole number is asked for again.
int64_t ReadNumberAnswer(const Question& q, int answerRow) {
  for (;;) {
    std::string line;
    do {
      line = platform::ConsoleReadLine(255);
    } while (line.find_first_not_of(" \t") == std::string::npos);
    int64_t value = 0;
    if (ReadWholeNumber(line, value)) {
      if (q.setting == kNoSetting) return value;
      const SettingRange& range = kSettingRanges[q.setting];
      if (InRange(range, value)) return value;
      RefuseAnswer(q, answerRow, "Enter " + RangeText(range) + ".", kCommandFailed);
      continue;
    }
    const std::string typed = TrimText(line, false).substr(0, 20);
    RefuseAnswer(q, answerRow, "\"" + typed + "\" is no whole number (digits, one sign at most).",
                 platform::kDosInvalidNumber);
  }
}

std::string ReadDropFileType(const Question& q, int answerRow) {
  for (;;) {
    std::string answer = platform::ConsoleReadLine(255);
    if (KnownDropFileType(answer)) return answer;
    // Within one row of 80 columns, a typed answer of 10 characters and all.
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) of
    // a literal + a string.
    std::string refusal = "\"";
    refusal.append(answer, 0, 10);
    refusal += "\" is none of ";
    refusal += DropFileKeywords();
    refusal += '.';
    RefuseAnswer(q, answerRow, refusal, kCommandFailed);
  }
}

// A bulletin's path: one that names a file of the door's own is asked
// again, since the bulletin would replace that file.
std::string ReadBulletinPath(const Question& q, int answerRow) {
  for (;;) {
    std::string answer = platform::ConsoleReadLine(255);
    const std::string named = DoorFileNamedBy(answer, ReadDoorSetup(kDoorConfigFileName));
    if (named.empty()) return answer;
    RefuseAnswer(q, answerRow,
                 "That is the door's own " + named + "; give the bulletin a file of its own.",
                 kCommandFailed);
  }
}

void AskLine(const Question& q) {
  WriteCentered(11, q.attribute, q.text);
  int answerRow = 12;
  if (q.secondRow != nullptr) {
    WriteCentered(12, q.attribute, q.secondRow);
    answerRow = 13;
  }
  if (q.kind == AnswerKind::kDropFileType) {
    // The types the question's own text leaves out.
    const std::string more = DropFileTypesLeftOut(std::string(q.text) + " " + q.secondRow);
    if (!more.empty()) WriteCentered(answerRow++, q.attribute, more);
  }
  platform::ConsoleGotoXY(q.answerColumn, answerRow);
  platform::ConsoleWrite("-> ");
  if (q.kind == AnswerKind::kText) {
    SetupForm.*q.textAnswer = platform::ConsoleReadLine(255);
  } else if (q.kind == AnswerKind::kDropFileType) {
    SetupForm.*q.textAnswer = ReadDropFileType(q, answerRow);
  } else if (q.kind == AnswerKind::kBulletinPath) {
    SetupForm.*q.textAnswer = ReadBulletinPath(q, answerRow);
  } else {
    const uint64_t value = static_cast<uint64_t>(ReadNumberAnswer(q, answerRow));
    // A 16-bit answer keeps the low 16 bits of what was typed.
    if (q.kind == AnswerKind::kNumber16)
      SetupForm.*q.number16 = static_cast<int16_t>(static_cast<uint16_t>(value));
    else
      SetupForm.*q.number32 = static_cast<int32_t>(static_cast<uint32_t>(value));
  }
  for (int row = 11; row <= answerRow; ++row) ClearRow(row);
  ClearRow(answerRow + kRetryRowsBelow);
  if (q.pauseMs > 0) platform::Delay(q.pauseMs);
}

// A line of news under the menu, kept until the next choice.
void ShowResult(const std::string& text) {
  ClearRow(11);
  WriteCentered(11, 0x0A, text);
}

// Writes the file whole; a failure ends the program with its error code.
void WriteConfigFile(const std::string& name, const std::string& contents) {
  int error = platform::ReplaceFile(name, contents);
  if (error != platform::kDosOk) platform::RunError(error);
  ShowResult(name + " written.");
}

}  // namespace

namespace {

// The files of a season that are there, as the sysop reads their names:
// the players, the top ten, the high score, the week's reset, the days' top
// hands and the bulletins Sysop.cfg names (never one that is a file of the
// door's own).
struct SeasonFiles {
  std::vector<std::string> names;
  GameSettingsRecord settings;
};

SeasonFiles FindSeasonFiles() {
  SeasonFiles files;
  store::ReadSettings(files.settings);
  RefuseDoorFileBulletins(files.settings, ReadDoorSetup(kDoorConfigFileName), nullptr);
  std::vector<std::string> candidates(std::begin(kNewStartFileNames), std::end(kNewStartFileNames));
  for (int day = 1; day <= 7; ++day) candidates.push_back(TopHandFileName(day));
  for (const std::string& path : {files.settings.AnsiBulletinPath, files.settings.MonoBulletinPath})
    if (!path.empty()) candidates.push_back(path);
  for (const std::string& name : candidates)
    if (platform::FileExists(name)) {
      const std::string actual = platform::ResolveFileName(name);
      if (std::find(files.names.begin(), files.names.end(), actual) == files.names.end())
        files.names.push_back(actual);
    }
  return files;
}

// "a, b and c." in rows of at most `width` characters; a name longer than
// a row is cut into rows.
std::vector<std::string> WrappedNames(const std::vector<std::string>& names, size_t width) {
  std::vector<std::string> rows(1);
  for (size_t i = 0; i < names.size(); ++i) {
    std::string word = names[i] + (i + 1 == names.size() ? "." : i + 2 == names.size() ? " and" : ",");
    while (!word.empty()) {
      std::string& row = rows.back();
      const size_t room = width - row.size() - (row.empty() ? 0 : 1);
      if (word.size() <= room) {
        row += (row.empty() ? "" : " ") + word;
        word.clear();
      } else if (row.empty()) {
        row = word.substr(0, width);
        word.erase(0, width);
        rows.emplace_back();
      } else {
        rows.emplace_back();
      }
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace

void ResetDoorFiles() {
  const SeasonFiles files = FindSeasonFiles();
  if (files.names.empty()) {
    ShowResult("None of the season's files is there; nothing was deleted.");
    return;
  }
  WriteCentered(11, 0x0C, "A new season deletes these files:");
  // The rows of names stop short of the rows the menu's errors use.
  std::vector<std::string> rows = WrappedNames(files.names, 78);
  constexpr size_t kMostRows = 9;
  if (rows.size() > kMostRows) {
    rows.resize(kMostRows);
    rows.back() = rows.back().substr(0, 74) + " ...";
  }
  int row = 12;
  for (const std::string& text : rows) WriteCentered(row++, 0x0C, text);
  const int askRow = row;
  platform::ConsoleGotoXY(31, askRow);
  platform::ConsoleWrite("Are you sure? (y/N) ");
  const bool confirmed = ConfirmedByYes();
  for (int r = 11; r <= askRow; ++r) ClearRow(r);
  if (!confirmed) {
    ShowResult("Nothing was deleted.");
    return;
  }
  std::vector<std::string> deleted;
  {
    // Under the lock the door's nodes take, so that no node is in the
    // middle of an update.
    const store::Transaction transaction;
    for (const std::string& name : FindSeasonFiles().names) deleted.push_back(name);
    store::DeleteNewStartFiles();
    for (int day = 1; day <= 7; ++day) store::DeleteTopHand(day);
    store::DeleteBulletin(files.settings.AnsiBulletinPath);
    store::DeleteBulletin(files.settings.MonoBulletinPath);
  }
  // The names when they fit on the row; they were all on the screen before.
  std::string said = "Deleted " + JoinNames(deleted) + ".";
  if (deleted.empty()) said = "None of the season's files was there; nothing was deleted.";
  if (said.size() > 78) said = "Deleted the " + std::to_string(deleted.size()) + " files named.";
  ShowResult(said);
  platform::Delay(500);
}

void MakeSettingsFile() {
  SetupFormRecord& form = SetupForm;
  form.PlaysPerDay = form.BetsPerPlay = form.LowPairNumber = 0;
  form.AnsiBulletinPath.clear();
  form.MonoBulletinPath.clear();
  for (const Question& q : kSettingsQuestions) {
    AskLine(q);
    if (q.number16 == &SetupFormRecord::LowPairNumber && form.LowPairNumber == 0)
      form.LowPairNumber = 1;
  }
  // The answer's range keeps the makeup days from 0 to 32767.
  WriteConfigFile(kSettingsFileName,
                  GameSettingsText(GameSettingsOf(form.PlaysPerDay, form.BetsPerPlay,
                                                  form.AnsiBulletinPath, form.MonoBulletinPath,
                                                  form.LowPairNumber,
                                                  static_cast<uint16_t>(form.MaxMakeupDays))));
}

void MakeDoorConfigFile() {
  for (const Question& q : kDoorConfigQuestions) AskLine(q);
  const SetupFormRecord& form = SetupForm;
  WriteConfigFile(kDoorConfigFileName,
                  DoorConfigFileText({form.BbsType, form.DropFilePath, form.BbsName,
                                      form.SysopName, form.LockedBaudRate}));
}

void ListPlayersOnConsole() {
  // A script has nobody to read the screen and no key to give at its
  // pauses; it lists the players with --players.
  if (!platform::ConsoleHasTerminal()) return;
  const std::vector<std::string> lines =
      PlayerTableLines(PlayersByCash(store::ReadAllPlayers()));
  constexpr int kPageRows = 22;
  platform::ConsoleClrScr();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0 && i % kPageRows == 0) {
      platform::ConsoleWrite("-- more: press a key --");
      if (platform::ConsoleReadKey() == 0x00) platform::ConsoleReadKey();
      platform::ConsoleClrScr();
    }
    platform::ConsoleWriteGlyphs(lines[i].data(), lines[i].size());
    platform::ConsoleWriteLn("");
  }
  if (lines.size() == 1) platform::ConsoleWriteLn("Nobody has played yet.");
  platform::ConsoleWriteLn("");
  platform::ConsoleWrite("Press a key for the menu.");
  if (platform::ConsoleReadKey() == 0x00) platform::ConsoleReadKey();
}

void RemovePlayerFromMenu() {
  const Question question = {"Enter the Name of the Player to Remove", nullptr, 0x03, 25,
                             AnswerKind::kText, &SetupFormRecord::BbsName, nullptr, nullptr, 0};
  WriteCentered(11, question.attribute, question.text);
  platform::ConsoleGotoXY(question.answerColumn, 12);
  platform::ConsoleWrite("-> ");
  const std::string name = platform::ConsoleReadLine(255);
  for (int row = 11; row <= 12; ++row) ClearRow(row);
  if (name.empty()) return;
  WriteCentered(11, 0x0C, "This removes \"" + name + "\" from poker.dat and the top ten.");
  platform::ConsoleGotoXY(31, 12);
  platform::ConsoleWrite("Are you sure? (y/N) ");
  const bool confirmed = ConfirmedByYes();
  for (int row = 11; row <= 12; ++row) ClearRow(row);
  if (!confirmed) {
    ShowResult("Nothing was removed.");
    return;
  }
  ShowResult(RemovalReport(name, store::RemovePlayer(PlayerKey(name))));
}

namespace {

// The title and the items; the items the original had keep their rows, the
// player items stand beside them.
void DrawMenu() {
  platform::ConsoleClrScr();
  WriteCentered(2, 0x0E, "TALVO Poker Utility Program");
  platform::ConsoleGotoXY(1, 5);
  for (const char* item : {"1. Reset Door from Scratch", "2. Make SysOp.CFG Configuration File",
                           "3. Make Poker.CFG File", "4. Exit"})
    platform::ConsoleWriteLn(Spaces(21) + item);
  platform::ConsoleWriteLn("");
  platform::ConsoleWriteLn("");
  platform::ConsoleGotoXY(kPlayerItemsColumn, 5);
  platform::ConsoleWrite("5. List the Players");
  platform::ConsoleGotoXY(kPlayerItemsColumn, 6);
  platform::ConsoleWrite("6. Remove a Player");
}

}  // namespace

[[noreturn]] void SetupMenu() {
  DrawMenu();
  uint8_t key = 0;
  do {
    platform::ConsoleGotoXY(20, 10);
    platform::ConsoleWrite("Choice: ");
    platform::ConsoleWrite("->");
    platform::ConsoleGotoXY(30, 10);
    key = platform::ConsoleReadKey();
    if (key < '1' || key > '6' || key == '4') continue;
    platform::ConsoleSkipLineEnd();
    // The news of the last choice goes.
    for (int row = 11; row <= 14; ++row) ClearRow(row);
    if (key == '1') ResetDoorFiles();
    if (key == '2') MakeSettingsFile();
    if (key == '3') MakeDoorConfigFile();
    if (key == '5') {
      ListPlayersOnConsole();
      DrawMenu();
    }
    if (key == '6') RemovePlayerFromMenu();
  } while (key != '4');
  platform::ConsoleClrScr();
  platform::Halt(0);
}
