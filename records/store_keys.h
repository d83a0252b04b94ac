// The store's part of keys.dat (records/player_keys.h): read and replaced
// whole under the door directory's lock, with the player file and the top
// ten where a rename changes them.
#pragma once

#include <string>
#include <vector>

namespace store {

// What sign-on by a user key found.
struct KeyedSignOn {
  // The name the caller plays under: the one given, or the name of their
  // record when the name given is another record's.
  std::string Name;
  // The record's name before this call renamed it; empty for no rename.
  std::string RenamedFrom;
  // The key's record kept its name: the name given is another record's.
  bool NameTaken = false;
};

// Sign-on of a caller the BBS knows by a key, in one transaction: a key
// that belongs to another name whose record is there renames that record
// (poker.dat in place, then the top ten's entry, then keys.dat), so that
// the caller keeps their cash, plays and makeup days; the key then belongs
// to the name. A key the door has not seen is given to the name. A file
// that cannot be read as keys.dat is kept as keys.dat.bad, reported and
// started anew.
KeyedSignOn SignOnByKey(const std::string& key, const std::string& userName);

// Every key of the names goes (a player removed); within the caller's
// transaction when there is one.
void ForgetPlayerKeys(const std::vector<std::string>& names);

}  // namespace store
