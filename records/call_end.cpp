#include "records/call_end.h"

#include "records/daily.h"
#include "records/player.h"
#include "records/store.h"

void SavePlayerRecord(SignOnStateRecord& signOn, Money cash, int16_t playsLeft) {
  const std::string key = PlayerKey(signOn.PlayerName);
  if (signOn.IsNewPlayer) {
    PlayerRecord record;
    record.Name = key;
    record.LastPlayed = signOn.Today;
    record.Cash = cash;
    record.PlaysLeft = playsLeft;
    store::AppendPlayer(record);
    return;
  }
  store::UpdatePlayers(key, [&](PlayerRecord& record) {
    record.Name = key;
    record.Cash = cash;
    record.PlaysLeft = playsLeft;
    record.LastPlayed = signOn.Today;
    BankMakeupDays(record, signOn);
  });
}

void RecordTopTen(const std::string& key, Money cash) {
  TopTenList list = store::ReadTopTen();
  EnterTopTen(list, key, cash);
  store::WriteTopTen(list);
}

HighScore RecordHighScore(const std::string& holder, const std::string& date, Money cash) {
  HighScore high = store::ReadHighScore();
  if (BeatsHighScore(high, cash)) {
    high = {holder, date, ScoreText(cash), cash};
    store::WriteHighScore(high);
  }
  return high;
}
