// What the end of a call writes: the caller's record, the top ten and the
// high score, and the day's top hand. Each is one step under the game
// files' lock, read as the files are at that moment. A node that cannot
// get the lock keeps its caller's result as a pending update, which the
// next node to take the lock applies.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "records/money.h"
#include "records/scores.h"
#include "records/sign_on.h"
#include "records/top_hand.h"

// True while reset.dat is as sign-on left it: no other node has started a
// new week, and the sysop no new start, since the caller signed on.
bool SameWeekAsSignOn(const SignOnStateRecord& signOn);
// The caller's record with the call's cash and plays left: every record of
// the caller's key rewritten in place (with the makeup days banked), or
// appended when there is none. Nothing when a new week has started since
// sign-on: the reset left the caller as the new week has them.
void SavePlayerRecord(SignOnStateRecord& signOn, Money cash, int16_t playsLeft);
// The caller's cash entered in the week's top ten under their key; nothing
// when a new week has started since sign-on.
void RecordTopTen(const SignOnStateRecord& signOn, const std::string& key, Money cash);
// The high score, the caller's from now on when the cash beats it.
HighScore RecordHighScore(const std::string& holder, const std::string& date, Money cash);

// What a turn of the day does to the day's top hand: the file of the
// weekday is read as it is under the lock, and the better hand of the two
// is kept (a hand of the same payoff does not replace it). Returns the
// day's top hand afterwards; `kept` is false when another node kept the
// lock and nothing could be read or written.
TopHandRecord RecordTopHand(int weekdayNumber, const TopHandRecord& hand, bool& kept);

// Everything the end of a call saves.
struct CallResult {
  // The sign-on's state: the caller's record name, Today, the reset
  // marker and its stamp, and the makeup days of the call.
  SignOnStateRecord SignOn;
  Money Cash = 0;
  int16_t PlaysLeft = 0;
  std::string TopTenName;   // the name the top ten lists the caller by
  std::string Holder;       // the name a high score goes by
  // A top hand the call could not record (another node kept the lock);
  // weekday 0 when there is none.
  int TopHandWeekday = 0;
  TopHandRecord TopHand;
};

// What saving a call came to: the high score to show, and the pending
// update's file when the result had to wait for another node.
struct CallSaved {
  HighScore High;
  std::string PendingFile;
};

// The call's updates in one step under the lock: the top hand it could not
// record, then (when the week and the season are still those of the
// sign-on) the caller's record, the top ten and the high score. Without the
// lock the result is kept as a pending update instead, and said on
// standard error.
CallSaved SaveCallResult(CallResult& result);

// A pending update's text: lines of NAME=VALUE, control characters and "%"
// written as %XX. Parsing gives false for a text that is not one.
std::string PendingUpdateText(const CallResult& result);
bool ParsePendingUpdate(const std::string& text, CallResult& result);

// Applies every pending update in the order they were made and deletes
// each; `applied` hears of each one (its file and the caller's name). Run
// with the lock held.
void ApplyPendingUpdates(
    const std::function<void(const std::string& file, const CallResult& result)>& applied);
