#include "records/store.h"

#include <string>
#include <utility>

#include "platform/diagnostics.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "records/data_files.h"
#include "records/weekly_reset.h"
#include "utility/text_file.h"

namespace store {

namespace {

// The game's files are in the current directory: the door's.
const char* const kDoorDirectory = ".";

struct LockState {
  platform::DirectoryLock lock;
  int depth = 0;
  // The outermost transaction could not take the lock: nothing is written.
  bool writesHeld = false;
  bool unavailableReported = false;
};

LockState& Locking() {
  static LockState state;
  return state;
}

bool WritesAllowed() { return !Locking().writesHeld; }

bool Exists(const std::string& name) { return platform::FileExists(name); }

std::string ReadWhole(const std::string& name) {
  std::string contents;
  CheckFile(platform::ReadWholeFile(name, contents));
  return contents;
}

// Replaces a file whole (a file that is missing is made); a directory of the
// path that does not exist is "path not found", as on DOS.
void ReplaceWhole(const std::string& name, const std::string& contents) {
  if (WritesAllowed()) CheckFile(platform::ReplaceFile(name, contents));
}

void DeleteIfThere(const std::string& name) {
  if (WritesAllowed() && Exists(name)) CheckFile(platform::DeleteFile(name));
}

// A file's contents, the file made with `initial` first when it is missing
// (or just `initial` while nothing may be written).
std::string ReadOrCreate(const std::string& name, const std::string& initial) {
  if (!Exists(name)) {
    if (!WritesAllowed()) return initial;
    ReplaceWhole(name, initial);
  }
  return ReadWhole(name);
}

// Runs one operation on poker.dat opened in place; the file is closed
// whatever happens, and the first error ends the program.
void WithPlayerFile(const std::function<int(platform::RecordFile&)>& operation) {
  platform::RecordFile file;
  CheckFile(platform::RecordFileOpen(file, kPlayerFileName, kPlayerRecordSize));
  if (const int error = operation(file); error != platform::kDosOk) {
    platform::RecordFileClose(file);
    EndWithFileError(error);
  }
  CheckFile(platform::RecordFileClose(file));
}

}  // namespace

Transaction::Transaction() {
  LockState& state = Locking();
  if (state.depth++ > 0) return;
  std::string reason;
  switch (state.lock.Acquire(kDoorDirectory, kLockWaitMs, reason)) {
    case platform::LockResult::kHeld:
      break;
    case platform::LockResult::kBusy:
      state.writesHeld = true;
      platform::WarnLine("Talvo Poker: another node kept the game's files locked for " +
                         std::to_string(kLockWaitMs / 1000) +
                         " seconds; they are left as they are.");
      break;
    case platform::LockResult::kUnavailable:
      if (!state.unavailableReported)
        platform::WarnLine("Talvo Poker: the game's files cannot be locked here (" + reason +
                           "); nodes playing at once may lose each other's updates.");
      state.unavailableReported = true;
      break;
  }
}

Transaction::~Transaction() {
  LockState& state = Locking();
  if (--state.depth > 0) return;
  state.lock.Release();
  state.writesHeld = false;
}

void EndWithFileError(int code) { platform::RunError(code); }

void CheckFile(int code) {
  if (code != platform::kDosOk) EndWithFileError(code);
}

bool ReadSettings(GameSettingsRecord& settings) {
  const Transaction transaction;
  if (!Exists(kSettingsFileName)) return false;
  settings = ParseGameSettings(ReadWhole(kSettingsFileName));
  return true;
}

void CreatePlayerFileIfMissing() {
  const Transaction transaction;
  if (!Exists(kPlayerFileName)) ReplaceWhole(kPlayerFileName, SentinelPlayerRecord());
}

std::string ReadPlayerFile() {
  const Transaction transaction;
  // While nothing may be written a missing file is the new one it would be.
  if (!WritesAllowed() && !Exists(kPlayerFileName)) return SentinelPlayerRecord();
  std::string contents;
  WithPlayerFile([&](platform::RecordFile& file) {
    return platform::RecordFileReadAll(file, contents);
  });
  return contents;
}

void AppendPlayer(const PlayerRecord& record) {
  const Transaction transaction;
  if (!WritesAllowed()) return;
  WithPlayerFile([&](platform::RecordFile& file) {
    return platform::RecordFileAppend(file, EncodePlayerRecord(record));
  });
}

bool UpdatePlayers(const std::string& key, const std::function<void(PlayerRecord&)>& change) {
  const Transaction transaction;
  if (!WritesAllowed()) return true;
  bool found = false;
  WithPlayerFile([&](platform::RecordFile& file) {
    std::string contents;
    if (const int error = platform::RecordFileReadAll(file, contents); error != platform::kDosOk)
      return error;
    PlayerRecord record;
    std::string bytes;
    for (int64_t i = FindPlayerRecord(contents, 0, key); i >= 0;
         i = FindPlayerRecord(contents, i + 1, key)) {
      bytes.assign(contents, static_cast<size_t>(i) * kPlayerRecordSize, kPlayerRecordSize);
      DecodePlayerRecordAt(bytes.data(), record);
      found = true;
      change(record);
      StorePlayerRecordAt(record, bytes.data());
      if (const int error = platform::RecordFileWrite(file, i, bytes); error != platform::kDosOk)
        return error;
    }
    return static_cast<int>(platform::kDosOk);
  });
  return found;
}

void ResetPlayers(const std::string& lastPlayed, int16_t playsPerDay) {
  const Transaction transaction;
  if (!WritesAllowed()) return;
  if (!Exists(kPlayerFileName)) return;
  ReplaceWhole(kPlayerFileName,
               ResetPlayerRecords(ReadWhole(kPlayerFileName), lastPlayed, playsPerDay));
}

bool ReadResetMarker(std::string& line) {
  const Transaction transaction;
  if (!Exists(kResetFileName)) return false;
  line = TextReader(ReadWhole(kResetFileName)).ReadLine(8);
  return true;
}

void WriteResetMarker(const std::string& contents) {
  const Transaction transaction;
  ReplaceWhole(kResetFileName, contents);
}

bool TopTenExists() {
  const Transaction transaction;
  return Exists(kTopTenFileName);
}

TopTenList ReadTopTen() {
  const Transaction transaction;
  TopTenList list;
  if (!ParseTopTen(ReadOrCreate(kTopTenFileName, NewTopTenContents()), list))
    EndWithFileError(platform::kDosInvalidNumber);
  return list;
}

void WriteTopTen(const TopTenList& list) {
  const Transaction transaction;
  ReplaceWhole(kTopTenFileName, TopTenContents(list));
}

void DeleteTopTen() {
  const Transaction transaction;
  DeleteIfThere(kTopTenFileName);
}

HighScore ReadHighScore() {
  const Transaction transaction;
  return ParseHighScore(ReadOrCreate(kHighScoreFileName, NewHighScoreContents()));
}

void WriteHighScore(const HighScore& high) {
  const Transaction transaction;
  ReplaceWhole(kHighScoreFileName, HighScoreContents(high));
}

TopHandRecord ReadTopHand(int weekdayNumber) {
  const Transaction transaction;
  TopHandRecord hand;
  if (!ParseTopHand(ReadOrCreate(TopHandFileName(weekdayNumber), ""), hand))
    EndWithFileError(platform::kDosInvalidNumber);
  return hand;
}

void WriteTopHand(int weekdayNumber, const TopHandRecord& hand) {
  const Transaction transaction;
  ReplaceWhole(TopHandFileName(weekdayNumber), TopHandContents(hand));
}

void DeleteTopHand(int weekdayNumber) {
  const Transaction transaction;
  DeleteIfThere(TopHandFileName(weekdayNumber));
}

void DeleteNewStartFiles() {
  const Transaction transaction;
  for (const char* name : kNewStartFileNames) DeleteIfThere(name);
}

void WriteBulletin(const std::string& path, const std::string& text) {
  const Transaction transaction;
  // The standard output that an empty name stood for can be the caller's
  // line, and a bulletin is for the BBS, never for the caller.
  if (path.empty()) return;
  ReplaceWhole(path, text);
}

void DeleteBulletin(const std::string& path) {
  const Transaction transaction;
  DeleteIfThere(path);
}

}  // namespace store
