// RLogin's codec: the logon strings and the window-size messages taken out
// of what the client sends, read whole and cut into reads at every place;
// the caller's name and board; the allow list of peers.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "door/rlogin.h"

using namespace std::literals;

namespace {

struct Decoded {
  std::string caller;
  RLoginDecoder decoder;
};

// Decodes the stream in reads cut at the given places.
Decoded Decode(const std::string& stream, std::vector<size_t> cuts = {}) {
  Decoded out;
  cuts.push_back(stream.size());
  size_t at = 0;
  for (size_t cut : cuts) {
    std::vector<uint8_t> buffer(stream.begin() + static_cast<long>(at),
                                stream.begin() + static_cast<long>(cut));
    const size_t count = buffer.size();
    buffer.resize(count + kRLoginHeldMax);
    const size_t kept = RLoginDecode(out.decoder, buffer.data(), count);
    out.caller.append(buffer.begin(), buffer.begin() + static_cast<long>(kept));
    at = cut;
  }
  return out;
}

const std::string kLogon = "\0secret\0[DP]John\0ansi-bbs/38400\0"s;
std::string Window(uint16_t rows, uint16_t columns) {
  return "\xFF\xFFss"s + char(rows >> 8) + char(rows & 0xFF) + char(columns >> 8) +
         char(columns & 0xFF) + "\x01\x02\x03\x04"s;
}

TEST(RLogin, TheLogonAndWindowSizesNeverReachTheCallerWhereverReadsAreCut) {
  struct Case {
    const char* name;
    std::string stream;
    std::string caller;
    uint16_t rows, columns;
  };
  const Case cases[] = {
      {"logon alone", kLogon, "", 0, 0},
      {"keys with the logon", kLogon + "\r12", "\r12", 0, 0},
      {"a window size between keys", kLogon + "a" + Window(24, 80) + "b", "ab", 24, 80},
      {"two sizes: the last holds", kLogon + Window(24, 80) + Window(50, 132) + "x", "x", 50, 132},
      {"a size whose bytes look like its start", kLogon + Window(0xFFFF, 0x7373) + "q", "q",
       0xFFFF, 0x7373},
      // The caller's own FFh bytes that start no message go through.
      {"FFh then a key", kLogon + "\xFF" "a", "\xFF" "a", 0, 0},
      {"FFh FFh then a key", kLogon + "\xFF\xFFz", "\xFF\xFFz", 0, 0},
      {"FFh FFh s then a key", kLogon + "\xFF\xFFsz", "\xFF\xFFsz", 0, 0},
      {"FFh FFh s FFh", kLogon + "\xFF\xFFs\xFF" "a", "\xFF\xFFs\xFF" "a", 0, 0},
      {"an FFh before a message", kLogon + "\xFF" + Window(25, 80) + "k", "\xFF" "k", 25, 80},
      {"empty logon strings", "\0\0\0\0k"s, "k", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole, byte by byte, and cut once at every place.
    std::vector<std::vector<size_t>> ways = {{}};
    std::vector<size_t> each;
    for (size_t i = 1; i < c.stream.size(); ++i) {
      each.push_back(i);
      ways.push_back({i});
    }
    ways.push_back(each);
    for (const auto& cuts : ways) {
      const Decoded d = Decode(c.stream, cuts);
      ASSERT_EQ(d.caller, c.caller) << "cuts " << cuts.size() << " first " << (cuts.empty() ? 0 : cuts[0]);
      ASSERT_TRUE(RLoginLogonDone(d.decoder));
      ASSERT_EQ(d.decoder.rows, c.rows);
      ASSERT_EQ(d.decoder.columns, c.columns);
    }
  }
  const Decoded d = Decode(kLogon);
  EXPECT_EQ(d.decoder.logon.clientUser, "secret");
  EXPECT_EQ(d.decoder.logon.serverUser, "[DP]John");
  EXPECT_EQ(d.decoder.logon.terminal, "ansi-bbs/38400");
}

TEST(RLogin, RandomStreamsDecodeAlikeHoweverTheyAreCut) {
  // Streams of the bytes a message is made of, with whole messages among
  // them: cut into random reads they give the caller the same bytes and the
  // decoder the same last size as read whole, and the caller's bytes are
  // the stream without its messages.
  std::mt19937 random(1282);
  const char alphabet[] = {'\xFF', 's', 'a', '\0'};
  for (int round = 0; round < 3000; ++round) {
    std::string stream = kLogon, caller;
    const int pieces = static_cast<int>(random() % 12);
    for (int p = 0; p < pieces; ++p) {
      if (random() % 3 == 0) {
        stream += Window(static_cast<uint16_t>(random()), static_cast<uint16_t>(random()));
      } else {
        const char c = alphabet[random() % 4];
        // FFh FFh s s from the caller's bytes alone would be a message.
        const std::string tail = caller.size() >= 3 ? caller.substr(caller.size() - 3) : "";
        if (c == 's' && tail == "\xFF\xFFs") continue;
        stream += c;
        caller += c;
      }
    }
    // A trailing start of a message is held, not lost: end with a key.
    stream += 'k';
    caller += 'k';
    const Decoded whole = Decode(stream);
    std::vector<size_t> cuts;
    for (size_t at = 1; at < stream.size(); at += 1 + random() % 5) cuts.push_back(at);
    const Decoded cut = Decode(stream, cuts);
    ASSERT_EQ(whole.caller, caller) << round;
    ASSERT_EQ(cut.caller, caller) << round;
    ASSERT_EQ(cut.decoder.rows, whole.decoder.rows);
    ASSERT_EQ(cut.decoder.columns, whole.decoder.columns);
  }
}

TEST(RLogin, AnUnfinishedOrForeignLogonIsNoLogon) {
  struct Case {
    const char* name;
    std::string stream;
    bool done, broken;
  };
  const Case cases[] = {
      {"a telnet client's first bytes", "\xFF\xFB\x18", false, true},
      {"text first", "John\0"s, false, true},
      {"two strings of three", "\0a\0b\0"s, false, false},
      {"a string too long", "\0"s + std::string(kRLoginStringMax + 1, 'x'), false, true},
      {"a string just long enough", "\0"s + std::string(kRLoginStringMax, 'x') + "\0b\0c\0"s,
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(c.stream + "keys");
    EXPECT_EQ(RLoginLogonDone(d.decoder), c.done);
    EXPECT_EQ(RLoginBroken(d.decoder), c.broken);
    EXPECT_EQ(d.caller, c.done ? "keys" : "");
  }
}

TEST(RLogin, TheServerUserNameGivesTheBoardAndTheName) {
  struct Case {
    std::string serverUser, tag, alias, player;
  };
  const Case cases[] = {
      {"[DP]John", "DP", "John", "John (DP)"},
      {"John Smith", "", "John Smith", "John Smith"},
      {"[DP] John ", "DP", "John", "John (DP)"},
      {"[DP]", "DP", "", " (DP)"},
      {"[DP John", "", "[DP John", "[DP John"},
      {"[D\x01P]Jo\x1B[2Jhn", "DP", "Jo[2Jhn", "Jo[2Jhn (DP)"},
      // Cut to 20 with the board kept; the cut leaves no trailing space.
      {"[GOLDMINE]Bartholomew Smith", "GOLDMINE", "Bartholomew Smith", "Bartholom (GOLDMINE)"},
      {"[DP]Bartholomew Qu Xavier", "DP", "Bartholomew Qu Xavier", "Bartholomew Qu (DP)"},
      {"An Alias Of Thirty Characters!", "", "An Alias Of Thirty Characters!",
       "An Alias Of Thirty C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serverUser);
    const RLoginName name = SplitRLoginName(c.serverUser);
    EXPECT_EQ(name.tag, c.tag);
    EXPECT_EQ(name.alias, c.alias);
    if (!name.alias.empty()) {
      EXPECT_EQ(RLoginPlayerName(name, 20), c.player);
    }
    EXPECT_LE(RLoginPlayerName(name, 20).size(), 20u);
  }
}

TEST(RLogin, TheTerminalStringsSpeed) {
  EXPECT_EQ(RLoginTerminalSpeed("ansi-bbs/115200"), 115200);
  EXPECT_EQ(RLoginTerminalSpeed("xterm/38400"), 38400);
  for (const char* none : {"xterm", "ansi/", "ansi/fast", "ansi/-300", "ansi/99999999999", ""})
    EXPECT_EQ(RLoginTerminalSpeed(none), 0) << none;
}

TEST(RLogin, ThePeersOfTheAllowList) {
  struct Case {
    const char* rule;
    const char* peer;
    bool allowed;
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1", "127.0.0.2", false},
      {"10.0.0.0/8", "10.200.3.4", true},
      {"10.0.0.0/8", "11.0.0.1", false},
      {"192.168.1.0/25", "192.168.1.127", true},
      {"192.168.1.0/25", "192.168.1.128", false},
      {"0.0.0.0/0", "203.0.113.9", true},
      // An IPv4 rule holds for the same peer on an IPv6 socket, and no
      // other IPv6 peer.
      {"0.0.0.0/0", "::ffff:203.0.113.9", true},
      {"0.0.0.0/0", "2001:db8::1", false},
      {"::1", "::1", true},
      {"::1", "127.0.0.1", false},
      {"2001:db8::/32", "2001:db8:ffff::1", true},
      {"2001:db8::/32", "2001:db9::1", false},
      {"::/0", "127.0.0.1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " " + c.peer);
    AllowRule rule;
    ASSERT_TRUE(ParseAllowRule(c.rule, rule));
    platform::NetAddress peer;
    bool ipv4 = false;
    ASSERT_TRUE(platform::ParseNetAddress(c.peer, peer, ipv4));
    EXPECT_EQ(PeerAllowed({rule}, peer), c.allowed);
  }
  platform::NetAddress peer;
  bool ipv4 = false;
  ASSERT_TRUE(platform::ParseNetAddress("127.0.0.1", peer, ipv4));
  EXPECT_FALSE(PeerAllowed({}, peer)) << "an empty list allows nobody";
  EXPECT_EQ(platform::NetAddressText(peer), "127.0.0.1");
  for (const char* bad : {"", "localhost", "10.0.0.0/33", "::/129", "10.0.0.0/", "10.0.0.0/x",
                          "10.0.0.0/-1", "1.2.3", "10.0.0.0/8/8"}) {
    AllowRule rule;
    EXPECT_FALSE(ParseAllowRule(bad, rule)) << bad;
  }
}

}  // namespace
