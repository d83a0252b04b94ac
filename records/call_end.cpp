#include "records/call_end.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/diagnostics.h"
#include "records/daily.h"
#include "records/player.h"
#include "records/store.h"

bool SameWeekAsSignOn(const SignOnStateRecord& signOn) {
  std::string line;
  if (!store::ReadResetMarker(line) || line != signOn.ResetMarker) return false;
  // The same text in a file made anew: a new start, and a sign-on after it.
  return signOn.ResetStamp.empty() || store::ResetMarkerStamp() == signOn.ResetStamp;
}

void SavePlayerRecord(SignOnStateRecord& signOn, Money cash, int16_t playsLeft) {
  const store::Transaction transaction;
  if (!SameWeekAsSignOn(signOn)) return;
  const std::string key = PlayerKey(signOn.PlayerName);
  const bool found = store::UpdatePlayers(key, signOn.RecordIndexes, [&](PlayerRecord& record) {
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
  if (const int64_t index = store::AppendPlayer(record); index >= 0) signOn.RecordIndexes = {index};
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

TopHandRecord RecordTopHand(int weekdayNumber, const TopHandRecord& hand, bool& kept) {
  const store::Transaction transaction;
  kept = !store::LockedElsewhere();
  if (!kept) return hand;
  const TopHandRecord day = store::ReadTopHand(weekdayNumber);
  if (hand.Payoff <= day.Payoff) return day;
  store::WriteTopHand(weekdayNumber, hand);
  return hand;
}

namespace {

// The call's updates, with the lock held.
HighScore ApplyCallResult(CallResult& result) {
  if (result.TopHandWeekday != 0) {
    bool kept = false;
    RecordTopHand(result.TopHandWeekday, result.TopHand, kept);
  }
  // A call of another week or of the season before a new start keeps
  // nothing; the high score is shown as it is.
  if (!SameWeekAsSignOn(result.SignOn)) return store::ReadHighScoreAsIs();
  SavePlayerRecord(result.SignOn, result.Cash, result.PlaysLeft);
  RecordTopTen(result.SignOn, result.TopTenName, result.Cash);
  return RecordHighScore(result.Holder, result.SignOn.Today, result.Cash);
}

}  // namespace

CallSaved SaveCallResult(CallResult& result) {
  const store::Transaction transaction;
  CallSaved saved;
  if (!store::LockedElsewhere()) {
    saved.High = ApplyCallResult(result);
    return saved;
  }
  saved.PendingFile = store::KeepPendingUpdate(PendingUpdateText(result));
  platform::WarnLine("Talvo Poker: the call of " + result.SignOn.PlayerName + " is kept in " +
                     saved.PendingFile + " until a node can take the lock.");
  // The high score as the call will leave it, once the update is applied.
  saved.High = store::ReadHighScoreAsIs();
  if (BeatsHighScore(saved.High, result.Cash))
    saved.High = {result.Holder, result.SignOn.Today, ScoreText(result.Cash), result.Cash};
  return saved;
}

namespace {

const char* const kPendingHeading = "Talvo Poker pending update 1";
const char kHex[] = "0123456789ABCDEF";

std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F || c == '%') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool Unescaped(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const std::string digits = text.substr(i + 1, 2);
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 16);
    if (digits.size() != 2 || end != digits.c_str() + 2) return false;
    out += static_cast<char>(value);
    i += 2;
  }
  return true;
}

bool Number(const std::string& text, long long low, long long high, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0' && value >= low && value <= high;
}

}  // namespace

std::string PendingUpdateText(const CallResult& result) {
  const SignOnStateRecord& s = result.SignOn;
  const std::pair<const char*, std::string> fields[] = {
      {"player", s.PlayerName},
      {"today", s.Today},
      {"marker", s.ResetMarker},
      {"stamp", s.ResetStamp},
      {"previous", s.PreviousPlayDate},
      {"makeup", std::to_string(s.MakeupAvailable)},
      {"makeupTaken", s.MakeupTaken ? "1" : "0"},
      {"cash", std::to_string(result.Cash)},
      {"playsLeft", std::to_string(result.PlaysLeft)},
      {"topTen", result.TopTenName},
      {"holder", result.Holder},
      {"handDay", std::to_string(result.TopHandWeekday)},
      {"handName", result.TopHand.Name},
      {"handPayoff", std::to_string(result.TopHand.Payoff)},
      {"card1", result.TopHand.Cards[0]},
      {"card2", result.TopHand.Cards[1]},
      {"card3", result.TopHand.Cards[2]},
      {"card4", result.TopHand.Cards[3]},
      {"card5", result.TopHand.Cards[4]},
  };
  std::string text = std::string(kPendingHeading) + "\r\n";
  for (const auto& [name, value] : fields) text += std::string(name) + "=" + Escaped(value) + "\r\n";
  return text;
}

bool ParsePendingUpdate(const std::string& text, CallResult& result) {
  std::map<std::string, std::string> fields;
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;  // every line is ended
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      if (line != kPendingHeading) return false;
      first = false;
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    std::string value;
    if (!Unescaped(line.substr(equals + 1), value)) return false;
    fields[line.substr(0, equals)] = value;
  }
  const char* const names[] = {"player", "today",   "marker",   "stamp",      "previous",
                               "makeup", "makeupTaken", "cash", "playsLeft",  "topTen",
                               "holder", "handDay", "handName", "handPayoff", "card1",
                               "card2",  "card3",   "card4",    "card5"};
  for (const char* name : names)
    if (fields.count(name) == 0) return false;
  long long makeup = 0, taken = 0, cash = 0, plays = 0, day = 0, payoff = 0;
  if (!Number(fields["makeup"], 0, 65535, makeup) || !Number(fields["makeupTaken"], 0, 1, taken) ||
      !Number(fields["cash"], -kMoneyLimit, kMoneyLimit, cash) ||
      !Number(fields["playsLeft"], -32768, 32767, plays) || !Number(fields["handDay"], 0, 7, day) ||
      !Number(fields["handPayoff"], 0, kMoneyLimit, payoff))
    return false;
  result = CallResult{};
  SignOnStateRecord& s = result.SignOn;
  s.PlayerName = fields["player"];
  s.Today = fields["today"];
  s.ResetMarker = fields["marker"];
  s.ResetStamp = fields["stamp"];
  s.PreviousPlayDate = fields["previous"];
  s.MakeupAvailable = static_cast<uint16_t>(makeup);
  s.MakeupTaken = taken == 1;
  result.Cash = cash;
  result.PlaysLeft = static_cast<int16_t>(plays);
  result.TopTenName = fields["topTen"];
  result.Holder = fields["holder"];
  result.TopHandWeekday = static_cast<int>(day);
  result.TopHand.Name = fields["handName"];
  result.TopHand.Payoff = payoff;
  for (size_t k = 0; k < result.TopHand.Cards.size(); ++k)
    result.TopHand.Cards[k] = fields["card" + std::to_string(k + 1)];
  return true;
}

void ApplyPendingUpdates(
    const std::function<void(const std::string& file, const CallResult& result)>& applied) {
  const store::Transaction transaction;
  if (store::LockedElsewhere()) return;
  for (const store::PendingUpdate& update : store::ReadPendingUpdates()) {
    CallResult result;
    if (!ParsePendingUpdate(update.contents, result)) {
      store::SetAsidePendingUpdate(update.fileName);
      continue;
    }
    ApplyCallResult(result);
    store::DeletePendingUpdate(update.fileName);
    if (applied) applied(update.fileName, result);
  }
}
