#include "records/store.h"

#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/process.h"
#include "records/data_files.h"
#include "records/weekly_reset.h"
#include "utility/text_file.h"

namespace store {

namespace {

bool Exists(const std::string& name) { return platform::FileExists(name); }

std::string ReadWhole(const std::string& name) {
  std::string contents;
  CheckFile(platform::ReadWholeFile(name, contents));
  return contents;
}

// Replaces a file whole (a file that is missing is made); a directory of the
// path that does not exist is "path not found", as on DOS.
void ReplaceWhole(const std::string& name, const std::string& contents) {
  CheckFile(platform::ReplaceFile(name, contents));
}

void DeleteIfThere(const std::string& name) {
  if (Exists(name)) CheckFile(platform::DeleteFile(name));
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

void EndWithFileError(int code) { platform::RunError(code); }

void CheckFile(int code) {
  if (code != platform::kDosOk) EndWithFileError(code);
}

bool ReadSettings(GameSettingsRecord& settings) {
  if (!Exists(kSettingsFileName)) return false;
  settings = ParseGameSettings(ReadWhole(kSettingsFileName));
  return true;
}

void CreatePlayerFileIfMissing() {
  if (!Exists(kPlayerFileName)) ReplaceWhole(kPlayerFileName, SentinelPlayerRecord());
}

std::string ReadPlayerFile() {
  std::string contents;
  WithPlayerFile([&](platform::RecordFile& file) {
    return platform::RecordFileReadAll(file, contents);
  });
  return contents;
}

void AppendPlayer(const PlayerRecord& record) {
  WithPlayerFile([&](platform::RecordFile& file) {
    return platform::RecordFileAppend(file, EncodePlayerRecord(record));
  });
}

void UpdatePlayers(const std::string& key, const std::function<void(PlayerRecord&)>& change) {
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
      change(record);
      StorePlayerRecordAt(record, bytes.data());
      if (const int error = platform::RecordFileWrite(file, i, bytes); error != platform::kDosOk)
        return error;
    }
    return static_cast<int>(platform::kDosOk);
  });
}

void ResetPlayers(const std::string& lastPlayed, int16_t playsPerDay) {
  if (!Exists(kPlayerFileName)) return;
  ReplaceWhole(kPlayerFileName,
               ResetPlayerRecords(ReadWhole(kPlayerFileName), lastPlayed, playsPerDay));
}

bool ReadResetMarker(std::string& line) {
  if (!Exists(kResetFileName)) return false;
  line = TextReader(ReadWhole(kResetFileName)).ReadLine(8);
  return true;
}

void WriteResetMarker(const std::string& contents) { ReplaceWhole(kResetFileName, contents); }

bool TopTenExists() { return Exists(kTopTenFileName); }

TopTenList ReadTopTen() {
  if (!Exists(kTopTenFileName)) ReplaceWhole(kTopTenFileName, NewTopTenContents());
  TopTenList list;
  if (!ParseTopTen(ReadWhole(kTopTenFileName), list))
    EndWithFileError(platform::kDosInvalidNumber);
  return list;
}

void WriteTopTen(const TopTenList& list) { ReplaceWhole(kTopTenFileName, TopTenContents(list)); }

void DeleteTopTen() { DeleteIfThere(kTopTenFileName); }

HighScore ReadHighScore() {
  if (!Exists(kHighScoreFileName)) ReplaceWhole(kHighScoreFileName, NewHighScoreContents());
  return ParseHighScore(ReadWhole(kHighScoreFileName));
}

void WriteHighScore(const HighScore& high) {
  ReplaceWhole(kHighScoreFileName, HighScoreContents(high));
}

TopHandRecord ReadTopHand(int weekdayNumber) {
  const std::string name = TopHandFileName(weekdayNumber);
  if (!Exists(name)) ReplaceWhole(name, "");
  TopHandRecord hand;
  if (!ParseTopHand(ReadWhole(name), hand)) EndWithFileError(platform::kDosInvalidNumber);
  return hand;
}

void WriteTopHand(int weekdayNumber, const TopHandRecord& hand) {
  ReplaceWhole(TopHandFileName(weekdayNumber), TopHandContents(hand));
}

void DeleteTopHand(int weekdayNumber) { DeleteIfThere(TopHandFileName(weekdayNumber)); }

void WriteBulletin(const std::string& path, const std::string& text) {
  // The standard output that an empty name stood for can be the caller's
  // line, and a bulletin is for the BBS, never for the caller.
  if (path.empty()) return;
  ReplaceWhole(path, text);
}

void DeleteBulletin(const std::string& path) { DeleteIfThere(path); }

}  // namespace store
