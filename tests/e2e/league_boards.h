// What the league's whole-program tests share: a board (a door directory
// with its own key and league.cfg), pokerutil run there on a chosen day,
// and packets made and signed as another board would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "league/config.h"
#include "league/keys.h"
#include "league/packet.h"
#include "tests/e2e/run_program.h"
#include "tests/e2e/whole_call.h"

namespace e2e {

struct LeagueBoard {
  std::string id;
  std::string name;
  league::Address address;
  league::PublicKey publicKey{};
  league::SecretKey secretKey{};

  LeagueBoard(std::string boardId, std::string boardName, int node)
      : id(std::move(boardId)), name(std::move(boardName)), address{21, 1, node, 0} {
    league::MakeKeyPair(publicKey, secretKey);
  }
  std::string MemberLine() const {
    return "member " + id + " " + league::AddressText(address) + " " +
           league::Hex(publicKey.data(), publicKey.size()) + " " + name + "\n";
  }
};

// A door directory that is one of the league's boards: its key file,
// league.cfg with the roster, an inbound and an outbound of its own.
struct LeagueDoor {
  Install install;
  std::string inbound;
  std::string outbound;

  LeagueDoor(const LeagueBoard& self, const std::vector<LeagueBoard>& roster,
             const std::string& league = "tl", const std::string& extra = "")
      : inbound(install.dir.File("ftn/inbound/secure")),
        outbound(install.dir.File("ftn/outbound")) {
    std::filesystem::create_directories(inbound);
    std::filesystem::create_directories(outbound);
    install.Write("league.key", league::SecretKeyFileText(self.secretKey));
    std::filesystem::permissions(install.dir.File("league.key"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string config = "# a test league\nleague " + league + "\nboard " + self.id +
                         "\naddress " + league::AddressText(self.address) + "\noutbound bso " +
                         outbound + "\ninbound " + inbound + "\n" + extra;
    for (const LeagueBoard& member : roster) config += member.MemberLine();
    install.Write("league.cfg", config);
  }

  Outcome Util(const std::vector<std::string>& args, const std::string& when) const {
    harness::Options options;
    options.program = POKERUTIL_PATH;
    options.args = args;
    options.workdir = install.dir.Path();
    options.stdio = harness::Stdio::kLinePipes;
    options.lineInputClosed = true;
    options.clock = harness::FakeClock{when, 1};
    harness::Process process(options);
    Outcome run;
    run.code = process.WaitExit();
    run.out = process.LineOutput();
    run.err = process.ErrorOutput();
    return run;
  }
  std::string File(const std::string& name) const { return install.dir.File(name); }
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a directory, sorted ("" when there is none).
inline std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A packet of the week of Monday 2026-01-05, made on its Wednesday.
inline league::Packet WeekPacket(const std::string& from, const std::string& to, uint64_t sequence,
                                 const std::string& player = "Ann Caller", Money cash = 1500) {
  league::Packet packet;
  packet.league = "tl";
  packet.from = from;
  packet.to = to;
  league::ParseIsoDate("2026-01-05", packet.week);
  packet.day = packet.week + 2;
  packet.sequence = sequence;
  packet.top = {{player, cash}};
  packet.high.name = player;
  packet.high.date = "01-06-26";
  packet.high.amount = cash;
  packet.hand.name = player;
  packet.hand.payoff = 40;
  packet.hand.cards = {1, 14, 27, 40, 2};
  return packet;
}

}  // namespace e2e
