#include "records/store_keys.h"

#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/files.h"
#include "records/data_files.h"
#include "records/player.h"
#include "records/player_keys.h"
#include "records/scores.h"
#include "records/store.h"

namespace store {

namespace {

// keys.dat's text, "" when there is none.
std::string ReadPlayerKeys() {
  std::string contents;
  if (platform::FileExists(kPlayerKeysFileName))
    CheckFile(platform::ReadWholeFile(kPlayerKeysFileName, contents));
  return contents;
}

// Before a write: a file out of form is set aside, reported, and started
// anew (the records stay found by their names).
void RequireWellFormed(std::string& contents) {
  if (PlayerKeysWellFormed(contents)) return;
  const std::string actual = platform::ResolveFileName(kPlayerKeysFileName);
  platform::WarnLine("Talvo Poker: " + actual + " cannot be read; it is kept as " + actual +
                     ".bad and started anew.");
  if (!LockedElsewhere()) CheckFile(platform::SetAsideFile(kPlayerKeysFileName, ".bad"));
  contents.clear();
}

void WritePlayerKeys(const std::string& contents) {
  if (!LockedElsewhere()) CheckFile(platform::ReplaceFile(kPlayerKeysFileName, contents));
}

// The top ten's entry of the name, under the new name (unless the new name
// is listed already).
void RenameTopTenEntry(const std::string& name, const std::string& newName) {
  if (!TopTenExists()) return;
  TopTenList list = ReadTopTen();
  for (const TopTenEntry& entry : list)
    if (SameName(entry.Name, newName)) return;
  bool renamed = false;
  for (TopTenEntry& entry : list)
    if (SameName(entry.Name, name)) {
      entry.Name = newName;
      renamed = true;
    }
  if (renamed) WriteTopTen(list);
}

}  // namespace

KeyedSignOn SignOnByKey(const std::string& key, const std::string& userName) {
  KeyedSignOn result{userName, "", false};
  if (!UsableKey(key)) return result;
  const Transaction transaction;
  std::string contents = ReadPlayerKeys();
  const std::string name = PlayerKey(userName);
  std::string old;
  bool known = FindPlayerKey(contents, key, old);
  // The key where it was: nothing to write.
  if (known && old == name) return result;
  RequireWellFormed(contents);
  known = known && !contents.empty();
  if (known && !SameName(old, name) && platform::FileExists(kPlayerFileName)) {
    const std::string players = ReadPlayerFile();
    const bool oldFound = FindPlayerRecord(players, 1, old) >= 0;
    const bool newFound = FindPlayerRecord(players, 1, name) >= 0;
    if (oldFound && (newFound || LockedElsewhere())) {
      // The new name is another record's, or nothing may be written now:
      // the caller plays on their own record under its name.
      result.Name = old;
      result.NameTaken = !LockedElsewhere();
      if (result.NameTaken)
        platform::WarnLine("Talvo Poker: " + name + " is another player's name in " +
                           kPlayerFileName + "; the caller keeps the record of " + old + ".");
      return result;
    }
    // The record first, then the top ten, then the keys: a call that stops
    // on the way leaves the key with the old name, and the next sign-on
    // finishes what is left (the record already renamed, it renames the
    // top ten's entry).
    if (oldFound) {
      std::vector<int64_t> where;
      UpdatePlayers(old, where, [&](PlayerRecord& record) { record.Name = name; });
      result.RenamedFrom = old;
    }
    RenameTopTenEntry(old, name);
    contents = WithKeysRenamed(contents, old, name);
  }
  WritePlayerKeys(WithKeyName(contents, key, name));
  return result;
}

void ForgetPlayerKeys(const std::vector<std::string>& names) {
  const Transaction transaction;
  if (names.empty() || LockedElsewhere() || !platform::FileExists(kPlayerKeysFileName)) return;
  std::string contents = ReadPlayerKeys();
  RequireWellFormed(contents);
  bool forgotten = false;
  for (const std::string& name : names) {
    bool removed = false;
    contents = WithoutKeysOf(contents, name, removed);
    forgotten = forgotten || removed;
  }
  if (forgotten) WritePlayerKeys(contents);
}

}  // namespace store
