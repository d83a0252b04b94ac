// A real exchange between three boards: each door directory has its own
// binkd (started here on local ports, with a BSO outbound and a secure
// inbound), callers play on each, every board exports, the mailers poll
// each other, every board imports, and every board's standings show every
// board's players, in the standings file and all four bulletins. Skipped
// where binkd is not installed (scripts/deps.sh test installs it).
#if TALVO_LEAGUE_BUILT
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/league_boards.h"

namespace {

using namespace e2e;

const std::string kWednesday = "2026-01-07 12:00:00";

// A local TCP port nobody listens on now.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// binkd's configuration for a board: its address, its own port, its
// outbound and secure inbound, and every other board as a node with a
// session password.
std::string BinkdConfig(const LeagueDoor& door, const LeagueBoard& self,
                        const std::vector<LeagueBoard>& boards, const std::vector<int>& ports,
                        size_t index) {
  std::string config = "domain fidonet " + door.outbound + " 21\n" +
                       "address " + league::AddressText(self.address) + "@fidonet\n" +
                       "sysname \"" + self.name + "\"\nlocation \"Test\"\nsysop \"Sysop\"\n"
                       "nodeinfo 115200,TCP,BINKP\n" +
                       "iport " + std::to_string(ports[index]) + "\n" +
                       "inbound " + door.inbound + "\n" +
                       "inbound-nonsecure " + door.File("ftn/inbound/unsecure") + "\n" +
                       "temp-inbound " + door.File("ftn/inbound/temp") + "\n" +
                       "pid-file " + door.File("ftn/binkd.pid") + "\n" +
                       "log " + door.File("ftn/binkd.log") + "\nloglevel 4\nconlog 0\ntry 1\n";
  for (size_t k = 0; k < boards.size(); ++k)
    if (k != index)
      config += "node " + league::AddressText(boards[k].address) + "@fidonet 127.0.0.1:" +
                std::to_string(ports[k]) + " league-pw\n";
  return config;
}

bool LeagueQuestionShown(const Screen& s) {
  return s.HasText(26, 15, "View League Standings? Y/N ") && s.cursorX == 53 && s.cursorY == 15;
}
bool LeagueStandingsShown(const Screen& s) {
  return s.RowContains(2, "League Top Ten: tl") && TopTenShown(s);
}

// A short call on a league's board: no to the top ten; the league's
// standings looked at when `look` is given, which gets their screen.
void PlayLeagueCall(Call& call, const std::function<void(const Screen&)>& look = {}) {
  STEP(call, "the welcome screen", WelcomeShown, "\r");
  STEP(call, "yesterday's top hand", YesterdayShown, "\r");
  STEP(call, "the wager prompt", WagerPromptShown, "Q");
  STEP(call, "the round box", RoundBoxShown, "N");
  STEP(call, "the high score", HighScoreShown, "N");
  STEP(call, "the league's question", LeagueQuestionShown, look ? "Y" : "N");
  if (look) {
    ASSERT_TRUE(call.WaitFor("the league's standings", LeagueStandingsShown));
    look(call.Shown());
    call.Keys("\r");
  }
  ASSERT_TRUE(call.WaitFor("the goodbye", GoodbyeShown));
  EXPECT_EQ(call.Exit(), 0);
}

harness::Options Binkd(const std::vector<std::string>& args, const std::string& workdir) {
  harness::Options options;
  options.program = BINKD_PATH;
  options.args = args;
  options.workdir = workdir;
  options.stdio = harness::Stdio::kLinePipes;
  options.lineInputClosed = true;
  return options;
}

TEST(LeagueExchange, ThreeBoardsOverBinkdShowEveryBoardsPlayers) {
#ifndef BINKD_PATH
  GTEST_SKIP() << "binkd is not installed (scripts/deps.sh test installs it)";
#else
  const std::vector<LeagueBoard> boards = {{"ant", "Ant BBS", 100}, {"bee", "Bee BBS", 200},
                                           {"cat", "Cat BBS", 300}};
  const std::vector<std::string> players = {"Ada Antfield", "Ben Beeson", "Cyd Catt"};
  std::vector<std::unique_ptr<LeagueDoor>> doors;
  std::vector<int> ports;
  for (const LeagueBoard& board : boards) {
    doors.push_back(std::make_unique<LeagueDoor>(board, boards));
    ports.push_back(FreePort());
  }
  const auto started = std::chrono::steady_clock::now();
  for (size_t k = 0; k < boards.size(); ++k) {
    LeagueDoor& door = *doors[k];
    for (const char* folder : {"ftn/inbound/unsecure", "ftn/inbound/temp"})
      std::filesystem::create_directories(door.File(folder));
    door.install.Write("binkd.cfg", BinkdConfig(door, boards[k], boards, ports, k));
    door.install.Caller(players[k]);
    Call call(door.install, kWednesday);
    PlayLeagueCall(call);
    // The call's end wrote the door's own scores as HTML and JSON too.
    EXPECT_NE(ReadFile(door.File("poker.html")).find("<td>" + players[k] + "</td>"), std::string::npos);
    EXPECT_NE(ReadFile(door.File("poker.json")).find("\"name\": \"" + players[k] + "\""),
              std::string::npos);
  }
  const auto played = std::chrono::steady_clock::now();
  for (auto& door : doors) {
    const Outcome exported = door->Util({"--league-export"}, kWednesday);
    ASSERT_EQ(exported.code, 0) << exported.err;
  }
  // The servers, then each board's mailer calls the boards it has mail for
  // and quits when its queue is empty.
  std::vector<std::unique_ptr<harness::Process>> servers;
  for (auto& door : doors)
    servers.push_back(std::make_unique<harness::Process>(
        Binkd({"-s", door->File("binkd.cfg")}, door->install.dir.Path())));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (auto& door : doors) {
    harness::Process client(Binkd({"-p", door->File("binkd.cfg")}, door->install.dir.Path()));
    ASSERT_EQ(client.WaitExit(), 0) << client.ErrorOutput() << ReadFile(door->File("ftn/binkd.log"));
  }
  for (auto& server : servers) {
    server->Signal(SIGTERM);
    server->WaitExit();
  }
  for (auto& door : doors) {
    const Outcome imported = door->Util({"--league-import"}, kWednesday);
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_NE(imported.out.find("Imported 2 packets, refused 0."), std::string::npos)
        << imported.out << ReadFile(door->File("ftn/binkd.log"));
  }
  const auto now = std::chrono::steady_clock::now();
  auto ms = [](auto duration) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
  };
  std::printf("[ figures  ] three boards: calls %lld ms; export, binkd polls and import %lld ms\n",
              ms(played - started), ms(now - played));

  for (size_t k = 0; k < doors.size(); ++k) {
    const LeagueDoor& door = *doors[k];
    // The bulletins are beside the door's own (poker.ans in the directory).
    struct Form {
      const char* file;
      std::function<std::string(const std::string&, const std::string&)> row;
    };
    const Form forms[] = {
        {"league/standings.json",
         [](const std::string& name, const std::string& board) {
           return "\"board\": \"" + board + "\",\n   \"name\": \"" + name + "\"";
         }},
        {"league.html",
         [](const std::string& name, const std::string& board) {
           return "<td>" + name + "</td><td>" + board + "</td>";
         }},
        {"league.ans", [](const std::string& name, const std::string& board) { return name + " (" + board + ")"; }},
        {"league.asc", [](const std::string& name, const std::string& board) { return name + " (" + board + ")"; }},
    };
    for (const Form& form : forms) {
      const std::string text = ReadFile(door.File(form.file));
      for (size_t p = 0; p < players.size(); ++p)
        EXPECT_NE(text.find(form.row(players[p], boards[p].name)), std::string::npos)
            << boards[k].id << " " << form.file << ":\n" << text;
    }
    EXPECT_EQ(ReadFile(door.File("league.json")), ReadFile(door.File("league/standings.json")));
    // The door's own scores in HTML and JSON too: its own player only.
    const std::string own = ReadFile(door.File("poker.html"));
    EXPECT_NE(own.find(players[k]), std::string::npos) << own;
    EXPECT_NE(ReadFile(door.File("poker.json")).find(players[k]), std::string::npos);
    // The mailers deleted what they sent: nothing waits in league/out/.
    for (const LeagueBoard& other : boards)
      if (other.id != boards[k].id) {
        EXPECT_TRUE(Names(door.File("league/out/" + other.id)).empty());
      }
  }
  // A caller on ant asks for the league's standings: every board's player
  // is listed, as "name (board)".
  doors[0]->install.Caller("Eve Late");
  Call call(doors[0]->install, "2026-01-07 18:00:00");
  PlayLeagueCall(call, [&](const Screen& screen) {
    for (size_t p = 0; p < players.size(); ++p) {
      bool listed = false;
      for (int row = 5; row <= 14; ++row)
        listed = listed || screen.RowContains(row, players[p] + " (" + boards[p].name + ")");
      EXPECT_TRUE(listed) << players[p] << "\n" << screen.Dump();
    }
  });
#endif
}

}  // namespace
#endif
