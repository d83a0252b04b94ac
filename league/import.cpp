#include "league/import.h"

#include <cctype>

#include "league/standings.h"
#include "league/state.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/spool.h"

namespace league {

namespace {

bool EndsWithPacketExtension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == kPacketExtension;
}

// A name a mailer gives a packet: letters, digits, '.', '-' and '_', not
// starting with a dot, at most 64 characters.
bool PlainPacketName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

// A name for league/done/ or league/bad/ that says where it came from
// without being a path: anything but the plain characters made '_'.
std::string SafeName(const std::string& name) {
  std::string safe;
  for (unsigned char c : name.substr(0, 64))
    safe += std::isalnum(c) || c == '-' || c == '_' || c == '.' ? static_cast<char>(c) : '_';
  if (safe.empty() || safe[0] == '.') safe = "_" + safe;
  return safe;
}

// The name as a log line shows it: printable ASCII, the rest as \xNN.
std::string Shown(const std::string& name) {
  static const char digits[] = "0123456789abcdef";
  std::string shown;
  for (unsigned char c : name.substr(0, 80)) {
    if (c >= 0x20 && c < 0x7F) shown += static_cast<char>(c);
    else shown += std::string("\\x") + digits[c >> 4] + digits[c & 15];
  }
  return shown;
}

}  // namespace

std::string RefusalOf(const Config& config, const std::string& bytes, int32_t today,
                      Packet& packet) {
  std::string reason;
  if (!DecodePacket(bytes, packet, reason)) return reason;
  if (packet.league != config.league)
    return "from another league '" + packet.league + "' (this is '" + config.league + "')";
  if (packet.to != config.board) return "addressed to the board '" + packet.to + "', not this one";
  const Member* member = config.FindMember(packet.from);
  if (member == nullptr) return "from the board '" + packet.from + "', which is not a member";
  if (member->id == config.board) return "it names this board as its sender";
  if (!SignedBy(bytes, member->key))
    return "a bad signature: not made with the key of the board '" + packet.from + "'";
  const uint64_t last = LastSequence(packet.from);
  if (packet.sequence <= last)
    return "sequence " + std::to_string(packet.sequence) + " is not newer than " +
           std::to_string(last) + ", the last taken from '" + packet.from + "' (a replay)";
  // A board whose clock is up to a day ahead may already be in the next
  // week; further ahead is a clock (or a packet) that is wrong.
  if (packet.week > MondayOf(today + 1))
    return "its week " + IsoDate(packet.week) + " is in the future (today is " + IsoDate(today) +
           ")";
  return "";
}

int ImportLeague(const Config& config, const platform::DateTime& now) {
  const LeagueLock lock;
  if (!lock.Held()) {
    platform::WarnLine("pokerutil: " + lock.Reason() + ".");
    return 1;
  }
  std::string error;
  if (!MakeLeagueDirectories(config, error)) {
    platform::WarnLine("pokerutil: " + error + ".");
    return 1;
  }
  std::vector<platform::DirectoryEntry> entries;
  if (const int code = platform::ListDirectory(config.inbound, entries); code != platform::kDosOk) {
    platform::WarnLine("pokerutil: cannot read the inbound " + config.inbound +
                       " (DOS error code " + std::to_string(code) + ").");
    return 1;
  }
  const int32_t today = DayNumberOf(now.year, now.month, now.day);
  const std::string done = LeaguePath("done"), bad = LeaguePath("bad");
  int exitCode = 0, taken = 0, refused = 0;
  for (const platform::DirectoryEntry& entry : entries) {
    if (!EndsWithPacketExtension(entry.name)) continue;
    if (entry.kind == platform::EntryKind::kDirectory) continue;
    std::string reason;
    std::string bytes;
    Packet packet;
    if (entry.kind == platform::EntryKind::kSymlink) {
      reason = "a symbolic link, not a file the mailer received";
    } else if (entry.kind != platform::EntryKind::kRegular) {
      reason = "not a regular file";
    } else if (!PlainPacketName(entry.name)) {
      reason = "its name is not a plain packet name";
    } else {
      switch (platform::ReadSpoolFile(config.inbound, entry.name, kMaxPacketSize, bytes)) {
        case platform::SpoolRead::kOk: reason = RefusalOf(config, bytes, today, packet); break;
        case platform::SpoolRead::kTooLarge:
          reason = "larger than " + std::to_string(kMaxPacketSize) + " bytes";
          break;
        case platform::SpoolRead::kNotRegular: reason = "not a regular file"; break;
        case platform::SpoolRead::kFailed: reason = "cannot be read"; break;
      }
    }
    if (reason.empty() && !KeepPacket(packet, bytes)) {
      platform::WarnLine("pokerutil: cannot keep the packet " + Shown(entry.name) +
                         " in league/boards/; it stays in the inbound.");
      exitCode = 1;
      continue;
    }
    std::string usedName;
    const std::string& to = reason.empty() ? done : bad;
    if (const int code = platform::MoveIntoDirectory(config.inbound, entry.name, to,
                                                     SafeName(entry.name), usedName);
        code != platform::kDosOk) {
      platform::WarnLine("pokerutil: cannot move " + Shown(entry.name) + " to " + to +
                         " (DOS error code " + std::to_string(code) + ").");
      exitCode = 1;
      continue;
    }
    if (reason.empty()) {
      ++taken;
      LogLine("taken: " + Shown(entry.name) + " from '" + packet.from + "', week " +
              IsoDate(packet.week) + ", sequence " + std::to_string(packet.sequence) + " -> " +
              to + "/" + usedName);
    } else {
      ++refused;
      LogLine("refused: " + Shown(entry.name) + ": " + reason + " -> " + to + "/" + usedName);
    }
  }
  WriteStandings(config, now);
  platform::WriteStandardOutput("Imported " + std::to_string(taken) + " packets, refused " +
                                std::to_string(refused) + ".\n");
  return exitCode;
}

}  // namespace league
