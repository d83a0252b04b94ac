#include "league/state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"

#include "platform/data_dir.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/spool.h"

namespace league {

namespace {

std::string ReadSmallNumberFile(const std::string& path) {
  std::string text;
  if (platform::ReadWholeFile(path, text) != platform::kDosOk) return "";
  return text.substr(0, 32);
}

uint64_t NumberIn(const std::string& text) {
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > (1ull << 60)) return 0;
  }
  return value;
}

}  // namespace

std::string LeaguePath(const std::string& name) { return std::string(kLeagueDirectory) + "/" + name; }

std::string BoardDirectory(const std::string& boardId) { return LeaguePath("boards/" + boardId); }

bool MakeLeagueDirectories(const Config& config, std::string& error) {
  std::vector<std::string> directories = {LeaguePath("done"), LeaguePath("bad")};
  for (const Member& member : config.members) directories.push_back(BoardDirectory(member.id));
  for (const std::string& directory : directories)
    if (const int code = platform::MakeDirectories(directory); code != platform::kDosOk) {
      error = "cannot make the folder " + directory + " (DOS error code " + std::to_string(code) +
              ")";
      return false;
    }
  return true;
}

LeagueLock::LeagueLock() {
  if (platform::MakeDirectories(kLeagueDirectory) != platform::kDosOk) {
    reason_ = "cannot make the folder league/";
    return;
  }
  const platform::LockResult result = lock_.Acquire(kLeagueDirectory, 30000, reason_);
  if (result == platform::LockResult::kBusy)
    reason_ = "another pokerutil kept league/ locked for 30 seconds";
}

uint64_t LastSequence(const std::string& boardId) {
  return NumberIn(ReadSmallNumberFile(BoardDirectory(boardId) + "/seq"));
}

bool KeepPacket(const Packet& packet, const std::string& bytes) {
  const std::string directory = BoardDirectory(packet.from);
  if (platform::MakeDirectories(directory) != platform::kDosOk) return false;
  if (platform::ReplaceFile(directory + "/" + IsoDate(packet.week) + kPacketExtension, bytes) !=
      platform::kDosOk)
    return false;
  for (int32_t week : KeptWeeks(packet.from))
    if (week < packet.week - 7 * kKeptWeeks)
      platform::DeleteFile(directory + "/" + IsoDate(week) + kPacketExtension);
  if (packet.sequence <= LastSequence(packet.from)) return true;
  return platform::ReplaceFile(directory + "/seq", std::to_string(packet.sequence) + "\n") ==
         platform::kDosOk;
}

std::vector<int32_t> KeptWeeks(const std::string& boardId) {
  std::vector<int32_t> weeks;
  for (const std::string& name : platform::FileNamesLike(BoardDirectory(boardId), "", kPacketExtension)) {
    int32_t week = 0;
    if (ParseIsoDate(name.substr(0, name.size() - 4), week)) weeks.push_back(week);
  }
  std::sort(weeks.rbegin(), weeks.rend());
  return weeks;
}

bool KeptPacket(const std::string& boardId, int32_t week, Packet& packet) {
  std::string bytes;
  if (platform::ReadSpoolFile(BoardDirectory(boardId), IsoDate(week) + kPacketExtension,
                              kMaxPacketSize, bytes) != platform::SpoolRead::kOk)
    return false;
  std::string reason;
  return DecodePacket(bytes, packet, reason) && packet.from == boardId;
}

bool NextOwnSequence(const platform::DateTime& now, uint64_t& sequence, std::string& error) {
  sequence = NumberIn(ReadSmallNumberFile(LeaguePath("seq"))) + 1;
  const int64_t days = DayNumberOf(now.year, now.month, now.day) - DayNumberOf(1970, 1, 1);
  const int64_t seconds = days * 86400 + platform::SecondsOfDay(now);
  if (seconds > 0 && static_cast<uint64_t>(seconds) > sequence) sequence = static_cast<uint64_t>(seconds);
  if (platform::ReplaceFile(LeaguePath("seq"), std::to_string(sequence) + "\n") !=
      platform::kDosOk) {
    error = "cannot write league/seq";
    return false;
  }
  return true;
}

void LogLine(const std::string& text) {
  if (!platform::LogIsOpen()) platform::LogOpen(LeaguePath("league.log"));
  const platform::DateTime now = platform::GetDateTime();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", now.year, now.month,
                now.day, now.hour, now.minute, now.second);
  platform::LogAppend(stamp + text);
  platform::WriteStandardOutput(text + "\n");
}

}  // namespace league
