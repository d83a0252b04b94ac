#include "records/player.h"

#include <algorithm>
#include <cstring>

#include "door/caller_info.h"
#include "door/screen.h"
#include "door/show_file.h"
#include "game/game_state.h"
#include "platform/files.h"
#include "platform/process.h"
#include "records/daily.h"
#include "records/money.h"
#include "records/settings.h"
#include "records/weekly_reset.h"
#include "utility/strings.h"

SignOnStateRecord SignOnState;

namespace {

const char* const kPlayerFileName = "poker.dat";

// Offsets and sizes of the record's fields.
constexpr size_t kNameAt = 0, kNameSize = 20;
constexpr size_t kLastPlayedAt = 21, kLastPlayedSize = 8;
constexpr size_t kCashAt = 30;
constexpr size_t kPlaysLeftAt = 38;
constexpr size_t kReservedAt = 40;
constexpr size_t kMakeupDaysAt = 41;

constexpr Money kStartingCash = 1000;

struct PayoffRule {
  int16_t lowPairNumber;
  const char* text;
};

// The welcome screen's names of the low pair rule, colour sequences and all.
const PayoffRule kPayoffRules[] = {
    {1, "\x1b[0;1;31m Two and \x1b[0;1;31mBetter    "},
    {2, "\x1b[31m  Three and\x1b[0;1;31m Better  "},
    {3, "\x1b[0;1;31m Four and\x1b[0;1;31m Better   "},
    {4, "\x1b[0;1;31m Five and\x1b[0;1;31m Better   "},
    {5, "\x1b[0;1;31m Sixe and\x1b[0;1;31m Better   "},
    {6, "\x1b[0;1;31m Seven and \x1b[0;1;31mBetter  "},
    {7, "\x1b[0;1;31m Eight and \x1b[0;1;31mBetter  "},
    {8, "\x1b[0;1;31m Nine and \x1b[0;1;31mBetter   "},
    {9, "\x1b[0;1;31m Ten and \x1b[0;1;31mBetter    "},
};

// The value LoadGameSettings leaves without a settings file: no rule shown.
constexpr int16_t kNoPayoffRule = 55;

void Check(int code) {
  if (code != platform::kDosOk) platform::RunError(code);
}

// A text field's length: a length byte above the field's size gives the
// whole field, never more.
size_t TextLength(const char* field, size_t size) {
  return std::min<size_t>(static_cast<uint8_t>(field[0]), size);
}

void StoreText(char* field, size_t size, const std::string& text) {
  size_t length = std::min(text.size(), size);
  field[0] = static_cast<char>(length);
  std::memcpy(field + 1, text.data(), length);
}

uint64_t LoadLittleEndian(const char* bytes, size_t count) {
  uint64_t value = 0;
  for (size_t i = count; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[i]);
  return value;
}

void StoreLittleEndian(char* bytes, size_t count, uint64_t value) {
  for (size_t i = 0; i < count; ++i, value >>= 8)
    bytes[i] = static_cast<char>(value & 0xFF);
}

std::string PayoffRuleText(int16_t lowPairNumber) {
  for (const PayoffRule& rule : kPayoffRules)
    if (rule.lowPairNumber == lowPairNumber) return rule.text;
  return "";
}

// Every record of the caller written back in place with this call's cash,
// plays and date; returns the first error.
int RewriteCallerRecords(platform::RecordFile& file, const std::string& contents) {
  const std::string key = PlayerKey();
  PlayerRecord record;
  std::string bytes;
  for (int64_t i = FindPlayerRecord(contents, 0, key); i >= 0;
       i = FindPlayerRecord(contents, i + 1, key)) {
    bytes.assign(contents, static_cast<size_t>(i) * kPlayerRecordSize, kPlayerRecordSize);
    DecodePlayerRecordAt(bytes.data(), record);
    record.Name = key;
    record.Cash = GameState.Cash;
    record.PlaysLeft = GameState.RoundsToday;
    record.LastPlayed = SignOnState.Today;
    BankMakeupDays(record);
    StorePlayerRecordAt(record, bytes.data());
    if (int error = platform::RecordFileWrite(file, i, bytes); error != platform::kDosOk)
      return error;
  }
  return platform::kDosOk;
}

}  // namespace

void DecodePlayerRecordAt(const char* bytes, PlayerRecord& record) {
  record.Name.assign(bytes + kNameAt + 1, TextLength(bytes + kNameAt, kNameSize));
  record.LastPlayed.assign(bytes + kLastPlayedAt + 1,
                           TextLength(bytes + kLastPlayedAt, kLastPlayedSize));
  record.Cash = static_cast<int64_t>(LoadLittleEndian(bytes + kCashAt, 8));
  record.PlaysLeft = static_cast<int16_t>(LoadLittleEndian(bytes + kPlaysLeftAt, 2));
  record.Reserved = static_cast<uint8_t>(bytes[kReservedAt]);
  record.MakeupDays = static_cast<uint16_t>(LoadLittleEndian(bytes + kMakeupDaysAt, 2));
}

void StorePlayerRecordAt(const PlayerRecord& record, char* bytes) {
  StoreText(bytes + kNameAt, kNameSize, record.Name);
  StoreText(bytes + kLastPlayedAt, kLastPlayedSize, record.LastPlayed);
  StoreLittleEndian(bytes + kCashAt, 8, static_cast<uint64_t>(record.Cash));
  StoreLittleEndian(bytes + kPlaysLeftAt, 2, static_cast<uint16_t>(record.PlaysLeft));
  bytes[kReservedAt] = static_cast<char>(record.Reserved);
  StoreLittleEndian(bytes + kMakeupDaysAt, 2, record.MakeupDays);
}

std::string EncodePlayerRecord(const PlayerRecord& record, const std::string& raw) {
  std::string bytes = raw;
  bytes.resize(kPlayerRecordSize, '\0');
  StorePlayerRecordAt(record, bytes.data());
  return bytes;
}

PlayerRecord DecodePlayerRecord(const std::string& bytes) {
  std::string whole = bytes;
  whole.resize(kPlayerRecordSize, '\0');
  PlayerRecord record;
  DecodePlayerRecordAt(whole.data(), record);
  return record;
}

std::string SentinelPlayerRecord() {
  PlayerRecord sentinel;
  sentinel.Name = "KOV";
  return EncodePlayerRecord(sentinel);
}

std::string ReadPlayerFile() {
  platform::RecordFile file;
  Check(platform::RecordFileOpen(file, kPlayerFileName, kPlayerRecordSize));
  std::string contents;
  int error = platform::RecordFileReadAll(file, contents);
  if (error != platform::kDosOk) {
    platform::RecordFileClose(file);
    platform::RunError(error);
  }
  Check(platform::RecordFileClose(file));
  return contents;
}

int64_t FindPlayerRecord(const std::string& contents, int64_t from, const std::string& key) {
  const size_t length = key.size();
  if (length > kNameSize) return -1;
  const int64_t count = static_cast<int64_t>(contents.size() / kPlayerRecordSize);
  if (from < 0 || from >= count) return -1;
  const char* record = contents.data() + from * static_cast<int64_t>(kPlayerRecordSize);
  for (int64_t i = from; i < count; ++i, record += kPlayerRecordSize) {
    if (TextLength(record + kNameAt, kNameSize) == length &&
        std::memcmp(record + kNameAt + 1, key.data(), length) == 0)
      return i;
  }
  return -1;
}

std::string PlayerKey() { return CallerInfo.UserName.substr(0, kNameSize); }

void SignOn() { SignOnAt(platform::GetDateTime()); }

void SignOnAt(const platform::DateTime& now) {
  LoadGameSettings();
  SignOnState.DayOfWeek = static_cast<uint16_t>(now.dayOfWeek);
  SignOnState.WeekdayNumber = SignOnState.DayOfWeek == 0 ? 7 : SignOnState.DayOfWeek;
  SignOnState.MissedDays = 0;
  SignOnState.MakeupAvailable = 0;
  SignOnState.MakeupTaken = false;
  SignOnState.RefusalMark = 0;
  SignOnState.WeeklyResetDone = false;
  if (SignOnState.DayOfWeek == 1) MondayResetOn(now);
  MidweekResetCheckOn(now);
  SignOnState.Today = FormatDate(now.day, now.month, now.year, true, true, '/', 1);

  if (!platform::FileExists(kPlayerFileName))
    Check(platform::ReplaceFile(kPlayerFileName, SentinelPlayerRecord()));
  // The file is read whole and closed at once: nothing is written during
  // sign-on, so a refusal below has no file left to close.
  const std::string contents = ReadPlayerFile();
  SignOnState.IsNewPlayer = true;
  SignOnState.PlayerName = CallerInfo.UserName;
  GameState.Cash = kStartingCash;
  SignOnState.PreviousPlayDate = SignOnState.Today;
  if (contents.size() < kPlayerRecordSize) platform::RunError(platform::kDosReadError);

  const std::string key = PlayerKey();
  PlayerRecord record;
  for (int64_t i = FindPlayerRecord(contents, 0, key); i >= 0;
       i = FindPlayerRecord(contents, i + 1, key)) {
    DecodePlayerRecordAt(contents.data() + i * static_cast<int64_t>(kPlayerRecordSize), record);
    SignOnState.IsNewPlayer = false;
    if (SignOnState.DayOfWeek != 1)
      CountMissedDays(record);
    else
      record.MakeupDays = 0;
    SignOnState.MakeupTaken = false;
    SignOnState.RefusalMark = 0;
    ShowWelcome();
    OfferMakeupDay(record);
    CheckTurnsLeft(record);
    GameState.Cash = record.Cash;
    GameState.RoundsToday = record.PlaysLeft;
    SignOnState.PreviousPlayDate = record.LastPlayed;
  }
  if (SignOnState.IsNewPlayer) ShowWelcome();
}

void ShowWelcome() {
  DoorClearScreen();
  DoorShowFile("wpoker.dat", false);
  DoorSetColor(14, 0);
  CenterText(11, DoorConfig.BbsName);
  if (GameSettings.LowPairNumber != kNoPayoffRule) {
    DoorSetColor(14, 0);
    CenterText(16, "              The Sysop has set Payoff to" +
                       PayoffRuleText(GameSettings.LowPairNumber));
    SaveColor();
    DoorSetColor(11, 0);
    if (GameSettings.MaxMakeupDays != 0) {
      CenterText(17, "Makeup Days Enabled. Maximum set to ");
      SaveColor();
      DoorSetColor(14, 0);
      DoorWrite(GameSettings.MaxMakeupDaysText);
      RestoreColor();
    }
    if (GameSettings.MaxMakeupDays == 0) {
      DoorGotoXY(1, 15);
      DoorWrite(Spaces(75));
      CenterText(15, "Makeup Days Disabled ");
      DoorSetColor(14, 0);
    }
  }
  DoorSetColor(8, 0);
  CenterText(14, "Version 2.01");
  DoorSetColor(14, 0);
  PressEnter();
}

void SavePlayer() {
  GameState.RoundsToday = static_cast<int16_t>(GameState.RoundsToday - 1);
  platform::RecordFile file;
  Check(platform::RecordFileOpen(file, kPlayerFileName, kPlayerRecordSize));
  int error = platform::kDosOk;
  if (SignOnState.IsNewPlayer) {
    PlayerRecord record;
    record.Name = SignOnState.PlayerName.substr(0, kNameSize);
    record.LastPlayed = SignOnState.Today;
    record.Cash = GameState.Cash;
    record.PlaysLeft = GameState.RoundsToday;
    error = platform::RecordFileAppend(file, EncodePlayerRecord(record));
  } else {
    std::string contents;
    error = platform::RecordFileReadAll(file, contents);
    if (error == platform::kDosOk) error = RewriteCallerRecords(file, contents);
  }
  if (error != platform::kDosOk) {
    platform::RecordFileClose(file);
    platform::RunError(error);
  }
  Check(platform::RecordFileClose(file));
}

void ShowGoodbye() {
  DoorClearScreen();
  CenterText(3, "Thank you for Playing Talvo Poker");
  const std::string line = "Please wait while " + DoorConfig.BbsName + " Reloads...";
  const uint16_t column = static_cast<uint16_t>(static_cast<uint16_t>(80 - line.size()) / 2);
  DoorSetColor(12, 0);
  DoorGotoXY(column, 5);
  DoorWrite("Please wait while ");
  DoorSetColor(10, 0);
  DoorWrite(DoorConfig.BbsName);
  DoorSetColor(12, 0);
  DoorWrite(" Reloads...");
  platform::Halt(0);
}

std::string FormatDate(int day, int month, int year, bool zeroPad, bool shortYear,
                       char separator, int order) {
  auto number = [](int value, size_t size) {
    return std::to_string(static_cast<int16_t>(value)).substr(0, size);
  };
  std::string d = number(day, 2), m = number(month, 2), y = number(year, 4);
  if (zeroPad) {
    if (static_cast<int16_t>(day) < 10) d = ("0" + d).substr(0, 2);
    if (static_cast<int16_t>(month) < 10) m = ("0" + m).substr(0, 2);
  }
  if (shortYear && y.size() >= 4) y = y.substr(2, 2);
  // The fields' order for orders 1 to 6.
  static const char* const kOrders[] = {"MDY", "DMY", "YMD", "YDM", "DYM", "MYD"};
  if (order < 1 || order > 6) return "";
  std::string text;
  for (int i = 0; i < 3; ++i) {
    const char field = kOrders[order - 1][i];
    if (i > 0) text += separator;
    text += field == 'D' ? d : field == 'M' ? m : y;
  }
  return text;
}
