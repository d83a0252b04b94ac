// The weekly reset of every bank account and the plays.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

void MondayReset();
void MidweekResetCheck();
// The same with the date given in place of the clock's.
void MondayResetOn(const platform::DateTime& now);
void MidweekResetCheckOn(const platform::DateTime& now);

// The decisions, from the date texts of today (or this week's Monday) and of
// reset.dat's first line.
bool MondayResetDue(const std::string& today, const std::string& resetLine);
bool MidweekResetDue(const std::string& thisMonday, const std::string& resetLine);
// The Monday of the week of a date text (MM-DD-YY), Sunday ending the week.
std::string MondayOfWeek(const std::string& today, int dayOfWeek);

// poker.dat's bytes with every whole record reset for the new week; a
// partial last record is kept as it was.
std::string ResetPlayerRecords(std::string contents, const std::string& lastPlayed,
                               int16_t playsPerDay);
