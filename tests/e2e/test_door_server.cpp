// The door as a door server: RLogin callers on the socket that
// systemd-socket-activate (as inetd or a systemd socket with Accept=yes
// would) hands over as standard input, from the Debian rlogin client or a
// scripted one; and --connect, the door making the connection to a port a
// BBS listens on.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/whole_call.h"
#include "tests/harness/harness.h"

namespace {

using namespace std::literals;
using e2e::Install;
using harness::Process;

constexpr char kSocketActivate[] = "/usr/bin/systemd-socket-activate";
constexpr char kRLoginClient[] = "/usr/bin/rsh-redone-rlogin";
const char* const kWhen = "2026-12-21 12:00:00";

bool Executable(const char* path) { return access(path, X_OK) == 0; }

// A loopback port nobody listens on (as free as the system can say).
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// One end of a TCP connection, read as the bytes come.
class Peer {
 public:
  explicit Peer(int fd) : fd_(fd) {}
  ~Peer() { Close(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  static std::optional<Peer> Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return std::nullopt;
    }
    return std::optional<Peer>(std::in_place, fd);
  }
  Peer(Peer&& other) noexcept : fd_(std::exchange(other.fd_, -1)), bytes_(other.bytes_) {}

  void Send(std::string_view bytes) {
    ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Takes in what has come; false once the other side has closed.
  bool Pump(int waitMs = 0) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return !closed_;
    char buffer[8192];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) bytes_.append(buffer, static_cast<size_t>(n));
    if (n == 0 || (n < 0 && errno != EAGAIN)) closed_ = true;
    return !closed_;
  }
  // Waits until the other side closes; false when it has not in time.
  bool WaitClosed() {
    const auto end = std::chrono::steady_clock::now() + harness::kTimeout;
    while (Pump(50))
      if (std::chrono::steady_clock::now() > end) return false;
    return true;
  }
  const std::string& Bytes() {
    Pump();
    return bytes_;
  }
  bool Open() { return Pump(); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool closed_ = false;
  std::string bytes_;
};

std::string Logon(const std::string& serverUser) {
  return "\0secret\0"s + serverUser + "\0ansi-bbs/115200\0"s;
}

// A window-size message: rows, columns, and pixels.
std::string Window(int rows, int columns) {
  return "\xFF\xFFss"s + char(rows >> 8) + char(rows & 0xFF) + char(columns >> 8) +
         char(columns & 0xFF) + "\0\0\0\0"s;
}

// systemd-socket-activate listening on a loopback port for the door with
// --rlogin and the options given, one door for each connection.
class RLoginServer {
 public:
  // stderrOnSocket: the door's standard error is the connection too, as
  // inetd hands it over.
  RLoginServer(const Install& install, std::vector<std::string> options,
               bool stderrOnSocket = false)
      : port_(FreePort()), server_(Start(install, port_, std::move(options), stderrOnSocket)) {
    listening_ = server_.WaitForErrorOutput("Listening on");
  }
  bool Listening() const { return listening_; }
  int Port() const { return port_; }
  Peer Connect() {
    std::optional<Peer> peer = Peer::Connect(port_);
    if (!peer) throw std::runtime_error("connect");
    return std::move(*peer);
  }
  // What the doors wrote to standard error (systemd-socket-activate's own
  // lines among it).
  std::string Errors() { return server_.ErrorOutput(); }
  bool WaitForErrors(const std::string& text) { return server_.WaitForErrorOutput(text); }

 private:
  static harness::Options Start(const Install& install, int port, std::vector<std::string> options,
                                bool stderrOnSocket) {
    harness::Options o;
    o.program = kSocketActivate;
    o.args = {"--inetd", "--accept", "--listen=127.0.0.1:" + std::to_string(port)};
    if (stderrOnSocket)
      o.args.insert(o.args.end(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
    o.args.insert(o.args.end(), {POKERDOOR_PATH, "Poker.cfg", "--rlogin"});
    o.args.insert(o.args.end(), options.begin(), options.end());
    o.stdio = harness::Stdio::kLinePipes;
    o.workdir = install.dir.Path();
    o.clock = harness::FakeClock{kWhen, 1};
    return o;
  }

  int port_;
  Process server_;
  bool listening_ = false;
};

const std::vector<std::string> kTwoBoards = {"--allow=127.0.0.0/8", "--allow=::1", "--tag=DP",
                                             "--tag=GM"};

// Waits for a screen the caller's bytes show.
testing::AssertionResult WaitFor(e2e::CallerScreen& screen, Peer& peer, const std::string& what,
                                 const std::function<bool(const harness::Screen&)>& shown) {
  return e2e::WaitForCallerScreen(
      screen, [&] { return peer.Bytes(); }, [&] { return peer.Open(); }, what, shown);
}

// A short call: the welcome, yesterday's hand, quitting at the wager, no
// more rounds, no top ten. Window-size messages come between the keys.
void PlayShortCall(Peer& peer) {
  e2e::CallerScreen screen;
  ASSERT_TRUE(WaitFor(screen, peer, "the welcome", e2e::WelcomeShown));
  peer.Send(Window(24, 80) + "\r");
  ASSERT_TRUE(WaitFor(screen, peer, "yesterday's top hand", e2e::YesterdayShown));
  peer.Send("\r");
  ASSERT_TRUE(WaitFor(screen, peer, "the wager prompt", e2e::WagerPromptShown));
  // A resize at the wager whose sizes are "99" and two Enters: had its
  // bytes reached the game, they would have wagered 99 and dealt.
  peer.Send(Window(0x3939, 0x0D0D) + "Q");
  ASSERT_TRUE(WaitFor(screen, peer, "the round box", e2e::RoundBoxShown));
  peer.Send("N");
  ASSERT_TRUE(WaitFor(screen, peer, "the high score", e2e::HighScoreShown));
  peer.Send("N");
  ASSERT_TRUE(WaitFor(screen, peer, "the goodbye", e2e::GoodbyeShown));
  EXPECT_TRUE(peer.WaitClosed());
}

// The record of a player in poker.dat, by its length-prefixed name.
bool HasPlayer(const Install& install, const std::string& name) {
  return install.Read("poker.dat").find(char(name.size()) + name) != std::string::npos;
}

#define REQUIRE_SOCKET_ACTIVATE()                                                   \
  if (!Executable(kSocketActivate))                                                 \
  GTEST_SKIP() << kSocketActivate << " is not installed (the systemd package has it)"

TEST(RLoginServer, AWholeCallForEachBoardsCallerOfOneName) {
  REQUIRE_SOCKET_ACTIVATE();
  Install install;
  RLoginServer server(install, kTwoBoards);
  ASSERT_TRUE(server.Listening()) << server.Errors();
  for (const char* user : {"[DP]John", "[gm]John"}) {
    SCOPED_TRACE(user);
    Peer peer = server.Connect();
    peer.Send(Logon(user));
    PlayShortCall(peer);
    // The zero byte answers the logon before anything else.
    ASSERT_FALSE(peer.Bytes().empty());
    EXPECT_EQ(peer.Bytes()[0], '\0');
    // No key the window sizes are made of was taken as one: the call went
    // its way, and no beep answered a stray byte.
    EXPECT_EQ(peer.Bytes().find('\a'), std::string::npos);
    // The client's window of 24 rows is told once that it is too small,
    // at the top of the next screen, however many window sizes follow.
    const std::string notice = "Talvo Poker needs an 80 x 25 screen.";
    const std::string bytes = peer.Bytes();
    const size_t first = bytes.find(notice);
    EXPECT_NE(first, std::string::npos);
    if (first != std::string::npos) {
      EXPECT_EQ(bytes.find(notice, first + 1), std::string::npos);
    }
  }
  // Two players, each shown with their board, the tag as the sysop lists it.
  EXPECT_TRUE(HasPlayer(install, "John (DP)"));
  EXPECT_TRUE(HasPlayer(install, "John (GM)"));
  EXPECT_FALSE(HasPlayer(install, "John"));
}

TEST(RLoginServer, RefusedCallersAreSentNothing) {
  REQUIRE_SOCKET_ACTIVATE();
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string user;
    std::string message;
  };
  const Case cases[] = {
      {"no allow list", {"--tag=DP"}, "[DP]John",
       "RLogin refused: no peer is allowed without --allow (127.0.0.1 called)."},
      {"a peer outside the list", {"--allow=10.0.0.0/8", "--allow=::1", "--tag=DP"}, "[DP]John",
       "RLogin refused: 127.0.0.1 is not in the --allow list."},
      {"an unlisted tag", kTwoBoards, "[XX]John",
       "RLogin refused: the tag [XX] of 'John' from 127.0.0.1 is not listed with --tag."},
      {"no tag", kTwoBoards, "John",
       "RLogin refused: 'John' from 127.0.0.1 has no [TAG] and --untagged is not given."},
      {"no name", kTwoBoards, "[DP]", "RLogin refused: the logon from 127.0.0.1 names nobody."},
      {"no RLogin client", kTwoBoards, "", "RLogin refused: 127.0.0.1 sent no RLogin logon."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install install;
    RLoginServer server(install, c.options);
    ASSERT_TRUE(server.Listening()) << server.Errors();
    Peer peer = server.Connect();
    peer.Send(c.user.empty() ? "GET / HTTP/1.0\r\n\r\n"s : Logon(c.user));
    EXPECT_TRUE(peer.WaitClosed());
    EXPECT_EQ(harness::Printable(peer.Bytes()), "");
    EXPECT_TRUE(server.WaitForErrors(c.message)) << server.Errors();
    EXPECT_FALSE(install.Has("poker.dat"));
  }
}

TEST(RLoginServer, CallersAtOnceTakeNodesOfTheirOwn) {
  REQUIRE_SOCKET_ACTIVATE();
  Install install;
  std::vector<std::string> options = kTwoBoards;
  options.push_back("--log=door.log");
  RLoginServer server(install, options);
  ASSERT_TRUE(server.Listening()) << server.Errors();
  auto started = [&](const std::string& line) {
    for (int i = 0; i < 400; ++i) {
      if (install.Read("door.log").find(line) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  {
    Peer first = server.Connect();
    first.Send(Logon("[DP]John"));
    ASSERT_TRUE(started("node 1 John (DP): start, RLogin logon")) << install.Read("door.log");
    Peer second = server.Connect();
    second.Send(Logon("[GM]John"));
    ASSERT_TRUE(started("node 2 John (GM): start, RLogin logon")) << install.Read("door.log");
    first.Close();
    ASSERT_TRUE(started("node 1 John (DP): end, carrier loss"));
    // The node the first caller left is the next caller's.
    Peer third = server.Connect();
    third.Send(Logon("[DP]Ann"));
    ASSERT_TRUE(started("node 1 Ann (DP): start, RLogin logon")) << install.Read("door.log");
  }
  ASSERT_TRUE(started("node 2 John (GM): end, carrier loss")) << install.Read("door.log");
}

TEST(RLoginServer, AStandardErrorThatIsTheSocketGetsNothing) {
  REQUIRE_SOCKET_ACTIVATE();
  Install install;
  RLoginServer server(install, {"--allow=127.0.0.1", "--tag=DP", "--log=door.log"}, true);
  ASSERT_TRUE(server.Listening()) << server.Errors();
  Peer peer = server.Connect();
  peer.Send(Logon("[XX]John"));
  EXPECT_TRUE(peer.WaitClosed());
  EXPECT_EQ(harness::Printable(peer.Bytes()), "");
  // The log has what standard error could not.
  EXPECT_NE(install.Read("door.log").find("is not listed with --tag."), std::string::npos)
      << install.Read("door.log");
}

TEST(RLoginServer, UntaggedNamesWhenTheSysopTakesThem) {
  REQUIRE_SOCKET_ACTIVATE();
  Install install;
  RLoginServer server(install, {"--allow=127.0.0.1", "--untagged", "--minutes=5"});
  ASSERT_TRUE(server.Listening()) << server.Errors();
  Peer peer = server.Connect();
  peer.Send(Logon("Ann Caller"));
  PlayShortCall(peer);
  EXPECT_TRUE(HasPlayer(install, "Ann Caller"));
}

TEST(RLoginServer, TheDebianRLoginClientPlaysAWholeCall) {
  REQUIRE_SOCKET_ACTIVATE();
  if (!Executable(kRLoginClient))
    GTEST_SKIP() << kRLoginClient << " is not installed (scripts/deps.sh test installs it)";
  if (geteuid() != 0) GTEST_SKIP() << "the rlogin client needs root for its reserved port";
  Install install;
  RLoginServer server(install, kTwoBoards);
  ASSERT_TRUE(server.Listening()) << server.Errors();
  harness::Options o;
  o.program = kRLoginClient;
  o.args = {"-4", "-l", "[DP]Ann", "-p", std::to_string(server.Port()), "127.0.0.1"};
  o.stdio = harness::Stdio::kLinePty;
  Process client(o);
  e2e::CallerScreen screen;
  auto wait = [&](const std::string& what, auto shown) {
    return e2e::WaitForCallerScreen(
        screen, [&] { return client.LineOutput(); }, [&] { return client.Running(); }, what,
        shown);
  };
  ASSERT_TRUE(wait("the welcome", e2e::WelcomeShown)) << server.Errors();
  client.SendLine("\r");
  ASSERT_TRUE(wait("yesterday's top hand", e2e::YesterdayShown));
  client.SendLine("\r");
  ASSERT_TRUE(wait("the wager prompt", e2e::WagerPromptShown));
  client.SendLine("Q");
  ASSERT_TRUE(wait("the round box", e2e::RoundBoxShown));
  client.SendLine("N");
  ASSERT_TRUE(wait("the high score", e2e::HighScoreShown));
  client.SendLine("N");
  ASSERT_TRUE(wait("the goodbye", e2e::GoodbyeShown));
  // The door's end closes the connection, and the client ends with it.
  EXPECT_TRUE(client.WaitExit().has_value());
  EXPECT_TRUE(HasPlayer(install, "Ann (DP)"));
}

// --connect: the test listens, as ENiGMA's io: socket does on {srvPort}.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 1) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("listen");
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { close(fd_); }
  int Port() const { return port_; }
  std::optional<Peer> Accept() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(harness::kTimeout.count())) <= 0) return std::nullopt;
    return std::optional<Peer>(std::in_place, accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

harness::Options ConnectingDoor(const Install& install, const std::string& target,
                                std::vector<std::string> options = {}) {
  harness::Options o;
  o.program = POKERDOOR_PATH;
  o.args = {"Poker.cfg", "--connect=" + target};
  o.args.insert(o.args.end(), options.begin(), options.end());
  o.stdio = harness::Stdio::kLinePipes;
  o.workdir = install.dir.Path();
  o.clock = harness::FakeClock{kWhen, 1};
  return o;
}

TEST(ConnectOption, AWholeCallOnTheConnectionTheDoorMakes) {
  for (const char* how : {"port alone", "host and port"}) {
    SCOPED_TRACE(how);
    Install install;
    Listener listener;
    const std::string port = std::to_string(listener.Port());
    Process door(ConnectingDoor(install, how == "port alone"s ? port : "127.0.0.1:" + port));
    std::optional<Peer> peer = listener.Accept();
    ASSERT_TRUE(peer) << door.ErrorOutput();
    // Raw bytes: no telnet negotiation comes first.
    e2e::CallerScreen screen;
    ASSERT_TRUE(WaitFor(screen, *peer, "the welcome", e2e::WelcomeShown));
    EXPECT_EQ(peer->Bytes().find('\xFF'), std::string::npos);
    peer->Send("\r");
    ASSERT_TRUE(WaitFor(screen, *peer, "yesterday's top hand", e2e::YesterdayShown));
    peer->Send("\r");
    ASSERT_TRUE(WaitFor(screen, *peer, "the wager prompt", e2e::WagerPromptShown));
    peer->Send("Q");
    ASSERT_TRUE(WaitFor(screen, *peer, "the round box", e2e::RoundBoxShown));
    peer->Send("N");
    ASSERT_TRUE(WaitFor(screen, *peer, "the high score", e2e::HighScoreShown));
    peer->Send("N");
    ASSERT_TRUE(WaitFor(screen, *peer, "the goodbye", e2e::GoodbyeShown));
    EXPECT_TRUE(peer->WaitClosed());
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_TRUE(HasPlayer(install, e2e::kPlayer));
    EXPECT_EQ(door.ErrorOutput(), "");
  }
}

TEST(ConnectOption, ARefusedOrLostConnectionIsACarrierLoss) {
  {
    SCOPED_TRACE("refused");
    Install install;
    const int port = FreePort();
    Process door(ConnectingDoor(install, std::to_string(port), {"--log=door.log"}));
    EXPECT_EQ(door.WaitExit(), 0);
    const std::string message = "Talvo Poker: no connection to the loopback address:" +
                                std::to_string(port) + " (Connection refused); the caller is gone.";
    EXPECT_EQ(door.ErrorOutput(), message + "\n");
    EXPECT_FALSE(install.Has("poker.dat"));
    EXPECT_NE(install.Read("door.log").find(message), std::string::npos);
  }
  {
    SCOPED_TRACE("the peer closes mid-call");
    Install install;
    Listener listener;
    Process door(ConnectingDoor(install, std::to_string(listener.Port()), {"--log=door.log"}));
    std::optional<Peer> peer = listener.Accept();
    ASSERT_TRUE(peer);
    e2e::CallerScreen screen;
    ASSERT_TRUE(WaitFor(screen, *peer, "the welcome", e2e::WelcomeShown));
    peer->Close();
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_NE(door.ErrorOutput().find("Talvo Poker: the connection to the loopback address:" +
                                      std::to_string(listener.Port()) +
                                      " was lost; the call ends as a carrier loss."),
              std::string::npos)
        << door.ErrorOutput();
    const std::string log = install.Read("door.log");
    EXPECT_NE(log.find("was lost; the call ends as a carrier loss."), std::string::npos) << log;
    EXPECT_NE(log.find("end, carrier loss"), std::string::npos) << log;
  }
}

TEST(ConnectOption, WithTelnetTheConnectionSpeaksTelnet) {
  Install install;
  Listener listener;
  Process door(ConnectingDoor(install, std::to_string(listener.Port()), {"--telnet"}));
  std::optional<Peer> peer = listener.Accept();
  ASSERT_TRUE(peer);
  e2e::CallerScreen screen;
  // A telnet command from the BBS is no key: the welcome waits on.
  ASSERT_TRUE(WaitFor(screen, *peer, "the welcome", e2e::WelcomeShown));
  peer->Send("\xFF\xF1\r");
  ASSERT_TRUE(WaitFor(screen, *peer, "yesterday's top hand", e2e::YesterdayShown));
  peer->Close();
  EXPECT_EQ(door.WaitExit(), 0);
}

TEST(DoorServerOptions, MistakesAreSaidAndNothingStarts) {
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  const Case cases[] = {
      {{"--allow=10.0.0.0/40"},
       "Invalid option '--allow=10.0.0.0/40': an allowed peer is an IPv4 or IPv6 address with an "
       "optional /PREFIX."},
      {{"--rlogin", "--tag=TOOLONGTAG"},
       "Invalid option '--tag=TOOLONGTAG': a tag is 1 to 8 printable characters, no spaces or "
       "brackets."},
      {{"--rlogin", "--minutes=0"},
       "Invalid option '--minutes=0': the minutes are a number from 1 to 1440."},
      {{"--connect=host:"},
       "Invalid option '--connect=host:': the port is a number from 1 to 65535."},
      {{"--tag=DP"}, "--allow, --tag, --untagged and --minutes go with --rlogin."},
      {{"--telnet"}, "--telnet goes with --connect."},
      {{"--rlogin", "--stdio"},
       "One caller's line: --rlogin and --connect go with none of --stdio, /L and each other."},
      {{"--rlogin", "--connect=2000"},
       "One caller's line: --rlogin and --connect go with none of --stdio, /L and each other."},
      {{"--connect=2000", "/L"},
       "One caller's line: --rlogin and --connect go with none of --stdio, /L and each other."},
      {{"--rlogin"}, "RLogin refused: standard input is no TCP connection."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Install install;
    harness::Options o;
    o.program = POKERDOOR_PATH;
    o.args = {"Poker.cfg"};
    o.args.insert(o.args.end(), c.options.begin(), c.options.end());
    o.stdio = harness::Stdio::kLinePipes;
    o.workdir = install.dir.Path();
    Process door(o);
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(door.ErrorOutput(), c.message + "\n");
    EXPECT_EQ(door.LineOutput(), "");
  }
}

}  // namespace
