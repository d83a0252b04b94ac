// keys.dat: which player record each user key of the BBS belongs to, so
// that a caller whose BBS gives a stable key (BBSDEV.DRP's) keeps their
// record when they change their name. A text file of one line per key:
//
//   KEY TAB NAME CR LF
//
// KEY is the BBS's key as its drop file gives it (UTF-8, no control
// character); NAME is the player's name as poker.dat spells it (code page
// 437, at most 20 characters). poker.dat itself is not changed in form.
#pragma once

#include <string>
#include <vector>

#include "records/data_files.h"

struct PlayerKeyEntry {
  std::string Key;
  std::string Name;
};
using PlayerKeyTable = std::vector<PlayerKeyEntry>;

// False when a line is out of form (no tab, an empty key or name, a control
// character, a key given twice); an empty text is an empty table.
bool ParsePlayerKeys(const std::string& contents, PlayerKeyTable& table);
std::string PlayerKeysContents(const PlayerKeyTable& table);

// The name a key belongs to, or nullptr.
const std::string* NameOfKey(const PlayerKeyTable& table, const std::string& key);
// The key belongs to the name from now on (added when it is new).
void SetKeyName(PlayerKeyTable& table, const std::string& key, const std::string& name);
// Every key of the name (as SameName compares) belongs to the new one.
void RenameKeys(PlayerKeyTable& table, const std::string& name, const std::string& newName);
// Every key of the name goes; true when there was one.
bool ForgetKeysOf(PlayerKeyTable& table, const std::string& name);
// True when the key can stand in the file: not empty, no control character.
bool UsableKey(const std::string& key);
