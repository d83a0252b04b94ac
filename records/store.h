// The game's data files in the door's directory: the only code that opens
// them. Every operation reads or writes whole files (or whole records of
// poker.dat), and a file operation that fails ends the program with its
// DOS-style run-time error.
//
// Several nodes share one door directory: every operation runs under the
// directory's lock (see Transaction), so that a read-modify-write reads the
// files as they are at that moment and writes before another node may look.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "records/player.h"
#include "records/scores.h"
#include "records/settings.h"
#include "records/top_hand.h"

namespace store {

// How long a node waits for another to give the lock back; once it has
// waited that long in vain, its later transactions wait kLockRetryMs only,
// until it holds the lock again.
constexpr int kLockWaitMs = 5000;
constexpr int kLockRetryMs = 250;

// Holds the lock on the door directory's game files for its lifetime.
// Transactions nest: the outermost takes the lock and gives it back, so
// that a sequence of reads and writes sees no other node's update in
// between. A lock that another node holds for all of kLockWaitMs is
// reported on standard error (once, until the lock is held again), and
// nothing is written until the outermost transaction ends (the files stay
// as they are; see KeepPendingUpdate); a filesystem without locks is
// reported once and the files are used without them. Never hold one while
// waiting for the caller.
//
// Whoever takes the lock first finishes a record write that a failed or
// killed node left in poker.dat's journal, then runs the lock-taken hook
// (the door applies the pending updates there).
class Transaction {
 public:
  Transaction();
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
};

// True inside a transaction that could not take the lock: nothing it does
// is written.
bool LockedElsewhere();

// Run by the outermost transaction once it holds the lock (or the
// filesystem has none), within it; not again while it runs.
using LockTakenHook = void (*)();
void SetLockTakenHook(LockTakenHook hook);

// Pending updates: what a node that could not take the lock keeps for the
// next one, each in a file of its own (pending-NNNNNNNNNN-PID.dat, numbered
// in the order they were made), written whole without the lock.
// KeepPendingUpdate gives the file's name.
std::string KeepPendingUpdate(const std::string& contents);
struct PendingUpdate {
  std::string fileName;
  std::string contents;
};
// The pending updates in the order they were made.
std::vector<PendingUpdate> ReadPendingUpdates();
void DeletePendingUpdate(const std::string& fileName);
// A pending update that cannot be read is kept as NAME.bad and reported.
void SetAsidePendingUpdate(const std::string& fileName);

// Ends the program with a file operation's error code.
[[noreturn]] void EndWithFileError(int code);
// Ends the program when the code is an error.
void CheckFile(int code);

// Sysop.cfg: false (settings untouched) when there is none.
bool ReadSettings(GameSettingsRecord& settings);

// poker.dat, made with its first record when there is none or when it holds
// no whole record.
void CreatePlayerFileIfMissing();
// poker.dat's whole records (a partial last one is left out, and the next
// append takes its place); a record's cash beyond the range of MoneyInRange
// is damaged and reads as the week's cash.
std::string ReadPlayerFile();
// The records of one name in poker.dat, found in one pass over the file
// through a buffer of fixed size: each record's cash checked as
// ReadPlayerFile does (a damaged one said on standard error, and read as
// the week's cash), a partial last record said. The file's first record
// (its sentinel) is searched too. A missing or empty file while nothing may
// be written reads as the sentinel alone.
struct CallerRecords {
  std::vector<int64_t> indexes;       // where the name's records are, in order
  std::vector<PlayerRecord> records;  // what they hold, in the same order
};
CallerRecords FindCallerRecords(const std::string& key);
// Appends a record after the last whole one; its index, or -1 when nothing
// may be written.
int64_t AppendPlayer(const PlayerRecord& record);
// Every record whose name is `key` decoded, changed and written back in
// place (the bytes past each text keep what they held); false when there
// is none. `where` holds the indexes where they were found before (by
// FindCallerRecords, or an earlier update): when each of them still holds
// the name, only those are read and written; otherwise (the sysop removed
// a player, the file was replaced) the file is searched again in one pass,
// and `where` gets the indexes found.
bool UpdatePlayers(const std::string& key, std::vector<int64_t>& where,
                   const std::function<void(PlayerRecord&)>& change);
// Every whole record reset for a new week in one whole-file replace, made
// from the old file a block at a time (a partial last record kept as it
// is); without a poker.dat there is nobody to reset.
void ResetPlayers(const std::string& lastPlayed, int16_t playsPerDay);

// reset.dat: its first line (at most 8 characters), false when there is no
// file.
bool ReadResetMarker(std::string& line);
void WriteResetMarker(const std::string& contents);
// An identity of reset.dat as it is now, which any rewrite of it changes
// (empty when there is none): a new start followed by a sign-on makes a
// marker of the same text, but not the same file.
std::string ResetMarkerStamp();

// The weekly reset carried out whole or not at all: every player reset,
// the files named deleted, then reset.dat written with `marker` last, so
// that a reset that stops half-way is done again by the next call. When a
// file of the reset cannot be changed (read-only, or in a directory the
// door may not write), it is named on standard error and nothing is
// changed: false.
bool CarryOutWeeklyReset(const std::string& marker, const std::string& lastPlayed,
                         int16_t playsPerDay, const std::vector<std::string>& deletions);

bool TopTenExists();
// TopTen.dat, made as a new week's list first when there is none. A file
// whose amount is no number is set aside as TopTen.dat.bad, reported on
// standard error, and the list starts anew.
TopTenList ReadTopTen();
void WriteTopTen(const TopTenList& list);
void DeleteTopTen();

// Hscore.dat, made as nobody's first when there is none.
HighScore ReadHighScore();
// Hscore.dat as it is; nobody's when there is none (nothing is made).
HighScore ReadHighScoreAsIs();
void WriteHighScore(const HighScore& high);

// The top-hand file of a weekday (1 .. 7), made empty first when there is
// none; one whose payoff is no number is set aside as N.dat.bad, reported,
// and made empty.
TopHandRecord ReadTopHand(int weekdayNumber);
// The top-hand file of a weekday as it is: false (nothing made) when there
// is none or its payoff is no number.
bool ReadTopHandAsIs(int weekdayNumber, TopHandRecord& hand);
void WriteTopHand(int weekdayNumber, const TopHandRecord& hand);
void DeleteTopHand(int weekdayNumber);

// A new start: the player file, the top ten, the high score and the reset
// marker deleted, those that are there, with the pending updates and any
// journal of the old files.
void DeleteNewStartFiles();

// A bulletin at the sysop's path; an empty path is no bulletin.
void WriteBulletin(const std::string& path, const std::string& text);
void DeleteBulletin(const std::string& path);


// The players for the sysop: every whole record of poker.dat after the
// first (the file's sentinel), and how many bytes of a partial record follow
// the last whole one. Nothing when there is no player file.
struct PlayerList {
  bool fileExists = false;
  std::vector<PlayerRecord> players;
  size_t tornTailBytes = 0;
};
PlayerList ReadAllPlayers();

// What removing a player did: the names of the records removed (none when
// nobody of that name is there), whether the top ten lost an entry, and
// whether nothing could be written because another node kept the lock.
struct PlayerRemoval {
  std::vector<std::string> removedNames;
  bool removedFromTopTen = false;
  bool filesBusy = false;
};
// Removes every record whose name is `key` from poker.dat (the sentinel
// stays) and their entries from the top ten, in one transaction, so that a
// node's sign-on or save sees the files before or after, never between.
PlayerRemoval RemovePlayer(const std::string& key);

}  // namespace store
