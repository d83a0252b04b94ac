#include "records/store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/diagnostics.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "records/data_files.h"
#include "records/store_keys.h"
#include "records/weekly_reset.h"
#include "utility/text_file.h"

namespace store {

namespace {

// The game's files are in the current directory: the door's.
const char* const kDoorDirectory = ".";
const char* const kDamagedSuffix = ".bad";

const char* const kPendingPrefix = "pending-";
const char* const kPendingSuffix = ".dat";

struct LockState {
  platform::DirectoryLock lock;
  int depth = 0;
  // The outermost transaction could not take the lock: nothing is written.
  bool writesHeld = false;
  // A wait ran out since the lock was last held: it is said once, and the
  // next transactions wait briefly.
  bool waitedInVain = false;
  bool unavailableReported = false;
  LockTakenHook hook = nullptr;
  bool inHook = false;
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

// A file that is a link goes where the link points, and the link stays for
// the file made anew.
void DeleteIfThere(const std::string& name) {
  if (WritesAllowed() && Exists(name)) CheckFile(platform::DeleteFileThroughLinks(name));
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

// A file that cannot be read as its format says: it is kept as NAME.bad (the
// newest damaged copy) and reported, and the caller goes on as if it were
// missing; while nothing may be written it stays where it is.
void SetAsideDamaged(const std::string& name) {
  const std::string actual = platform::ResolveFileName(name);
  platform::WarnLine("Talvo Poker: " + actual + " cannot be read; it is kept as " + actual +
                     kDamagedSuffix + " and started anew.");
  if (WritesAllowed()) CheckFile(platform::SetAsideFile(name, kDamagedSuffix));
}

// A score or top-hand file parsed, made with `initial` first when missing;
// one that does not parse is set aside and made anew.
template <typename Parse>
void ReadParsed(const std::string& name, const std::string& initial, Parse parse) {
  if (parse(ReadOrCreate(name, initial))) return;
  SetAsideDamaged(name);
  // What a new file holds always parses.
  if (!parse(WritesAllowed() ? ReadOrCreate(name, initial) : initial))
    EndWithFileError(platform::kDosInvalidNumber);
}

// Runs one operation on poker.dat opened in place (for reading only when
// not `writable`); the file is closed whatever happens, and the first error
// ends the program.
void WithPlayerFile(const std::function<int(platform::RecordFile&)>& operation,
                    bool writable = true) {
  platform::RecordFile file;
  CheckFile(platform::RecordFileOpen(file, kPlayerFileName, kPlayerRecordSize, writable));
  if (const int error = operation(file); error != platform::kDosOk) {
    platform::RecordFileClose(file);
    EndWithFileError(error);
  }
  CheckFile(platform::RecordFileClose(file));
}

// A record write that a failed or killed node left in poker.dat's journal
// is finished before anybody reads the file.
void FinishPlayerFileJournal() {
  platform::JournalFound found = platform::JournalFound::kNone;
  CheckFile(platform::RecordFileRecover(kPlayerFileName, found));
  const std::string name = platform::ResolveFileName(kPlayerFileName);
  if (found == platform::JournalFound::kReplayed)
    platform::WarnLine("Talvo Poker: a record write in " + name + " that was cut short is finished from " +
                       name + platform::kJournalSuffix + ".");
  else if (found == platform::JournalFound::kDiscarded)
    platform::WarnLine("Talvo Poker: " + name + platform::kJournalSuffix +
                       " is incomplete; it is discarded and " + name + " stays as it was.");
}

// What the holder of the lock does first.
void OnLockTaken(LockState& state) {
  FinishPlayerFileJournal();
  if (state.hook == nullptr || state.inHook) return;
  state.inHook = true;
  state.hook();
  state.inHook = false;
}

}  // namespace

Transaction::Transaction() {
  LockState& state = Locking();
  if (state.depth++ > 0) return;
  std::string reason;
  const int wait = state.waitedInVain ? kLockRetryMs : kLockWaitMs;
  switch (state.lock.Acquire(kDoorDirectory, wait, reason)) {
    case platform::LockResult::kHeld:
      state.waitedInVain = false;
      // Nobody else writes now: what a killed node left half made goes.
      platform::RemoveStaleTemporaryFiles(kDoorDirectory);
      OnLockTaken(state);
      break;
    case platform::LockResult::kBusy:
      state.writesHeld = true;
      if (!state.waitedInVain)
        platform::WarnLine("Talvo Poker: another node kept the game's files locked for " +
                           std::to_string(kLockWaitMs / 1000) +
                           " seconds; they are left as they are.");
      state.waitedInVain = true;
      break;
    case platform::LockResult::kUnavailable:
      if (!state.unavailableReported)
        platform::WarnLine("Talvo Poker: the game's files cannot be locked here (" + reason +
                           "); nodes playing at once may lose each other's updates.");
      state.unavailableReported = true;
      OnLockTaken(state);
      break;
  }
}

Transaction::~Transaction() {
  LockState& state = Locking();
  if (--state.depth > 0) return;
  state.lock.Release();
  state.writesHeld = false;
}

bool LockedElsewhere() { return Locking().depth > 0 && !WritesAllowed(); }

void SetLockTakenHook(LockTakenHook hook) { Locking().hook = hook; }

std::string KeepPendingUpdate(const std::string& contents) {
  // Numbered after those waiting, which the holder of the lock may be
  // applying meanwhile: any of them gone is applied already.
  long long number = 0;
  for (const std::string& name : platform::FileNamesLike(kDoorDirectory, kPendingPrefix, kPendingSuffix))
    number = std::max(number, std::atoll(name.c_str() + std::strlen(kPendingPrefix)));
  char name[64];
  std::snprintf(name, sizeof name, "%s%010lld-%d%s", kPendingPrefix, number + 1,
                platform::CurrentProcessId(), kPendingSuffix);
  CheckFile(platform::ReplaceFile(name, contents));
  return name;
}

std::vector<PendingUpdate> ReadPendingUpdates() {
  const Transaction transaction;
  std::vector<PendingUpdate> updates;
  for (const std::string& name : platform::FileNamesLike(kDoorDirectory, kPendingPrefix, kPendingSuffix))
    updates.push_back({name, ReadWhole(name)});
  return updates;
}

void DeletePendingUpdate(const std::string& fileName) {
  const Transaction transaction;
  if (WritesAllowed()) CheckFile(platform::DeleteFile(fileName));
}

void SetAsidePendingUpdate(const std::string& fileName) {
  const Transaction transaction;
  SetAsideDamaged(fileName);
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

namespace {

// poker.dat's whole records; `torn` tells whether a partial one followed.
std::string ReadWholeRecords(bool& torn) {
  std::string contents;
  WithPlayerFile([&](platform::RecordFile& file) {
    return platform::RecordFileReadAll(file, contents);
  });
  torn = contents.size() % kPlayerRecordSize != 0;
  contents.resize(contents.size() - contents.size() % kPlayerRecordSize);
  return contents;
}

// Cash beyond the range of any game is a damaged record's: it reads as the
// week's cash, so that no win or loss can run past the range of Money.
// `index` is the record's in the file.
void ReplaceDamagedCash(char* bytes, int64_t index, Money cash) {
  const PlayerRecord record = DecodePlayerRecord(std::string(bytes, kPlayerRecordSize));
  platform::WarnLine("Talvo Poker: " + std::string(kPlayerFileName) + " record " +
                     std::to_string(index) + " (" + record.Name + ") holds cash of " +
                     std::to_string(cash) + "; it counts as " + std::to_string(kWeeklyCash) + ".");
  StorePlayerCashAt(kWeeklyCash, bytes);
}

// Whether the record at `bytes` holds cash beyond the range, in one
// comparison.
inline bool CashDamagedAt(const char* bytes) {
  // Shifted so that the range is 0 to 2 * kMoneyLimit, unsigned.
  return static_cast<uint64_t>(PlayerCashAt(bytes)) + static_cast<uint64_t>(kMoneyLimit) >
         2 * static_cast<uint64_t>(kMoneyLimit);
}

// The first look at a record's name for a key, in two comparisons: its
// length byte, and its first letter without regard to case. A record it
// rules out does not hold the key; one it lets through is compared whole.
class NameProbe {
 public:
  explicit NameProbe(std::string_view key)
      : length_(static_cast<unsigned char>(key.size())),
        letter_(key.empty() ? 0 : static_cast<unsigned char>(key[0]) | 0x20u) {}
  bool MayBe(const char* bytes) const {
    const unsigned stored = static_cast<unsigned char>(bytes[0]);
    // A length byte of 20 or more is a name of 20 characters.
    if (length_ < kPlayerNameSize ? stored != length_ : stored < kPlayerNameSize) return false;
    // Folding by the 20h bit lets through every pair SameName folds
    // together (and a few more, which the whole comparison turns away).
    return length_ == 0 || (static_cast<unsigned char>(bytes[1]) | 0x20u) == letter_;
  }

 private:
  unsigned length_;
  unsigned letter_;
};

inline void CheckCashAt(char* bytes, int64_t index) {
  if (const Money cash = PlayerCashAt(bytes); !MoneyInRange(cash))
    ReplaceDamagedCash(bytes, index, cash);
}

void CheckCash(std::string& contents) {
  for (size_t at = 0; at + kPlayerRecordSize <= contents.size(); at += kPlayerRecordSize)
    CheckCashAt(contents.data() + at, static_cast<int64_t>(at / kPlayerRecordSize));
}

void WarnTornTail() {
  platform::WarnLine("Talvo Poker: " + std::string(kPlayerFileName) +
                     " ends in a partial record; the next record is written in its place.");
}

// The records of `key` in a block of whole records whose first is record
// `first` of the file, added to `found` (their bytes in `bytes` when asked).
void CollectRecords(const std::string& block, int64_t first, const std::string& key,
                    CallerRecords& found, std::vector<std::string>* bytes = nullptr) {
  for (int64_t i = FindPlayerRecord(block, 0, key); i >= 0; i = FindPlayerRecord(block, i + 1, key)) {
    const size_t at = static_cast<size_t>(i) * kPlayerRecordSize;
    found.indexes.push_back(first + i);
    found.records.emplace_back();
    DecodePlayerRecordAt(block.data() + at, found.records.back());
    if (bytes != nullptr) bytes->emplace_back(block, at, kPlayerRecordSize);
  }
}

}  // namespace

void CreatePlayerFileIfMissing() {
  const Transaction transaction;
  if (!Exists(kPlayerFileName)) {
    ReplaceWhole(kPlayerFileName, SentinelPlayerRecord());
    return;
  }
  if (!WritesAllowed()) return;
  // A file without one whole record has lost its first record too: it
  // starts anew.
  int64_t records = 0;
  WithPlayerFile([&](platform::RecordFile& file) {
    return platform::RecordFileCount(file, records);
  });
  if (records > 0) return;
  platform::WarnLine("Talvo Poker: " + std::string(kPlayerFileName) +
                     " holds no whole record; it is started anew.");
  ReplaceWhole(kPlayerFileName, SentinelPlayerRecord());
}

std::string ReadPlayerFile() {
  const Transaction transaction;
  // While nothing may be written a missing file is the new one it would be.
  if (!WritesAllowed() && !Exists(kPlayerFileName)) return SentinelPlayerRecord();
  bool torn = false;
  std::string contents = ReadWholeRecords(torn);
  if (torn) WarnTornTail();
  if (contents.empty()) return SentinelPlayerRecord();
  CheckCash(contents);
  return contents;
}

CallerRecords FindCallerRecords(const std::string& key) {
  const Transaction transaction;
  CallerRecords found;
  const std::string sentinel = SentinelPlayerRecord();
  // While nothing may be written a missing file is the new one it would be.
  if (!WritesAllowed() && !Exists(kPlayerFileName)) {
    CollectRecords(sentinel, 0, key, found);
    return found;
  }
  bool any = false;
  std::string tail;
  WithPlayerFile([&](platform::RecordFile& file) {
    return platform::RecordFileScan(
        file,
        [&](int64_t first, std::string& block) {
          any = true;
          // Each record once: its cash checked, then its name. (Held in
          // locals, which the records' bytes cannot alias.)
          const std::string_view name = key;
          char* const records = block.data();
          const size_t count = block.size() / kPlayerRecordSize;
          const NameProbe probe(name);
          for (size_t k = 0; k < count; ++k) {
            char* bytes = records + k * kPlayerRecordSize;
            const int64_t index = first + static_cast<int64_t>(k);
            if (CashDamagedAt(bytes)) [[unlikely]]
              CheckCashAt(bytes, index);
            if (!probe.MayBe(bytes) || !PlayerNameIs(bytes, name)) continue;
            found.indexes.push_back(index);
            found.records.emplace_back();
            DecodePlayerRecordAt(bytes, found.records.back());
          }
          return static_cast<int>(platform::kDosOk);
        },
        tail);
  }, false);
  if (!tail.empty()) WarnTornTail();
  if (!any) CollectRecords(sentinel, 0, key, found);
  return found;
}

int64_t AppendPlayer(const PlayerRecord& record) {
  const Transaction transaction;
  if (!WritesAllowed()) return -1;
  int64_t index = -1;
  WithPlayerFile([&](platform::RecordFile& file) {
    return platform::RecordFileAppend(file, EncodePlayerRecord(record), &index);
  });
  return index;
}

namespace {

// The records at `where`, when every one of them still holds `key`.
bool RecordsStillThere(platform::RecordFile& file, const std::string& key,
                       const std::vector<int64_t>& where, std::vector<std::string>& bytes,
                       int& error) {
  error = platform::kDosOk;
  if (where.empty()) return false;
  bytes.clear();
  for (const int64_t index : where) {
    std::string record;
    bool whole = false;
    error = platform::RecordFileRead(file, index, record, whole);
    if (error != platform::kDosOk || !whole || FindPlayerRecord(record, 0, key) != 0) return false;
    bytes.push_back(std::move(record));
  }
  return true;
}

}  // namespace

bool UpdatePlayers(const std::string& key, std::vector<int64_t>& where,
                   const std::function<void(PlayerRecord&)>& change) {
  const Transaction transaction;
  if (!WritesAllowed()) return true;
  bool found = false;
  WithPlayerFile([&](platform::RecordFile& file) {
    std::vector<std::string> bytes;
    int error = platform::kDosOk;
    if (!RecordsStillThere(file, key, where, bytes, error)) {
      if (error != platform::kDosOk) return error;
      // Looked for again: the records are elsewhere now, or gone.
      CallerRecords now;
      bytes.clear();
      std::string tail;
      error = platform::RecordFileScan(
          file,
          [&](int64_t first, std::string& block) {
            CollectRecords(block, first, key, now, &bytes);
            return static_cast<int>(platform::kDosOk);
          },
          tail);
      if (error != platform::kDosOk) return error;
      where = std::move(now.indexes);
    }
    PlayerRecord record;
    for (size_t k = 0; k < where.size(); ++k) {
      DecodePlayerRecordAt(bytes[k].data(), record);
      found = true;
      change(record);
      StorePlayerRecordAt(record, bytes[k].data());
      if (error = platform::RecordFileWrite(file, where[k], bytes[k]); error != platform::kDosOk)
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
  // The old file is read a block at a time while the new one is written.
  CheckFile(platform::ReplaceFileStreamed(kPlayerFileName, [&](const platform::BlockWriter& write) {
    platform::RecordFile file;
    if (const int error = platform::RecordFileOpen(file, kPlayerFileName, kPlayerRecordSize, false);
        error != platform::kDosOk)
      return error;
    std::string tail;
    const int error = platform::RecordFileScan(
        file,
        [&](int64_t, std::string& block) {
          ResetPlayerRecordsAt(block.data(), block.size() / kPlayerRecordSize, lastPlayed,
                               playsPerDay);
          return write(block.data(), block.size());
        },
        tail);
    if (error != platform::kDosOk) return error;
    if (const int written = write(tail.data(), tail.size()); written != platform::kDosOk)
      return written;
    return platform::RecordFileClose(file);
  }));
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

std::string ResetMarkerStamp() {
  const Transaction transaction;
  return platform::FileVersionStamp(kResetFileName);
}

bool CarryOutWeeklyReset(const std::string& marker, const std::string& lastPlayed,
                         int16_t playsPerDay, const std::vector<std::string>& deletions) {
  const Transaction transaction;
  if (!WritesAllowed()) return false;
  struct Change {
    std::string name;
    bool deleting;
  };
  std::vector<Change> changes = {{kPlayerFileName, false}, {kResetFileName, false}};
  for (const std::string& name : deletions)
    if (!name.empty() && Exists(name)) changes.push_back({name, true});
  // Everything the reset changes is looked at before anything is changed.
  for (const Change& change : changes) {
    const int code = platform::FileChangeable(change.name, change.deleting);
    if (code == platform::kDosOk) continue;
    platform::WarnLine("Talvo Poker: the weekly reset cannot " +
                       std::string(change.deleting ? "delete " : "rewrite ") +
                       platform::ResolveFileName(change.name) +
                       (code == platform::kDosAccessDenied ? " (read-only or not the door's to change)"
                                                           : " (error " + std::to_string(code) + ")") +
                       "; nothing of it is done, and the next call tries again.");
    return false;
  }
  ResetPlayers(lastPlayed, playsPerDay);
  for (const Change& change : changes)
    if (change.deleting) DeleteIfThere(change.name);
  // The marker last: until it is written the reset is due again.
  WriteResetMarker(marker);
  return true;
}

bool TopTenExists() {
  const Transaction transaction;
  return Exists(kTopTenFileName);
}

TopTenList ReadTopTen() {
  const Transaction transaction;
  TopTenList list;
  ReadParsed(kTopTenFileName, NewTopTenContents(),
             [&](const std::string& contents) { return ParseTopTen(contents, list); });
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

HighScore ReadHighScoreAsIs() {
  const Transaction transaction;
  if (!Exists(kHighScoreFileName)) return ParseHighScore(NewHighScoreContents());
  return ParseHighScore(ReadWhole(kHighScoreFileName));
}

void WriteHighScore(const HighScore& high) {
  const Transaction transaction;
  ReplaceWhole(kHighScoreFileName, HighScoreContents(high));
}

TopHandRecord ReadTopHand(int weekdayNumber) {
  const Transaction transaction;
  TopHandRecord hand;
  ReadParsed(TopHandFileName(weekdayNumber), "",
             [&](const std::string& contents) { return ParseTopHand(contents, hand); });
  return hand;
}

bool ReadTopHandAsIs(int weekdayNumber, TopHandRecord& hand) {
  const Transaction transaction;
  if (!Exists(TopHandFileName(weekdayNumber))) return false;
  return ParseTopHand(ReadWhole(TopHandFileName(weekdayNumber)), hand);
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
  if (!WritesAllowed()) return;
  // The lock's taking finished any record write of the old poker.dat.
  for (const char* name : kNewStartFileNames) DeleteIfThere(name);
  CheckFile(platform::RecordFileDropJournal(kPlayerFileName));
  for (const std::string& name : platform::FileNamesLike(kDoorDirectory, kPendingPrefix, kPendingSuffix))
    CheckFile(platform::DeleteFile(name));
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


PlayerList ReadAllPlayers() {
  const Transaction transaction;
  PlayerList list;
  if (!Exists(kPlayerFileName)) return list;
  list.fileExists = true;
  const std::string contents = ReadWhole(kPlayerFileName);
  const size_t count = contents.size() / kPlayerRecordSize;
  for (size_t i = 1; i < count; ++i)
    list.players.push_back(
        DecodePlayerRecord(contents.substr(i * kPlayerRecordSize, kPlayerRecordSize)));
  list.tornTailBytes = contents.size() % kPlayerRecordSize;
  return list;
}

PlayerRemoval RemovePlayer(const std::string& key) {
  const Transaction transaction;
  PlayerRemoval removal;
  if (!WritesAllowed()) {
    removal.filesBusy = true;
    return removal;
  }
  if (!Exists(kPlayerFileName)) return removal;
  const std::string contents = ReadWhole(kPlayerFileName);
  std::string kept;
  int64_t next = 0;
  // Record 0 is the file's sentinel, whatever its name.
  for (int64_t i = FindPlayerRecord(contents, 1, key); i >= 0;
       i = FindPlayerRecord(contents, i + 1, key)) {
    const size_t at = static_cast<size_t>(i) * kPlayerRecordSize;
    kept.append(contents, static_cast<size_t>(next) * kPlayerRecordSize,
                at - static_cast<size_t>(next) * kPlayerRecordSize);
    removal.removedNames.push_back(
        DecodePlayerRecord(contents.substr(at, kPlayerRecordSize)).Name);
    next = i + 1;
  }
  if (removal.removedNames.empty()) return removal;
  // The rest, with any partial record at the end as it was.
  kept.append(contents, static_cast<size_t>(next) * kPlayerRecordSize, std::string::npos);
  ReplaceWhole(kPlayerFileName, kept);
  ForgetPlayerKeys(removal.removedNames);

  if (!Exists(kTopTenFileName)) return removal;
  TopTenList list = ReadTopTen();
  for (const std::string& name : removal.removedNames) {
    for (const TopTenEntry& entry : list)
      if (SameName(entry.Name, name)) removal.removedFromTopTen = true;
    // An amount of 0 blanks a listed name's entry, as at a call's end.
    EnterTopTen(list, name, 0);
  }
  if (removal.removedFromTopTen) WriteTopTen(list);
  return removal;
}

}  // namespace store
