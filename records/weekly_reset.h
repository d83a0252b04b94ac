// The weekly reset of every bank account and the plays: the decisions from
// the date texts, the reset of the player file's records, and the two
// checks sign-on runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "records/settings.h"
#include "records/sign_on.h"

// The decisions, from the date texts of today (or this week's Monday) and of
// reset.dat's first line (a date before it: one after it is kept apart).
bool MondayResetDue(const std::string& today, const std::string& resetLine);
bool MidweekResetDue(const std::string& thisMonday, const std::string& resetLine);
// The Monday of the week of a date text (MM-DD-YY), Sunday ending the week.
std::string MondayOfWeek(const std::string& today, int dayOfWeek);

// poker.dat's bytes with every whole record reset for the new week; a
// partial last record is kept as it was.
std::string ResetPlayerRecords(std::string contents, const std::string& lastPlayed,
                               int16_t playsPerDay);
// The same on `count` whole records in place.
void ResetPlayerRecordsAt(char* bytes, size_t count, const std::string& lastPlayed,
                          int16_t playsPerDay);

// Monday's reset, once that day: every player gets the week's cash and
// plays, the top ten and the bulletins go, and reset.dat gets today's date,
// all of it or (a file the door may not change, named on standard error)
// none. A reset.dat that holds no real date (damaged) counts as this week's
// reset done: it is rewritten, reported on standard error, and nothing is
// reset; one that holds a day after today (a clock set back) resets nobody
// and is kept as it is, with a warning; so on the other days.
void MondayResetOn(const platform::DateTime& now, const GameSettingsRecord& settings);
// On the other days (nothing on a Monday): a week without its reset (nobody
// played on Monday) gets it now, counted from this week's Monday. Sets
// signOn's ThisMonday and WeeklyResetDone.
void MidweekResetCheckOn(const platform::DateTime& now, const GameSettingsRecord& settings,
                         SignOnStateRecord& signOn);
