/*
 * Applies the rules for daily plays and makeup days to the caller's record and the sign-on state
 * passed in, keeping no state of its own. CountMissedDays sets MakeupAvailable, MakeupOfferDue
 * caps it, and BankMakeupDays uses it when the record is saved, so they belong in that order.
 */
#include "records/daily.h"

#include "utility/calendar.h"

namespace {

// Days this far back or more earn no makeup days; banks this large count as
// empty.
constexpr uint16_t kMakeupWeek = 7;

// The refusal mark while a makeup day taken in this call lifts the refusal.
constexpr int16_t kNoRefusal = 9991;

}  // namespace

void CountMissedDays(PlayerRecord& record, SignOnStateRecord& signOn) {
  uint16_t missed;
  if (signOn.WeeklyResetDone) {
    missed = static_cast<uint16_t>(DayNumber(record.LastPlayed) - DayNumber(signOn.ThisMonday));
  } else {
    // Last played on Monday and back on Thursday gives 3, less one: Tuesday and Wednesday were
    // missed.
    missed = static_cast<uint16_t>(DayNumber(signOn.Today) - DayNumber(record.LastPlayed));
    // Only the days strictly between the last play and today are missed.
    if (missed > 0) missed = static_cast<uint16_t>(missed - 1);
  }
  // This also catches a last play dated after today: the negative difference wraps to a huge
  // unsigned count and ends as 0.
  if (missed >= kMakeupWeek) missed = 0;
  signOn.MissedDays = missed;
  if (signOn.MakeupAvailable >= kMakeupWeek) signOn.MakeupAvailable = 0;
  if (record.MakeupDays >= kMakeupWeek) record.MakeupDays = 0;
  signOn.MakeupAvailable = static_cast<uint16_t>(record.MakeupDays + missed);
}

bool MakeupOfferDue(const PlayerRecord& record, SignOnStateRecord& signOn,
                    const GameSettingsRecord& settings) {
  // A maximum of 0 clears the count and also rules out the offer below.
  if (signOn.MakeupAvailable > settings.MaxMakeupDays)
    signOn.MakeupAvailable = settings.MaxMakeupDays;
  return settings.MaxMakeupDays != 0 &&
         (signOn.MakeupAvailable != 0 || record.MakeupDays != 0);
}

void TakeMakeupDay(PlayerRecord& record, SignOnStateRecord& signOn,
                   const GameSettingsRecord& settings) {
  signOn.MakeupTaken = true;
  signOn.RefusalMark = kNoRefusal;
  record.PlaysLeft = static_cast<int16_t>(record.PlaysLeft + settings.MakeupDayPlays);
}

bool PlaysUsedUp(const PlayerRecord& record, const SignOnStateRecord& signOn) {
  // The mark is compared for equality, so TakeMakeupDay lifts the refusal by changing the mark.
  return record.LastPlayed == signOn.PreviousPlayDate && record.PlaysLeft == signOn.RefusalMark;
}

void GrantTodaysPlays(PlayerRecord& record, const SignOnStateRecord& signOn,
                      int16_t roundsToday) {
  // On the same day the plays left stand, so calling again does not refill them.
  if (record.LastPlayed != signOn.PreviousPlayDate) record.PlaysLeft = roundsToday;
}

void BankMakeupDays(PlayerRecord& record, SignOnStateRecord& signOn) {
  if (record.MakeupDays > kMakeupWeek) record.MakeupDays = 0;
  // A further call on the same day adds no available days a second time.
  if (signOn.PreviousPlayDate == signOn.Today) signOn.MakeupAvailable = 0;
  record.MakeupDays = static_cast<uint16_t>(record.MakeupDays + signOn.MakeupAvailable);
  if (signOn.MakeupTaken) record.MakeupDays = static_cast<uint16_t>(record.MakeupDays - 1);
}
