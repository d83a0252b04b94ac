// The league across boards: pokerutil --league-key, league.cfg's errors,
// --league-export into a BSO outbound (flow files, busy flags, zones and
// points) and fileboxes, and --league-import's checks: every bad packet is
// moved to league/bad/ with its reason and nothing else changes.
#if TALVO_LEAGUE_BUILT
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/e2e/league_boards.h"
#include "tests/e2e/probe.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

const std::string kWednesday = "2026-01-07 12:00:00";

// No league.cfg: the closing sequence goes from the top ten's question to
// the goodbye, and the call leaves no file of the league's.
TEST(LeagueAbsent, TheDoorClosesAndWritesAsWithoutALeague) {
  SKIP_WITHOUT_FAKETIME();
  Install install;
  Call call(install, kWednesday);
  PlayShortCall(call, {});
  for (const char* name : {"league", "poker.html", "poker.json", "league.ans", "league.json"})
    EXPECT_FALSE(install.Has(name)) << name;
  EXPECT_TRUE(install.Has("poker.ans"));
}

// Where the JSON library is missing, CMake says the league is left out in
// one message, the programs build all the same, and pokerutil's league
// options say the league is not built in.
TEST(LeagueBuild, WithoutItsLibrariesTheProgramsBuildAndSaySo) {
  harness::TempDir scratch;
  harness::Options options;
  options.program = "/bin/sh";
  options.args = {"-c",
                  "cmake -S \"$0\" -B build -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release "
                  "-DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON && "
                  "cmake --build build -j4 --target pokerutil >/dev/null && "
                  "build/pokerutil --league-export; echo \"exit $?\"",
                  TALVO_SOURCE_DIR};
  options.workdir = scratch.Path();
  options.stdio = harness::Stdio::kLinePipes;
  options.lineInputClosed = true;
  harness::Process build(options);
  ASSERT_EQ(build.WaitExit(std::chrono::minutes(3)), 0) << build.ErrorOutput();
  const std::string out = build.LineOutput();
  EXPECT_NE(out.find("League left out: libsodium and nlohmann-json are not both found"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("exit 1"), std::string::npos) << out;
  EXPECT_NE(build.ErrorOutput().find("--league-export: the league is not built into this pokerutil"),
            std::string::npos)
      << build.ErrorOutput();
}

TEST(LeagueKey, MakesAKeyOnlyItsOwnerReadsAndNeverReplacesIt) {
  Install install;
  const std::vector<std::string> before = install.Files();
  const Outcome made = RunProgram(POKERUTIL_PATH, {"--league-key"}, install.dir.Path());
  ASSERT_EQ(made.code, 0) << made.err;
  ASSERT_EQ(made.out.size(), 65u) << made.out;
  EXPECT_EQ(made.out.find_first_not_of("0123456789abcdef"), 64u);
  struct stat info{};
  ASSERT_EQ(stat(install.dir.File("league.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Only the key file is new: no temporary file is left beside it.
  std::vector<std::string> after = install.Files();
  after.erase(std::find(after.begin(), after.end(), "league.key"));
  EXPECT_EQ(after, before);

  const std::string key = install.Read("league.key");
  const Outcome again = RunProgram(POKERUTIL_PATH, {"--league-key"}, install.dir.Path());
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out, made.out);
  EXPECT_NE(again.err.find("is there already"), std::string::npos) << again.err;
  EXPECT_EQ(install.Read("league.key"), key);

  // The matching secret key signs what the public key checks.
  league::SecretKey secret;
  std::string error;
  ASSERT_TRUE(league::ReadSecretKey(install.dir.File("league.key"), secret, error)) << error;
  const league::PublicKey publicKey = league::PublicKeyOf(secret);
  EXPECT_EQ(league::Hex(publicKey.data(), publicKey.size()) + "\n", made.out);

  // A key file others may read is refused when a packet is to be signed.
  LeagueBoard self("ant", "Ant BBS", 100);
  LeagueDoor door(self, {self});
  chmod(door.File("league.key").c_str(), 0644);
  const Outcome exported = door.Util({"--league-export"}, kWednesday);
  EXPECT_EQ(exported.code, 1);
  EXPECT_NE(exported.err.find("may be read by others"), std::string::npos) << exported.err;
}

TEST(LeagueConfig, AnErrorNamesTheLineAndWhatIsWrong) {
  LeagueBoard self("ant", "Ant BBS", 100);
  const std::string member = self.MemberLine();
  const std::string head = "league tl\nboard ant\naddress 21:1/100\noutbound bso out\ninbound in\n";
  struct Case {
    std::string text, says;
  } cases[] = {
      {head + "colour blue\n" + member, "league.cfg line 6: unknown keyword 'colour'"},
      {head + "member ant 21:1/100 abcd Ant BBS\n", "line 6: a public key is 64 hex digits"},
      {"league tl\nboard ant\naddress 21:1\n", "line 3: '21:1' is no FTN address"},
      {"league no/slash\n", "line 1: the league's name must be"},
      {head + "flavour fast\n" + member, "line 6: the flavour is normal, hold, crash or direct"},
      {head + member + member, "line 7: the board 'ant' is listed twice"},
      {head + "member bee 21:1/200 " + std::string(64, 'a') + " Bee <b>\n" + member,
       "line 6: a board's name is printable text"},
      {head, "league.cfg: this board 'ant' is not among the members"},
      {"board ant\n", "league.cfg: no 'league' line"},
  };
  for (const Case& c : cases) {
    Install install;
    install.Write("league.cfg", c.text);
    const Outcome run = RunProgram(POKERUTIL_PATH, {"--league-import"}, install.dir.Path());
    EXPECT_EQ(run.code, 1) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(install.Has("league")) << c.says;
  }
  Install install;
  const Outcome none = RunProgram(POKERUTIL_PATH, {"--league-export"}, install.dir.Path());
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("there is no league.cfg here"), std::string::npos) << none.err;
}

// The flow file's lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(LeagueExport, EachMemberGetsItsSignedPacketThroughItsFlowFile) {
  SKIP_WITHOUT_FAKETIME();
  LeagueBoard ant("ant", "Ant BBS", 100), bee("bee", "Bee BBS", 200);
  LeagueBoard far("far", "Far BBS", 300), point("pnt", "Point BBS", 200);
  far.address.zone = 22;
  point.address.point = 7;
  LeagueDoor door(ant, {ant, bee, far, point});
  door.install.Write("TopTen.dat", "Ann Caller\r\n" + e2e::ScoreText(2500) + "\r\nBob <b>\r\n" +
                                       e2e::ScoreText(1200) + "\r\n");
  door.install.Write("reset.dat", "01-05-26\r\n");
  // The mailer's own line for bee stays.
  WriteFile(door.outbound + "/000100c8.flo", "^/var/spool/ftn/mail.zip\n");

  const Outcome run = door.Util({"--league-export"}, kWednesday);
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string spool = fs::canonical(door.File("league/out")).string();
  const std::map<std::string, std::string> flows = {
      {"bee", door.outbound + "/000100c8.flo"},
      {"far", door.outbound + ".016/0001012c.flo"},
      {"pnt", door.outbound + "/000100c8.pnt/00000007.flo"},
  };
  std::map<std::string, std::string> firstNames;
  uint64_t firstSequence = 0;
  for (const auto& [id, flow] : flows) {
    const std::vector<std::string> lines = Lines(ReadFile(flow));
    ASSERT_FALSE(lines.empty()) << flow;
    // One packet waits for each board, named by this board and its sequence.
    const std::vector<std::string> waiting = Names(spool + "/" + id);
    ASSERT_EQ(waiting.size(), 1u) << id;
    EXPECT_EQ(waiting[0].rfind("ant-", 0), 0u) << waiting[0];
    firstNames[id] = waiting[0];
    const std::string path = spool + "/" + id + "/" + waiting[0];
    EXPECT_EQ(lines.back(), "^" + path) << flow;
    const std::string bytes = ReadFile(path);
    league::Packet packet;
    std::string reason;
    ASSERT_TRUE(league::DecodePacket(bytes, packet, reason)) << reason;
    EXPECT_TRUE(league::SignedBy(bytes, ant.publicKey));
    EXPECT_EQ(packet.to, id);
    // Sequences start from the seconds since 1970, so a board that lost its
    // league/ folder still counts on from where the others are.
    EXPECT_GE(packet.sequence, 1767787200u);
    EXPECT_EQ(waiting[0], "ant-" + std::to_string(packet.sequence) + ".tpl");
    firstSequence = packet.sequence;
    EXPECT_EQ(league::IsoDate(packet.week), "2026-01-05");
    EXPECT_EQ(league::IsoDate(packet.day), "2026-01-07");
    ASSERT_EQ(packet.top.size(), 2u);
    EXPECT_EQ(packet.top[0].name, "Ann Caller");
    EXPECT_EQ(packet.top[0].amount, 2500);
    EXPECT_EQ(packet.top[1].name, "Bob (b)");  // markup characters never travel
  }
  EXPECT_EQ(Lines(ReadFile(flows.at("bee"))).front(), "^/var/spool/ftn/mail.zip");
  EXPECT_FALSE(fs::exists(door.outbound + "/000100c8.bsy"));

  // The next export takes the waiting packet back: one line of ours, the
  // newest. A node the mailer is busy with gets nothing this time.
  WriteFile(door.outbound + ".016/0001012c.bsy", "1234\n");
  const Outcome next = door.Util({"--league-export"}, kWednesday);
  EXPECT_EQ(next.code, 1);
  EXPECT_NE(next.err.find("the packet for far (22:1/300) was not handed over: the mailer is busy"),
            std::string::npos)
      << next.err;
  const std::vector<std::string> newer = Names(spool + "/bee");
  ASSERT_EQ(newer.size(), 1u);
  EXPECT_GT(std::stoull(newer[0].substr(4)), firstSequence);
  EXPECT_EQ(Lines(ReadFile(flows.at("bee"))),
            (std::vector<std::string>{"^/var/spool/ftn/mail.zip", "^" + spool + "/bee/" + newer[0]}));
  EXPECT_EQ(Lines(ReadFile(flows.at("far"))),
            std::vector<std::string>{"^" + spool + "/far/" + firstNames.at("far")});
  EXPECT_EQ(ReadFile(door.outbound + ".016/0001012c.bsy"), "1234\n");
}

TEST(LeagueExport, AFileboxGetsTheNewestPacketOnly) {
  SKIP_WITHOUT_FAKETIME();
  LeagueBoard ant("ant", "Ant BBS", 100), bee("bee", "Bee BBS", 200);
  Install scratch;
  const std::string boxes = scratch.dir.File("boxes");
  LeagueDoor door(ant, {ant, bee}, "tl", "flavour hold\n");
  std::string config = door.install.Read("league.cfg");
  config.replace(config.find("outbound bso " + door.outbound), 13 + door.outbound.size(),
                 "outbound filebox " + boxes);
  door.install.Write("league.cfg", config);
  std::vector<std::string> boxed;
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(door.Util({"--league-export"}, kWednesday).code, 0);
    EXPECT_EQ(Names(boxes), std::vector<std::string>{"21.1.200.0"});
    const std::vector<std::string> names = Names(boxes + "/21.1.200.0");
    ASSERT_EQ(names.size(), 1u);
    boxed.push_back(names[0]);
  }
  EXPECT_NE(boxed[0], boxed[1]);
  EXPECT_TRUE(Names(door.outbound).empty());
}

// The HTML bulletins are the sysop's header, the table and the sysop's
// footer; every name is escaped in the HTML and in the JSON.
TEST(LeagueBulletins, TheSysopsFrameAndEveryNameEscaped) {
  SKIP_WITHOUT_FAKETIME();
  LeagueBoard ant("ant", "Ant & Co", 100), bee("bee", "Bee BBS", 200);
  LeagueDoor door(ant, {ant, bee}, "tl",
                  "html-header head.html\nhtml-footer foot.html\n");
  door.install.Write("head.html", "<html><body class=\"mine\">\n");
  door.install.Write("foot.html", "<p>My footer</p></body></html>\n");
  door.install.Write("TopTen.dat", "Ann <b> & \"Co\"\r\n" + e2e::ScoreText(2500) + "\r\n");
  door.install.Write("reset.dat", "01-05-26\r\n");
  ASSERT_EQ(door.Util({"--league-export"}, kWednesday).code, 0);

  const std::string own = door.install.Read("poker.html");
  EXPECT_EQ(own.rfind("<html><body class=\"mine\">\n", 0), 0u) << own;
  EXPECT_NE(own.find("<td>Ann &lt;b&gt; &amp; &quot;Co&quot;</td>"), std::string::npos) << own;
  const std::string footer = "<p>My footer</p></body></html>\n";
  ASSERT_GE(own.size(), footer.size());
  EXPECT_EQ(own.substr(own.size() - footer.size()), footer);
  const std::string ownJson = door.install.Read("poker.json");
  EXPECT_NE(ownJson.find("\"Ann \\u003cb\\u003e \\u0026 \\\"Co\\\"\""), std::string::npos) << ownJson;
  // The league's: the packet carried the markup characters as brackets, and
  // the board's name is escaped too.
  const std::string html = door.install.Read("league.html");
  EXPECT_NE(html.find("<td>Ann (b) &amp; &quot;Co&quot;</td><td>Ant &amp; Co</td>"),
            std::string::npos)
      << html;
  // The header, then at once the table's heading; the footer last.
  EXPECT_EQ(html.find("<h1>"), std::string("<html><body class=\"mine\">\n").size()) << html;
  EXPECT_EQ(html.substr(html.size() - footer.size()), footer);
}

// A table of packets that must be refused, each in the inbound beside mail
// that is no league's, imported at once.
TEST(LeagueImport, EveryBadPacketGoesToBadWithItsReasonAndNothingElseChanges) {
  SKIP_WITHOUT_FAKETIME();
  LeagueBoard ant("ant", "Ant BBS", 100), bee("bee", "Bee BBS", 200), cat("cat", "Cat BBS", 300);
  LeagueBoard outsider("dog", "Dog BBS", 400);
  LeagueDoor door(bee, {ant, bee, cat});
  const std::string& inbound = door.inbound;

  // A good packet first: ant's sequence 5.
  const std::string first = league::EncodePacket(WeekPacket("ant", "bee", 5), ant.secretKey);
  WriteFile(inbound + "/ant-0000000005.tpl", first);
  Outcome run = door.Util({"--league-import"}, kWednesday);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Names(door.File("league/done")), std::vector<std::string>{"ant-0000000005.tpl"});

  auto signedBy = [](const league::Packet& packet, const LeagueBoard& board) {
    return league::EncodePacket(packet, board.secretKey);
  };
  league::Packet otherLeague = WeekPacket("ant", "bee", 6);
  otherLeague.league = "other";
  league::Packet future = WeekPacket("ant", "bee", 6);
  future.week += 14;
  future.day += 14;
  std::string flipped = signedBy(WeekPacket("ant", "bee", 6), ant);
  flipped[10] = static_cast<char>(flipped[10] ^ 1);
  const std::string whole = signedBy(WeekPacket("ant", "bee", 6), ant);
  league::Packet climbing = WeekPacket("ant", "bee", 6);
  climbing.from = "../../ant";

  struct Case {
    std::string name, bytes, reason;
  };
  const std::vector<Case> cases = {
      {"a1.tpl", signedBy(otherLeague, ant), "from another league 'other'"},
      {"a2.tpl", signedBy(WeekPacket("dog", "bee", 1), outsider), "'dog', which is not a member"},
      {"a3.tpl", flipped, "a bad signature"},
      {"a4.tpl", signedBy(WeekPacket("cat", "bee", 1), ant), "a bad signature: not made with the key of the board 'cat'"},
      {"a5.tpl", whole.substr(0, whole.size() / 2), "truncated or malformed"},
      {"a6.tpl", first, "sequence 5 is not newer than 5"},
      {"a7.tpl", signedBy(future, ant), "its week 2026-01-19 is in the future"},
      {"a8.tpl", whole + std::string(9000, ' '), "larger than 8192 bytes"},
      {"a9.tpl", signedBy(WeekPacket("ant", "bee", 6, "Ann\x1b[2J\x07"), ant), "a bad field: a name"},
      {"b1.tpl", signedBy(WeekPacket("ant", "bee", 6, "<script>x</script>"), ant), "a bad field: a name"},
      {"b2.tpl", signedBy(climbing, ant), "a bad field: from"},
      {"..\\..\\b3.tpl", signedBy(WeekPacket("ant", "bee", 6), ant), "not a plain packet name"},
      {"b4.tpl", signedBy(WeekPacket("ant", "cat", 6), ant), "addressed to the board 'cat'"},
  };
  for (const Case& c : cases) WriteFile(inbound + "/" + c.name, c.bytes);
  // A link to a good packet elsewhere: the link is refused, its file stays.
  Install elsewhere;
  const std::string target = elsewhere.dir.File("good.tpl");
  WriteFile(target, signedBy(WeekPacket("ant", "bee", 7), ant));
  fs::create_symlink(target, inbound + "/link.tpl");
  // What is no league's: left as it is.
  WriteFile(inbound + "/00010064.pkt", "echomail");
  fs::create_directories(inbound + "/partial.tpl");
  const std::string boardsBefore = ReadFile(door.File("league/boards/ant/seq"));
  const std::vector<std::string> doorBefore = door.install.Files();
  // The inbound is ftn/inbound/secure in the door directory: nothing may
  // land above it either.
  const std::vector<std::string> aboveBefore = Names(door.File("ftn/inbound"));

  run = door.Util({"--league-import"}, kWednesday);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Names(inbound), (std::vector<std::string>{"00010064.pkt", "partial.tpl"}));
  EXPECT_EQ(ReadFile(inbound + "/00010064.pkt"), "echomail");
  EXPECT_EQ(ReadFile(door.File("league/boards/ant/seq")), boardsBefore);
  EXPECT_EQ(Names(door.File("league/boards/ant")), (std::vector<std::string>{"2026-01-05.tpl", "seq"}));
  EXPECT_TRUE(Names(door.File("league/boards/cat")).empty());
  EXPECT_EQ(Names(door.File("league/done")), std::vector<std::string>{"ant-0000000005.tpl"});
  EXPECT_EQ(door.install.Files(), doorBefore);
  EXPECT_EQ(Names(door.File("ftn/inbound")), aboveBefore);
  EXPECT_EQ(Names(door.File("ftn")), std::vector<std::string>({"inbound", "outbound"}));
  EXPECT_TRUE(fs::exists(target));

  const std::string log = ReadFile(door.File("league/league.log"));
  const std::string bad = door.File("league/bad");
  for (const Case& c : cases) {
    std::string safe = c.name;
    for (char& ch : safe)
      if (ch == '\\') ch = '_';
    if (safe[0] == '.') safe = "_" + safe;
    EXPECT_EQ(ReadFile(bad + "/" + safe), c.bytes) << c.name;
    std::string shown = c.name;  // as the log shows it: printable ASCII
    const std::string line = "refused: " + shown + ": ";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << c.name << "\n" << log;
    EXPECT_NE(log.substr(at, log.find('\n', at) - at).find(c.reason), std::string::npos)
        << log.substr(at, log.find('\n', at) - at);
  }
  EXPECT_TRUE(fs::is_symlink(bad + "/link.tpl"));
  EXPECT_NE(log.find("refused: link.tpl: a symbolic link"), std::string::npos) << log;
  EXPECT_EQ(Names(bad).size(), cases.size() + 1);

  // cat's own packet is taken, and the standings name its board.
  WriteFile(inbound + "/cat-0000000001.tpl",
            signedBy(WeekPacket("cat", "bee", 1, "Cid Caller", 3000), cat));
  run = door.Util({"--league-import"}, kWednesday);
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string standings = ReadFile(door.File("league/standings.json"));
  EXPECT_NE(standings.find("\"board\": \"Cat BBS\""), std::string::npos) << standings;
  EXPECT_NE(standings.find("\"name\": \"Cid Caller\""), std::string::npos) << standings;
}

// Boards whose clocks are a day off: on Sunday, a packet of the week that
// starts tomorrow is kept for that week and counted once it has begun; on
// Monday, one of the week just ended counts for that week only.
TEST(LeagueImport, ABoardADayOffIsCountedInItsOwnWeek) {
  SKIP_WITHOUT_FAKETIME();
  LeagueBoard ant("ant", "Ant BBS", 100), bee("bee", "Bee BBS", 200), cat("cat", "Cat BBS", 300);
  LeagueDoor door(bee, {ant, bee, cat});
  league::Packet ahead = WeekPacket("ant", "bee", 1, "Ann Ahead", 2000);
  ahead.week += 7;
  ahead.day = ahead.week;
  WriteFile(door.inbound + "/ant-1.tpl", league::EncodePacket(ahead, ant.secretKey));
  ASSERT_EQ(door.Util({"--league-import"}, "2026-01-11 23:30:00").code, 0);
  EXPECT_EQ(Names(door.File("league/done")), std::vector<std::string>{"ant-1.tpl"});
  // The week's top ten (the all-time high score is any week's).
  auto topTen = [&] {
    const std::string text = ReadFile(door.File("league/standings.json"));
    return text.substr(text.find("\"top\""));
  };
  std::string standings = topTen();
  EXPECT_NE(standings.find("\"week\": \"2026-01-05\""), std::string::npos) << standings;
  EXPECT_EQ(standings.find("Ann Ahead"), std::string::npos) << standings;

  league::Packet behind = WeekPacket("cat", "bee", 1, "Cid Behind", 3000);
  behind.day = behind.week + 6;
  WriteFile(door.inbound + "/cat-1.tpl", league::EncodePacket(behind, cat.secretKey));
  ASSERT_EQ(door.Util({"--league-import"}, "2026-01-12 00:30:00").code, 0);
  standings = topTen();
  EXPECT_NE(standings.find("\"week\": \"2026-01-12\""), std::string::npos) << standings;
  EXPECT_NE(standings.find("Ann Ahead"), std::string::npos) << standings;
  EXPECT_EQ(standings.find("Cid Behind"), std::string::npos) << standings;
  EXPECT_EQ(Names(door.File("league/boards/cat")), (std::vector<std::string>{"2026-01-05.tpl", "seq"}));
}

// Monday: last week's top ten is there until the first call's reset, and
// eight nodes end calls while exports run one after the other. Every packet
// is one week whole: last week's list under last week, or this week's
// players only under this week, never a mixture.
TEST(LeagueExport, WhileEightNodesEndCallsEachPacketIsOneWholeWeek) {
  SKIP_WITHOUT_FAKETIME();
  LeagueBoard ant("ant", "Ant BBS", 100), bee("bee", "Bee BBS", 200);
  LeagueDoor door(ant, {ant, bee});
  std::string oldList;
  for (int k = 1; k <= 10; ++k)
    oldList += "Old Player " + std::to_string(k) + "\r\n" + e2e::ScoreText(5000 - k) + "\r\n";
  door.install.Write("TopTen.dat", oldList);
  door.install.Write("reset.dat", "01-05-26\r\n");
  const std::string monday = "2026-01-12 09:00:00";
  constexpr int kNodes = 8;

  std::atomic<bool> playing{true};
  std::vector<std::string> packets;
  std::thread exporter([&] {
    const std::string spool = door.File("league/out/bee");
    while (playing || packets.size() < 2) {
      const Outcome run = door.Util({"--league-export"}, monday);
      if (run.code != 0) {
        packets.push_back("export failed: " + run.err);
        continue;
      }
      for (const std::string& name : Names(spool)) packets.push_back(ReadFile(spool + "/" + name));
      if (!playing && packets.size() >= 2) break;
    }
  });
  std::vector<std::string> failures(kNodes);
  std::vector<std::thread> nodes;
  for (int node = 1; node <= kNodes; ++node)
    nodes.emplace_back([&, node] {
      const std::string name = "New Player " + std::to_string(node);
      Call call(door.install, monday, {door.install.Node(node, name)});
      for (auto [what, shown, keys] :
           std::initializer_list<std::tuple<const char*, bool (*)(const Screen&), const char*>>{
               {"welcome", WelcomeShown, "\r"},
               {"yesterday", YesterdayShown, "\r"},
               {"wager", WagerPromptShown, "Q"},
               {"round box", RoundBoxShown, "N"},
               {"high score", HighScoreShown, "N"}}) {
        const testing::AssertionResult ok = call.WaitFor(what, shown);
        if (!ok) {
          failures[node - 1] = ok.message();
          return;
        }
        call.Keys(keys);
      }
      if (!call.Door().WaitForLineOutput("View League Standings? Y/N ")) {
        failures[node - 1] = "no league question: " + call.Errors();
        return;
      }
      call.Keys("N");
      if (call.Exit() != 0) failures[node - 1] = "exit code: " + call.Errors();
    });
  for (std::thread& t : nodes) t.join();
  playing = false;
  exporter.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");

  std::map<std::string, int> weeks;
  for (const std::string& bytes : packets) {
    league::Packet packet;
    std::string reason;
    ASSERT_TRUE(league::DecodePacket(bytes, packet, reason)) << reason << bytes;
    const std::string week = league::IsoDate(packet.week);
    ++weeks[week];
    if (week == "2026-01-05") {
      ASSERT_EQ(packet.top.size(), 10u);
      for (size_t k = 0; k < 10; ++k)
        EXPECT_EQ(packet.top[k].name, "Old Player " + std::to_string(k + 1));
      EXPECT_EQ(league::IsoDate(packet.day), "2026-01-11");
    } else {
      EXPECT_EQ(week, "2026-01-12");
      EXPECT_LE(packet.top.size(), static_cast<size_t>(kNodes));
      for (const league::ScoreEntry& entry : packet.top)
        EXPECT_EQ(entry.name.rfind("New Player ", 0), 0u) << entry.name;
    }
  }
  // After the last call the week is this one, with every node's player.
  ASSERT_EQ(door.Util({"--league-export"}, monday).code, 0);
  const std::vector<std::string> spooled = Names(door.File("league/out/bee"));
  ASSERT_EQ(spooled.size(), 1u);
  league::Packet last;
  std::string reason;
  ASSERT_TRUE(league::DecodePacket(ReadFile(door.File("league/out/bee/" + spooled[0])), last, reason));
  EXPECT_EQ(league::IsoDate(last.week), "2026-01-12");
  EXPECT_EQ(last.top.size(), static_cast<size_t>(kNodes));
  std::cout << "[ figures  ] " << packets.size() << " exports while " << kNodes
            << " nodes ended calls: " << weeks["2026-01-05"] << " of last week, "
            << weeks["2026-01-12"] << " of this week\n";
}

}  // namespace
#endif
