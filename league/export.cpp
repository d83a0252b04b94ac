#include "league/export.h"

#include <cstdio>

#include "league/outbound.h"
#include "league/standings.h"
#include "league/state.h"
#include "platform/cp437.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/process.h"
#include "records/store.h"
#include "utility/calendar.h"
#include "utility/strings.h"

namespace league {

namespace {

std::string DoorDateText(const platform::DateTime& now) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", now.month, now.day, now.year % 100);
  return text;
}

// A name of the door's files (code page 437) as a packet carries it:
// UTF-8, blanks at the ends taken off, markup characters made brackets,
// at most 20 characters.
std::string PacketName(const std::string& cp437) {
  std::string name;
  size_t characters = 0;
  for (char c : TrimText(cp437, false)) {
    if (characters == kMaxPlayerNameLength) break;
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '<') name += '(';
    else if (c == '>') name += ')';
    else if (byte == 0x7F || byte == 0) continue;
    else name += platform::Cp437ToUtf8(byte);
    ++characters;
  }
  return ValidPlayerName(name) ? name : "";
}

int CardNumber(const std::string& text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > 52) return 0;
  }
  return value;
}

}  // namespace

bool ReadOwnScores(const Config& config, const platform::DateTime& now, Packet& packet) {
  const int32_t today = DayNumberOf(now.year, now.month, now.day);
  const int32_t thisMonday = MondayOf(today);
  const store::Transaction transaction;
  if (store::LockedElsewhere()) return false;
  packet = Packet{};
  packet.league = config.league;
  packet.from = config.board;
  // The scores are the week of the last reset: the door's reset.dat dates
  // are two-digit years, so its distance from today is what counts.
  int32_t week = thisMonday;
  std::string marker;
  if (store::ReadResetMarker(marker)) {
    const int32_t markerDay = DayNumber(marker);
    const int32_t todayInDoorDates = DayNumber(DoorDateText(now));
    if (markerDay >= 0 && todayInDoorDates >= 0 && markerDay <= todayInDoorDates)
      week = MondayOf(today - (todayInDoorDates - markerDay));
  }
  packet.week = week;
  packet.day = week == thisMonday ? today : week + 6;
  if (store::TopTenExists()) {
    for (const TopTenEntry& entry : store::ReadTopTen()) {
      const std::string name = PacketName(entry.Name);
      if (name.empty() || entry.Amount == 0) continue;
      packet.top.push_back({name, entry.Amount});
    }
  }
  const HighScore high = store::ReadHighScoreAsIs();
  packet.high.name = PacketName(high.Holder);
  packet.high.date = high.Date.size() <= 10 ? high.Date : "";
  for (char c : packet.high.date)
    if (!(c >= '0' && c <= '9') && c != '-' && c != '/') packet.high.date.clear();
  packet.high.amount = packet.high.name.empty() ? 0 : high.Amount;
  TopHandRecord hand;
  if (week == thisMonday && store::ReadTopHandAsIs(today - thisMonday + 1, hand)) {
    packet.hand.name = PacketName(hand.Name);
    if (!packet.hand.name.empty()) {
      packet.hand.payoff = MoneyInRange(hand.Payoff) ? hand.Payoff : 0;
      for (size_t k = 0; k < 5; ++k) packet.hand.cards[k] = CardNumber(hand.Cards[k]);
    }
  }
  return true;
}

int ExportLeague(const Config& config, const platform::DateTime& now) {
  SecretKey secretKey;
  std::string error;
  if (!ReadSecretKey(config.keyFile, secretKey, error)) {
    platform::WarnLine("pokerutil: " + error + ".");
    return 1;
  }
  const Member* self = config.FindMember(config.board);
  if (PublicKeyOf(secretKey) != self->key) {
    platform::WarnLine("pokerutil: the key in " + config.keyFile + " is not the one " +
                       kConfigFileName + " lists for this board '" + config.board + "'.");
    return 1;
  }
  const LeagueLock lock;
  if (!lock.Held()) {
    platform::WarnLine("pokerutil: " + lock.Reason() + ".");
    return 1;
  }
  if (!MakeLeagueDirectories(config, error)) {
    platform::WarnLine("pokerutil: " + error + ".");
    return 1;
  }
  Packet packet;
  if (!ReadOwnScores(config, now, packet)) {
    platform::WarnLine("pokerutil: another node kept the game's files locked; nothing was "
                       "exported. Try again.");
    return 1;
  }
  if (!NextOwnSequence(now, packet.sequence, error)) {
    platform::WarnLine("pokerutil: " + error + ".");
    return 1;
  }
  char number[32];
  std::snprintf(number, sizeof number, "%010llu", static_cast<unsigned long long>(packet.sequence));
  const std::string fileName = config.board + "-" + number + kPacketExtension;
  int exitCode = 0;
  int handed = 0;
  for (const Member& member : config.members) {
    packet.to = member.id;
    const std::string bytes = EncodePacket(packet, secretKey);
    if (member.id == config.board) {
      if (!KeepPacket(packet, bytes)) {
        platform::WarnLine("pokerutil: cannot keep this board's own packet in league/boards/.");
        exitCode = 1;
      }
      continue;
    }
    std::string detail;
    const Handed result = HandToMailer(config, member, fileName, bytes, detail);
    if (result == Handed::kHanded) {
      ++handed;
    } else {
      platform::WarnLine("pokerutil: the packet for " + member.id + " (" +
                         AddressText(member.address) + ") was not handed over: " + detail + ".");
      exitCode = 1;
    }
  }
  WriteStandings(config, now);
  platform::WriteStandardOutput("Exported week " + IsoDate(packet.week) + ", sequence " +
                                std::to_string(packet.sequence) + ", to " +
                                std::to_string(handed) + " of " +
                                std::to_string(config.members.size() - 1) + " boards.\n");
  return exitCode;
}

}  // namespace league
