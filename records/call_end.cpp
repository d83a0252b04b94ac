#include "records/call_end.h"

#include "records/daily.h"
#include "records/player.h"
#include "records/store.h"

bool SameWeekAsSignOn(const SignOnStateRecord& signOn) {
  std::string line;
  return store::ReadResetMarker(line) && line == signOn.ResetMarker;
}

void SavePlayerRecord(SignOnStateRecord& signOn, Money cash, int16_t playsLeft) {
  const store::Transaction transaction;
  if (!SameWeekAsSignOn(signOn)) return;
  const std::string key = PlayerKey(signOn.PlayerName);
  const bool found = store::UpdatePlayers(key, [&](PlayerRecord& record) {
    record.Name = key;
    record.Cash = cash;
    record.PlaysLeft = playsLeft;
    record.LastPlayed = signOn.Today;
    BankMakeupDays(record, signOn);
  });
  if (found) return;
  // The record sign-on made is gone (the sysop removed the player
  // meanwhile): the caller has played again, and the result is kept.
  PlayerRecord record;
  record.Name = key;
  record.LastPlayed = signOn.Today;
  record.Cash = cash;
  record.PlaysLeft = playsLeft;
  store::AppendPlayer(record);
}

void RecordTopTen(const SignOnStateRecord& signOn, const std::string& key, Money cash) {
  const store::Transaction transaction;
  if (!SameWeekAsSignOn(signOn)) return;
  TopTenList list = store::ReadTopTen();
  EnterTopTen(list, key, cash);
  store::WriteTopTen(list);
}

HighScore RecordHighScore(const std::string& holder, const std::string& date, Money cash) {
  const store::Transaction transaction;
  HighScore high = store::ReadHighScore();
  if (BeatsHighScore(high, cash)) {
    high = {holder, date, ScoreText(cash), cash};
    store::WriteHighScore(high);
  }
  return high;
}
