// league.cfg: the league a board belongs to, as its coordinator hands it
// out: the league's name, this board, how packets reach the mailer, where
// they arrive, and the roster of member boards with their public keys.
// The format is described in docs/league.md.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "league/address.h"

namespace league {

inline constexpr char kConfigFileName[] = "league.cfg";
// The league's own directory in the door directory, and what it holds.
inline constexpr char kLeagueDirectory[] = "league";
inline constexpr char kDefaultKeyFile[] = "league.key";

inline constexpr size_t kPublicKeySize = 32;
using PublicKey = std::array<uint8_t, kPublicKeySize>;

// Limits of the names in league.cfg and in packets.
inline constexpr size_t kMaxLeagueIdLength = 32;
inline constexpr size_t kMaxBoardIdLength = 16;
inline constexpr size_t kMaxBoardNameLength = 30;
inline constexpr size_t kMaxMembers = 1000;

struct Member {
  std::string id;
  Address address;
  PublicKey key{};
  std::string name;  // UTF-8, shown in the standings
};

enum class Delivery { kBinkleyOutbound, kFilebox };
enum class Flavour { kNormal, kHold, kCrash, kDirect };

struct Config {
  std::string league;
  std::string board;  // this board's id, one of the members
  Address address;    // this board's own address
  std::string keyFile = kDefaultKeyFile;
  Delivery delivery = Delivery::kBinkleyOutbound;
  std::string outbound;  // the BSO outbound of the default zone, or the fileboxes' root
  Flavour flavour = Flavour::kNormal;
  std::string inbound;
  // Where the league's bulletins go, without the extension; empty: "league"
  // beside the door's own ANSI bulletin.
  std::string bulletins;
  std::string htmlHeader;  // files the sysop owns; empty: none
  std::string htmlFooter;
  std::vector<Member> members;

  const Member* FindMember(const std::string& id) const;
};

// A league or board id: letters, digits, '-' and '_', 1 .. limit long.
bool ValidId(const std::string& id, size_t limit);

// Reads league.cfg's text. False with `error` naming the line and what is
// wrong with it.
bool ParseConfig(const std::string& text, Config& config, std::string& error);

// Whether the door directory here has a league.cfg.
bool LeagueConfigured();
// Reads league.cfg here; false with the error ("league.cfg line 3: ...").
bool ReadConfig(Config& config, std::string& error);

// Hex of bytes, and back (false on anything but 2 hex digits a byte).
std::string Hex(const uint8_t* data, size_t size);
bool FromHex(const std::string& text, uint8_t* data, size_t size);

}  // namespace league
