#include "league/packet.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace league {

namespace {

using nlohmann::json;

constexpr int kPacketVersion = 1;
constexpr uint64_t kMaxSequence = 1ull << 53;
// The body nests no deeper than the hand's cards: object, array, array.
constexpr int kMaxDepth = 3;

// Whether the JSON text nests deeper than allowed, counted outside its
// strings, so that the parser never recurses on a hostile input.
bool NestsTooDeep(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

bool IsInteger(const json& value) { return value.is_number_integer(); }

bool ReadMoney(const json& value, Money& amount) {
  if (!IsInteger(value)) return false;
  if (value.is_number_unsigned()) {
    if (value.get<uint64_t>() > static_cast<uint64_t>(kMoneyLimit)) return false;
    amount = static_cast<Money>(value.get<uint64_t>());
    return true;
  }
  amount = value.get<int64_t>();
  return MoneyInRange(amount);
}

bool ReadName(const json& value, std::string& name, bool mayBeEmpty) {
  if (!value.is_string()) return false;
  name = value.get<std::string>();
  if (name.empty()) return mayBeEmpty;
  return ValidPlayerName(name);
}

// A date as the door's score files keep it: digits and '-' or '/', at most
// 10 characters.
bool ValidDateText(const std::string& text) {
  if (text.size() > 10) return false;
  for (char c : text)
    if (!(c >= '0' && c <= '9') && c != '-' && c != '/') return false;
  return true;
}

bool HasExactly(const json& object, std::initializer_list<const char*> keys) {
  if (!object.is_object() || object.size() != keys.size()) return false;
  for (const char* key : keys)
    if (!object.contains(key)) return false;
  return true;
}

}  // namespace

int32_t DayNumberOf(int year, int month, int day) {
  const int a = (14 - month) / 12;
  const int y = year + 4800 - a;
  const int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

std::string IsoDate(int32_t dayNumber) {
  const int a = dayNumber + 32044;
  const int b = (4 * a + 3) / 146097;
  const int c = a - 146097 * b / 4;
  const int d = (4 * c + 3) / 1461;
  const int e = c - 1461 * d / 4;
  const int m = (5 * e + 2) / 153;
  const int day = e - (153 * m + 2) / 5 + 1;
  const int month = m + 3 - 12 * (m / 10);
  const int year = 100 * b + d - 4800 + m / 10;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year % 10000, month % 100, day % 100);
  return text;
}

bool ParseIsoDate(const std::string& text, int32_t& dayNumber) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  const size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p)
    for (size_t i = 0; i < lengths[p]; ++i) {
      const char c = text[starts[p] + i];
      if (c < '0' || c > '9') return false;
      parts[p] = parts[p] * 10 + (c - '0');
    }
  if (parts[0] < 1900 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31)
    return false;
  dayNumber = DayNumberOf(parts[0], parts[1], parts[2]);
  return IsoDate(dayNumber) == text;  // no 31st of a month of 30
}

bool ValidPlayerName(const std::string& utf8) {
  size_t characters = 0;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > utf8.size()) return false;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == '<' || code == '>')
      return false;
    i += length;
    ++characters;
  }
  return characters > 0 && characters <= kMaxPlayerNameLength;
}

std::string PacketBody(const Packet& p) {
  json top = json::array();
  for (const ScoreEntry& entry : p.top) top.push_back(json::array({entry.name, entry.amount}));
  json cards = json::array();
  for (int card : p.hand.cards) cards.push_back(card);
  const json body = {
      {"v", kPacketVersion},
      {"league", p.league},
      {"from", p.from},
      {"to", p.to},
      {"week", IsoDate(p.week)},
      {"seq", p.sequence},
      {"day", IsoDate(p.day)},
      {"top", top},
      {"high", json::array({p.high.name, p.high.date, p.high.amount})},
      {"hand", json::array({p.hand.name, p.hand.payoff, cards})},
  };
  return body.dump();
}

std::string EncodePacket(const Packet& packet, const SecretKey& secretKey) {
  const std::string signedPart = std::string(kPacketMagic) + PacketBody(packet);
  const std::string signature = Sign(signedPart, secretKey);
  return std::string(kPacketMagic) + signature + signedPart.substr(4);
}

bool DecodePacket(const std::string& bytes, Packet& packet, std::string& reason) {
  if (bytes.size() > kMaxPacketSize) {
    reason = "larger than " + std::to_string(kMaxPacketSize) + " bytes";
    return false;
  }
  if (bytes.size() < kPacketHeaderSize || bytes.compare(0, 4, kPacketMagic) != 0) {
    reason = bytes.size() < kPacketHeaderSize ? "truncated: shorter than its header"
                                              : "not a league packet (no TPL1 header)";
    return false;
  }
  const std::string body = bytes.substr(kPacketHeaderSize);
  if (NestsTooDeep(body)) {
    reason = "malformed: nested too deep";
    return false;
  }
  const json value = json::parse(body, nullptr, false);
  if (value.is_discarded()) {
    reason = "truncated or malformed: its body is no JSON";
    return false;
  }
  auto bad = [&](const std::string& what) {
    reason = "a bad field: " + what;
    return false;
  };
  if (!HasExactly(value, {"v", "league", "from", "to", "week", "seq", "day", "top", "high",
                          "hand"}))
    return bad("not the fields of a version 1 packet");
  if (!IsInteger(value["v"]) || value["v"].get<int64_t>() != kPacketVersion)
    return bad("v (the format's version)");
  Packet p;
  auto id = [&](const char* key, size_t limit, std::string& out) {
    if (!value[key].is_string()) return false;
    out = value[key].get<std::string>();
    return ValidId(out, limit);
  };
  if (!id("league", kMaxLeagueIdLength, p.league)) return bad("league");
  if (!id("from", kMaxBoardIdLength, p.from)) return bad("from");
  if (!id("to", kMaxBoardIdLength, p.to)) return bad("to");
  if (!value["week"].is_string() || !ParseIsoDate(value["week"].get<std::string>(), p.week) ||
      MondayOf(p.week) != p.week)
    return bad("week (a Monday, YYYY-MM-DD)");
  if (!value["day"].is_string() || !ParseIsoDate(value["day"].get<std::string>(), p.day) ||
      MondayOf(p.day) != p.week)
    return bad("day (a day of the packet's week)");
  const json& seq = value["seq"];
  if (!seq.is_number_unsigned() || seq.get<uint64_t>() == 0 || seq.get<uint64_t>() > kMaxSequence)
    return bad("seq");
  p.sequence = seq.get<uint64_t>();
  const json& top = value["top"];
  if (!top.is_array() || top.size() > 10) return bad("top (at most ten entries)");
  for (const json& entry : top) {
    ScoreEntry score;
    if (!entry.is_array() || entry.size() != 2 || !ReadName(entry[0], score.name, false))
      return bad("a name in the top ten");
    if (!ReadMoney(entry[1], score.amount)) return bad("an amount in the top ten");
    if (!p.top.empty() && p.top.back().amount < score.amount) return bad("top (not in order)");
    p.top.push_back(score);
  }
  const json& high = value["high"];
  if (!high.is_array() || high.size() != 3 || !ReadName(high[0], p.high.name, true))
    return bad("the high score's name");
  if (!high[1].is_string() || !ValidDateText(high[1].get<std::string>()))
    return bad("the high score's date");
  p.high.date = high[1].get<std::string>();
  if (!ReadMoney(high[2], p.high.amount)) return bad("the high score's amount");
  const json& hand = value["hand"];
  if (!hand.is_array() || hand.size() != 3 || !ReadName(hand[0], p.hand.name, true))
    return bad("the top hand's name");
  if (!ReadMoney(hand[1], p.hand.payoff)) return bad("the top hand's payoff");
  if (!hand[2].is_array() || hand[2].size() != 5) return bad("the top hand's cards");
  for (size_t k = 0; k < 5; ++k) {
    const json& card = hand[2][k];
    if (!IsInteger(card) || card.get<int64_t>() < 0 || card.get<int64_t>() > 52)
      return bad("the top hand's cards");
    p.hand.cards[k] = static_cast<int>(card.get<int64_t>());
  }
  packet = p;
  return true;
}

bool SignedBy(const std::string& bytes, const PublicKey& publicKey) {
  if (bytes.size() < kPacketHeaderSize) return false;
  return SignatureValid(std::string(kPacketMagic) + bytes.substr(kPacketHeaderSize),
                        bytes.substr(4, kSignatureSize), publicKey);
}

}  // namespace league
