// What a board keeps of the league in the door directory's league/ folder:
//   league/boards/ID/WEEK.tpl   each board's latest packet of each week
//                               (WEEK as YYYY-MM-DD), this board's own too
//   league/boards/ID/seq        the highest sequence number taken from it
//   league/seq                  this board's last sequence number sent
//   league/out/ID/              packets waiting for the mailer (BSO)
//   league/done/, league/bad/   the inbound's packets, taken or refused
//   league/standings.json       the standings the door shows
//   league/league.log           one line for each packet taken or refused
// All of it is changed under a lock on the league/ folder, so an export
// and an import never interleave.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "league/config.h"
#include "league/packet.h"
#include "platform/clock.h"
#include "platform/file_lock.h"

namespace league {

std::string LeaguePath(const std::string& name);  // "league/" + name
std::string BoardDirectory(const std::string& boardId);

// Makes league/ and its folders; false with the reason.
bool MakeLeagueDirectories(const Config& config, std::string& error);

// Holds the lock on league/ (waiting up to 30 seconds for another
// pokerutil); Held() false with the reason otherwise.
class LeagueLock {
 public:
  LeagueLock();
  bool Held() const { return lock_.Held(); }
  const std::string& Reason() const { return reason_; }

 private:
  platform::DirectoryLock lock_;
  std::string reason_;
};

// The highest sequence taken from a board (0: none yet).
uint64_t LastSequence(const std::string& boardId);
// Keeps the packet as the board's latest of its week and its sequence as
// the highest taken; weeks more than kKeptWeeks before it go. False when a
// file cannot be written.
inline constexpr int kKeptWeeks = 8;
bool KeepPacket(const Packet& packet, const std::string& bytes);
// The weeks a board's packets are kept for, newest first.
std::vector<int32_t> KeptWeeks(const std::string& boardId);
// The kept packet of a board's week; false when there is none (or it no
// longer reads).
bool KeptPacket(const std::string& boardId, int32_t week, Packet& packet);

// This board's next sequence number: one more than the last, counted in
// league/seq, and never less than the seconds since 1970 of `now`, so that
// a board whose league/ folder was lost still counts up past what the
// others have taken from it.
bool NextOwnSequence(const platform::DateTime& now, uint64_t& sequence, std::string& error);

// A line in league/league.log (and on standard output).
void LogLine(const std::string& text);

}  // namespace league
