// The league's packet reader on the fuzzer's input: a packet it takes has
// every field within its limits, and its body written again reads back the
// same; the signature check and league.cfg's reader take the same bytes
// without harm.

#include <cstddef>
#include <cstdint>
#include <string>

#include "league/config.h"
#include "league/packet.h"
#include "tests/fuzz/fuzz_check.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz::Text(data, size);
  league::Config config;
  std::string error;
  if (league::ParseConfig(bytes, config, error)) {
    Check(config.FindMember(config.board) != nullptr, "this board is not a member");
    Check(league::ValidId(config.league, league::kMaxLeagueIdLength), "a bad league name");
  } else {
    Check(error.rfind("league.cfg", 0) == 0, "an error that does not name league.cfg");
  }

  league::Packet packet;
  std::string reason;
  const league::PublicKey key{};
  (void)league::SignedBy(bytes, key);
  if (!league::DecodePacket(bytes, packet, reason)) {
    Check(!reason.empty(), "a refusal without a reason");
    return 0;
  }
  Check(bytes.size() <= league::kMaxPacketSize, "a packet larger than the limit");
  Check(packet.top.size() <= 10, "more than ten in the top ten");
  for (size_t k = 0; k < packet.top.size(); ++k) {
    Check(league::ValidPlayerName(packet.top[k].name), "a name beyond its limits");
    Check(MoneyInRange(packet.top[k].amount), "an amount out of range");
    if (k > 0) Check(packet.top[k - 1].amount >= packet.top[k].amount, "the top ten out of order");
  }
  Check(league::MondayOf(packet.week) == packet.week, "a week that is no Monday");
  Check(league::MondayOf(packet.day) == packet.week, "a day outside its week");
  Check(packet.sequence > 0, "sequence 0");

  const std::string again = std::string(league::kPacketMagic) + bytes.substr(4, 64) +
                            league::PacketBody(packet);
  league::Packet reread;
  Check(league::DecodePacket(again, reread, reason), "a packet written again does not read back");
  Check(league::PacketBody(reread) == league::PacketBody(packet), "a field changed on the way");
  return 0;
}
