#include "setup/setup_menu.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "records/data_files.h"
#include "records/store.h"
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

enum class AnswerKind { kText, kNumber16, kNumber32 };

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
};

const Question kSettingsQuestions[] = {
    {"Enter the Number of Times you will allow the User to Play per Day", nullptr, 0x03, 34,
     AnswerKind::kNumber16, nullptr, &SetupFormRecord::PlaysPerDay, nullptr, 0},
    {"Enter the Number of Times you can Place a Bet per Play            ", nullptr, 0x02, 34,
     AnswerKind::kNumber16, nullptr, &SetupFormRecord::BetsPerPlay, nullptr, 0},
    {"Complete Path to you ANSI Bulletins (C:\\Tribbs\\Display\\Bul1.ANS)", nullptr, 0x02, 17,
     AnswerKind::kText, &SetupFormRecord::AnsiBulletinPath, nullptr, nullptr, 100},
    {"Complete Path to you MONO Bulletins (C:\\Tribbs\\Display\\Bul1.BBS)", nullptr, 0x03, 17,
     AnswerKind::kText, &SetupFormRecord::MonoBulletinPath, nullptr, nullptr, 0},
    {"Enter Low Pair Number. Enter 2 and Three and Better Pays", nullptr, 0x03, 28,
     AnswerKind::kNumber16, nullptr, &SetupFormRecord::LowPairNumber, nullptr, 0},
    {"Enter the Maximum Number of Make Up Days Allowed", nullptr, 0x03, 28,
     AnswerKind::kNumber16, nullptr, &SetupFormRecord::MaxMakeupDays, nullptr, 0},
};

const Question kDoorConfigQuestions[] = {
    {"Type of Drop file to Use. Example: PCB - PCboard, GAP - Door.Sys,",
     "SF - Spitfire, RBBS - RBBS, WC - WildCat, TRIBBS - TRIBBS.", 0x03, 35, AnswerKind::kText,
     &SetupFormRecord::BbsType, nullptr, nullptr, 0},
    {"Enter Complete Path to Drop File. Example: C:\\tribbs\\", nullptr, 0x02, 24,
     AnswerKind::kText, &SetupFormRecord::DropFilePath, nullptr, nullptr, 0},
    {"Enter the BBS Name. Example: The VORN BBS", nullptr, 0x02, 25, AnswerKind::kText,
     &SetupFormRecord::BbsName, nullptr, nullptr, 0},
    {"Enter SysOp Full Name", nullptr, 0x02, 25, AnswerKind::kText, &SetupFormRecord::SysopName,
     nullptr, nullptr, 100},
    {"Enter the Locked Baud Rate or 0 for None", nullptr, 0x03, 28, AnswerKind::kNumber32,
     nullptr, nullptr, &SetupFormRecord::LockedBaudRate, 100},
};

// The first word of a line as a whole number with an optional sign; a word
// that is none ends the program with the invalid-number error.
int64_t NumberOf(const std::string& line) {
  size_t start = line.find_first_not_of(" \t");
  size_t end = line.find_first_of(" \t", start);
  std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const char* first = word.data();
  const char* last = word.data() + word.size();
  if (first != last && *first == '+') ++first;
  int64_t value = 0;
  auto [stop, error] = std::from_chars(first, last, value);
  if (error != std::errc() || stop != last) platform::RunError(platform::kDosInvalidNumber);
  return value;
}

void ClearRow(int row) {
  platform::ConsoleGotoXY(1, row);
  platform::ConsoleClrEol();
}

void AskLine(const Question& q) {
  WriteCentered(11, q.attribute, q.text);
  int answerRow = 12;
  if (q.secondRow != nullptr) {
    WriteCentered(12, q.attribute, q.secondRow);
    answerRow = 13;
  }
  platform::ConsoleGotoXY(q.answerColumn, answerRow);
  platform::ConsoleWrite("-> ");
  if (q.kind == AnswerKind::kText) {
    SetupForm.*q.textAnswer = platform::ConsoleReadLine(255);
  } else {
    std::string line;
    do {
      line = platform::ConsoleReadLine(255);
    } while (line.find_first_not_of(" \t") == std::string::npos);
    const uint64_t value = static_cast<uint64_t>(NumberOf(line));
    // A 16-bit answer keeps the low 16 bits of what was typed.
    if (q.kind == AnswerKind::kNumber16)
      SetupForm.*q.number16 = static_cast<int16_t>(static_cast<uint16_t>(value));
    else
      SetupForm.*q.number32 = static_cast<int32_t>(static_cast<uint32_t>(value));
  }
  for (int row = 11; row <= answerRow; ++row) ClearRow(row);
  if (q.pauseMs > 0) platform::Delay(q.pauseMs);
}

// Writes the file whole; a failure ends the program with its error code.
void WriteConfigFile(const std::string& name, const std::string& contents) {
  int error = platform::ReplaceFile(name, contents);
  if (error != platform::kDosOk) platform::RunError(error);
}

std::string Line(const std::string& text) { return text + "\r\n"; }
std::string Line(int64_t number) { return std::to_string(number) + "\r\n"; }

}  // namespace

void ResetDoorFiles() {
  // Under the lock the door's nodes take, so that no node is in the middle
  // of an update.
  store::DeleteNewStartFiles();
  platform::ConsoleWriteLn("");
  platform::ConsoleWriteLn("");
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
  WriteConfigFile(kSettingsFileName, Line(form.PlaysPerDay) + Line(form.BetsPerPlay) +
                                   Line(form.AnsiBulletinPath) + Line(form.MonoBulletinPath) +
                                   Line(form.LowPairNumber) + Line(form.MaxMakeupDays));
}

void MakeDoorConfigFile() {
  for (const Question& q : kDoorConfigQuestions) AskLine(q);
  const SetupFormRecord& form = SetupForm;
  WriteConfigFile("Poker.cfg", Line(form.BbsType) + Line(form.DropFilePath) + Line(form.BbsName) +
                                   Line(form.SysopName) + Line(form.LockedBaudRate));
}

[[noreturn]] void SetupMenu() {
  platform::ConsoleClrScr();
  WriteCentered(2, 0x0E, "TALVO Poker Utility Program");
  platform::ConsoleGotoXY(1, 5);
  for (const char* item : {"1. Reset Door from Scratch", "2. Make SysOp.CFG Configuration File",
                           "3. Make Poker.CFG File", "4. Exit"})
    platform::ConsoleWriteLn(Spaces(21) + item);
  platform::ConsoleWriteLn("");
  platform::ConsoleWriteLn("");
  uint8_t key = 0;
  do {
    platform::ConsoleGotoXY(20, 10);
    platform::ConsoleWrite("Choice: ");
    platform::ConsoleWrite("->");
    platform::ConsoleGotoXY(30, 10);
    key = platform::ConsoleReadKey();
    if (key >= '1' && key <= '3') platform::ConsoleSkipLineEnd();
    if (key == '1') ResetDoorFiles();
    if (key == '2') MakeSettingsFile();
    if (key == '3') MakeDoorConfigFile();
  } while (key != '4');
  platform::ConsoleClrScr();
  platform::Halt(0);
}
