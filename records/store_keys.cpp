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

// keys.dat as a table; a file out of form is set aside and the table
// starts empty (the records stay found by their names).
PlayerKeyTable ReadPlayerKeys() {
  PlayerKeyTable table;
  if (!platform::FileExists(kPlayerKeysFileName)) return table;
  std::string contents;
  CheckFile(platform::ReadWholeFile(kPlayerKeysFileName, contents));
  if (ParsePlayerKeys(contents, table)) return table;
  const std::string actual = platform::ResolveFileName(kPlayerKeysFileName);
  platform::WarnLine("Talvo Poker: " + actual + " cannot be read; it is kept as " + actual +
                     ".bad and started anew.");
  if (!LockedElsewhere()) CheckFile(platform::SetAsideFile(kPlayerKeysFileName, ".bad"));
  table.clear();
  return table;
}

void WritePlayerKeys(const PlayerKeyTable& table) {
  if (!LockedElsewhere()) CheckFile(platform::ReplaceFile(kPlayerKeysFileName, PlayerKeysContents(table)));
}

// The top ten's entry of the name, under the new name.
void RenameTopTenEntry(const std::string& name, const std::string& newName) {
  if (!TopTenExists()) return;
  TopTenList list = ReadTopTen();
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
  PlayerKeyTable table = ReadPlayerKeys();
  const std::string name = PlayerKey(userName);
  const std::string* found = NameOfKey(table, key);
  const bool known = found != nullptr;
  const std::string old = known ? *found : "";
  if (known && !SameName(old, name) && platform::FileExists(kPlayerFileName)) {
    const std::string contents = ReadPlayerFile();
    if (FindPlayerRecord(contents, 1, old) >= 0) {
      if (FindPlayerRecord(contents, 1, name) >= 0 || LockedElsewhere()) {
        // The new name is another record's, or nothing may be written now:
        // the caller plays on their own record under its name.
        result.Name = old;
        result.NameTaken = !LockedElsewhere();
        if (result.NameTaken)
          platform::WarnLine("Talvo Poker: " + name + " is another player's name in " +
                             kPlayerFileName + "; the caller keeps the record of " + old + ".");
        return result;
      }
      // The record first: until keys.dat says otherwise, a call that stops
      // here finds the old name gone and takes the key to the new one.
      UpdatePlayers(old, [&](PlayerRecord& record) { record.Name = name; });
      RenameTopTenEntry(old, name);
      RenameKeys(table, old, name);
      result.RenamedFrom = old;
    }
  }
  if (!known || old != name) {
    SetKeyName(table, key, name);
    WritePlayerKeys(table);
  }
  return result;
}

void ForgetPlayerKeys(const std::vector<std::string>& names) {
  const Transaction transaction;
  if (names.empty() || LockedElsewhere() || !platform::FileExists(kPlayerKeysFileName)) return;
  PlayerKeyTable table = ReadPlayerKeys();
  bool forgotten = false;
  for (const std::string& name : names) forgotten = ForgetKeysOf(table, name) || forgotten;
  if (forgotten) WritePlayerKeys(table);
}

}  // namespace store
