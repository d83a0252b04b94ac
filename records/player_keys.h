// keys.dat: which player record each user key of the BBS belongs to, so
// that a caller whose BBS gives a stable key (BBSDEV.DRP's) keeps their
// record when they change their name. A text file of one line per key:
//
//   KEY TAB NAME CR LF
//
// KEY is the BBS's key as its drop file gives it (UTF-8, no control
// character); NAME is the player's name as poker.dat spells it (code page
// 437, at most 20 characters). poker.dat itself is not changed in form.
//
// A door with a million callers has a million lines: the functions work on
// the file's text as it is, without a table of it, and a sign-on that finds
// its key where it was reads the file and writes nothing.
#pragma once

#include <string>
#include <string_view>

#include "records/data_files.h"

// True when every line is in form: a tab after a key that is not empty, a
// name of 1 to 20 characters, no control character in either. A key given
// twice is found by its first line.
bool PlayerKeysWellFormed(std::string_view contents);
// The name of the key's line; false when the key has none.
bool FindPlayerKey(std::string_view contents, std::string_view key, std::string& name);
// The text with the key's line naming the name (a line added at the end
// when the key has none).
std::string WithKeyName(std::string_view contents, std::string_view key, std::string_view name);
// The text with every key of the name (as SameName compares) naming the new
// one.
std::string WithKeysRenamed(std::string_view contents, std::string_view name,
                            std::string_view newName);
// The text without the lines of the name; removed tells whether there was
// one.
std::string WithoutKeysOf(std::string_view contents, std::string_view name, bool& removed);
// True when the key can stand in the file: not empty, no control character.
bool UsableKey(std::string_view key);
