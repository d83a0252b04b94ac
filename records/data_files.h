// The names of the game's data files in the door's directory. Each is found
// whatever the case of its name; a file made anew gets the spelling here.
#pragma once

#include <string>

inline constexpr char kPlayerFileName[] = "poker.dat";
inline constexpr char kTopTenFileName[] = "TopTen.dat";
inline constexpr char kHighScoreFileName[] = "Hscore.dat";
inline constexpr char kResetFileName[] = "reset.dat";
inline constexpr char kSettingsFileName[] = "Sysop.cfg";
// The sysop's screens: the game table and the welcome screen.
inline constexpr char kGameScreenFileName[] = "ptable.dat";
inline constexpr char kWelcomeScreenFileName[] = "wpoker.dat";

// Which record each user key of the BBS belongs to (records/player_keys.h).
inline constexpr char kPlayerKeysFileName[] = "keys.dat";

// The files a new start deletes (the top hands of the days are kept).
inline constexpr const char* kNewStartFileNames[] = {kHighScoreFileName, kTopTenFileName,
                                                     kPlayerFileName, kResetFileName,
                                                     kPlayerKeysFileName};

// The top-hand file of a day of the week: 1.dat (Monday) .. 7.dat (Sunday).
inline std::string TopHandFileName(int weekdayNumber) {
  return std::to_string(weekdayNumber) + ".dat";
}
