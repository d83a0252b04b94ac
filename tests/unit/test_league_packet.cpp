// The league's packet reader: a packet written reads back field for field,
// and each field beyond its limits is refused with its reason; the ISO
// dates, FTN addresses and BSO paths the league works with.
#if TALVO_LEAGUE_BUILT
#include <gtest/gtest.h>

#include <string>

#include "league/address.h"
#include "league/keys.h"
#include "league/packet.h"

namespace {

const char kGoodBody[] =
    R"({"v":1,"league":"tl","from":"ant","to":"bee","week":"2026-01-05","seq":5,)"
    R"("day":"2026-01-07","top":[["Ann Caller",2500],["Bob",1200]],)"
    R"("high":["Ann Caller","01-06-26",2500],"hand":["Ann Caller",40,[1,14,27,40,2]]})";

std::string Unsigned(const std::string& body) { return "TPL1" + std::string(64, '\0') + body; }

// The good body with one piece of it replaced.
std::string With(const std::string& from, const std::string& to) {
  std::string body = kGoodBody;
  const size_t at = body.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return Unsigned(body.replace(at, from.size(), to));
}

TEST(LeaguePacket, WrittenAndSignedItReadsBackAndOnlyItsKeyChecksIt) {
  league::Packet packet;
  std::string reason;
  ASSERT_TRUE(league::DecodePacket(Unsigned(kGoodBody), packet, reason)) << reason;
  EXPECT_EQ(packet.from, "ant");
  EXPECT_EQ(packet.sequence, 5u);
  ASSERT_EQ(packet.top.size(), 2u);
  EXPECT_EQ(packet.top[1].name, "Bob");
  EXPECT_EQ(packet.top[1].amount, 1200);
  EXPECT_EQ(packet.hand.cards[4], 2);
  const std::string body = league::PacketBody(packet);
  league::PublicKey mine, theirs;
  league::SecretKey mySecret, theirSecret;
  league::MakeKeyPair(mine, mySecret);
  league::MakeKeyPair(theirs, theirSecret);
  const std::string bytes = league::EncodePacket(packet, mySecret);
  league::Packet again;
  ASSERT_TRUE(league::DecodePacket(bytes, again, reason)) << reason;
  EXPECT_EQ(league::PacketBody(again), body);
  EXPECT_TRUE(league::SignedBy(bytes, mine));
  EXPECT_FALSE(league::SignedBy(bytes, theirs));
  std::string changed = bytes;
  changed[changed.find("2500")] = '9';
  EXPECT_FALSE(league::SignedBy(changed, mine));
}

TEST(LeaguePacket, EveryFieldBeyondItsLimitsIsRefusedWithItsReason) {
  const struct {
    std::string bytes, reason;
  } cases[] = {
      {"TPL1", "truncated: shorter than its header"},
      {"XXXX" + std::string(64, '\0') + kGoodBody, "not a league packet"},
      {Unsigned(std::string(league::kMaxPacketSize, ' ')), "larger than 8192 bytes"},
      {Unsigned("[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["), "nested too deep"},
      {Unsigned("{\"v\":1"), "its body is no JSON"},
      {With("\"v\":1", "\"v\":2"), "v (the format's version)"},
      {With("\"v\":1,", "\"v\":1,\"extra\":0,"), "not the fields of a version 1 packet"},
      {With("\"league\":\"tl\"", "\"league\":\"t/l\""), "a bad field: league"},
      {With("\"from\":\"ant\"", "\"from\":\"\""), "a bad field: from"},
      {With("2026-01-05", "2026-01-06"), "week (a Monday"},
      {With("2026-01-07", "2026-01-12"), "day (a day of the packet's week)"},
      {With("2026-01-07", "2026-02-30"), "day (a day of the packet's week)"},
      {With("\"seq\":5", "\"seq\":0"), "a bad field: seq"},
      {With("\"seq\":5", "\"seq\":-5"), "a bad field: seq"},
      {With("\"seq\":5", "\"seq\":5.5"), "a bad field: seq"},
      {With("[\"Bob\",1200]", "[\"Bob\",9000]"), "top (not in order)"},
      {With("[\"Bob\",1200]", "[\"Bob\",12.5]"), "an amount in the top ten"},
      {With("[\"Bob\",1200]", "[\"Bob\",1000000000000000001]"), "an amount in the top ten"},
      {With("[\"Bob\",1200]", "[\"Abcdefghijklmnopqrstu\",1200]"), "a name in the top ten"},
      {With("[\"Bob\",1200]", "[\"B\\u0007b\",1200]"), "a name in the top ten"},
      {With("[\"Bob\",1200]", "[\"B\\u009bb\",1200]"), "a name in the top ten"},
      {With("[\"Bob\",1200]", "[\"<b>\",1200]"), "a name in the top ten"},
      {With("[\"Bob\",1200]", "[\"\",1200]"), "a name in the top ten"},
      {With("[[\"Ann Caller\",2500],[\"Bob\",1200]]",
            "[[\"a\",9],[\"a\",9],[\"a\",9],[\"a\",9],[\"a\",9],[\"a\",9],[\"a\",9],[\"a\",9],"
            "[\"a\",9],[\"a\",9],[\"a\",9]]"),
       "top (at most ten entries)"},
      {With("\"01-06-26\"", "\"<b>\""), "the high score's date"},
      {With("[1,14,27,40,2]", "[1,14,27,40,53]"), "the top hand's cards"},
      {With("[1,14,27,40,2]", "[1,14,27,40]"), "the top hand's cards"},
  };
  for (const auto& c : cases) {
    league::Packet packet;
    std::string reason;
    EXPECT_FALSE(league::DecodePacket(c.bytes, packet, reason)) << c.reason;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason << " / " << c.reason;
  }
  // Twenty characters of any script are a name, twenty-one are not; an
  // empty holder is nobody.
  league::Packet packet;
  std::string reason;
  EXPECT_FALSE(league::DecodePacket(With("\"Bob\"", "\"Åsa Öberg-Łukasiewicz\""), packet, reason));
  EXPECT_TRUE(league::DecodePacket(With("\"Bob\"", "\"Åsa Öberg Łukasz\""), packet, reason)) << reason;
  EXPECT_TRUE(league::DecodePacket(With("[\"Ann Caller\",\"01-06-26\",2500]", "[\"\",\"\",0]"),
                                   packet, reason))
      << reason;
}

TEST(LeagueDates, IsoDatesAndMondays) {
  int32_t day = 0;
  ASSERT_TRUE(league::ParseIsoDate("2026-01-05", day));
  EXPECT_EQ(league::MondayOf(day), day);
  EXPECT_EQ(league::MondayOf(day + 6), day);
  EXPECT_EQ(league::IsoDate(day + 7), "2026-01-12");
  EXPECT_EQ(league::IsoDate(league::DayNumberOf(2000, 2, 29)), "2000-02-29");
  for (const char* bad : {"2026-1-05", "2026-13-01", "2025-02-29", "1899-12-31", "2026-01-05x"})
    EXPECT_FALSE(league::ParseIsoDate(bad, day)) << bad;
}

TEST(LeagueAddress, BsoPathsOfZonesNodesAndPoints) {
  const struct {
    std::string address, directory, base;
  } cases[] = {
      {"21:1/100", "/o", "00010064"},
      {"21:65535/65535", "/o", "ffffffff"},
      {"22:1/300@fsxnet", "/o.016", "0001012c"},
      {"4095:0/0", "/o.fff", "00000000"},
      {"21:1/200.7", "/o/000100c8.pnt", "00000007"},
  };
  for (const auto& c : cases) {
    league::Address address;
    ASSERT_TRUE(league::ParseAddress(c.address, address)) << c.address;
    const league::BsoPlace place = league::BsoPlaceOf("/o/", 21, address);
    EXPECT_EQ(place.directory, c.directory) << c.address;
    EXPECT_EQ(place.baseName, c.base) << c.address;
  }
  league::Address address;
  for (const char* bad : {"21:1", "0:1/1", "21:1/65536", "21:1/1.", "21:/1", "x21:1/1", "21:1/1.2.3"})
    EXPECT_FALSE(league::ParseAddress(bad, address)) << bad;
  ASSERT_TRUE(league::ParseAddress("2:5020/52.3", address));
  EXPECT_EQ(league::AddressText(address), "2:5020/52.3");
  EXPECT_EQ(league::FileboxName(address), "2.5020.52.3");
}

}  // namespace
#endif
