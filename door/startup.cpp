#include "door/startup.h"

#include <charconv>
#include <iterator>
#include <string_view>
#include <vector>

#include "door/bbsdev_start.h"
#include "door/caller_info.h"
#include "door/door_config.h"
#include "door/door_log.h"
#include "door/door_state.h"
#include "door/drop_files.h"
#include "door/keyboard.h"
#include "door/rlogin.h"
#include "door/screen.h"
#include "door/screen_size.h"
#include "door/serial.h"
#include "door/status.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/file_error.h"
#include "platform/files.h"
#include "platform/line.h"
#include "platform/net.h"
#include "platform/node_claim.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/wait.h"
#include "utility/drop_file_types.h"
#include "utility/strings.h"

namespace {

// The speed a caller on standard input and output is shown with when
// neither the drop file nor the configuration names one.
constexpr int32_t kStdioSpeed = 38400;

struct DropFileType {
  const char* keyword;
  void (*reader)();
  // The file the log names as read; DORINFO's depends on the node.
  std::string (*fileName)();
};

// In the order of kDropFileKinds, the types as data that pokerutil shares.
constexpr DropFileType kDropFileTypes[] = {
    {"GAP", ReadDoorSys, [] { return std::string("DOOR.SYS"); }},
    {"PCB", ReadPcboardSys, [] { return std::string("PCBOARD.SYS"); }},
    {"SF", ReadSfdoorsDat, [] { return std::string("SFDOORS.DAT"); }},
    {"RBBS", ReadDorinfoDef, DorinfoFileName},
    {"WC", ReadCallinfoBbs, [] { return std::string("CALLINFO.BBS"); }},
    {"TRIBBS", ReadTribbsSys, [] { return std::string("TRIBBS.SYS"); }},
    {"WWIV", ReadChainTxt, [] { return std::string("CHAIN.TXT"); }},
    {"DOOR32", ReadDoor32Sys, [] { return std::string("DOOR32.SYS"); }},
    {"BBSDEV", ReadBbsdevDrp, [] { return BbsdevDrpPath(DoorConfig.DropFilePath); }},
};

constexpr bool SameKeywordsAsKinds() {
  if (std::size(kDropFileTypes) != std::size(kDropFileKinds)) return false;
  for (size_t i = 0; i < std::size(kDropFileTypes); ++i)
    if (std::string_view(kDropFileTypes[i].keyword) != kDropFileKinds[i].keyword) return false;
  return true;
}
static_assert(SameKeywordsAsKinds(), "a drop-file reader without its row in kDropFileKinds");

constexpr int16_t kDoor32Serial = 1;
constexpr int16_t kDoor32Telnet = 2;

// The character sets --charset names; auto asks the caller's terminal.
enum class CharsetChoice { kCp437, kUtf8, kAuto };

struct CharsetName {
  const char* name;
  CharsetChoice choice;
};

constexpr CharsetName kCharsetNames[] = {
    {"cp437", CharsetChoice::kCp437},
    {"utf8", CharsetChoice::kUtf8},
    {"auto", CharsetChoice::kAuto},
};

// The options that shape the call rather than the line, as read from the
// command line.
struct StartOptions {
  CharsetChoice charset = CharsetChoice::kCp437;
  // How the caller's details came, for the log's start line.
  std::string startedBy;
  // The character set the caller gets and why, for the same line.
  std::string charsetChosen;
};

// A door server's options: the caller comes over RLogin on standard input
// (--rlogin), or on a connection the door makes (--connect).
struct ServerOptions {
  bool rlogin = false;
  std::vector<AllowRule> allow;
  // The boards whose callers are taken, as the sysop spells their tags;
  // untagged: names with no tag are taken too.
  std::vector<std::string> tags;
  bool untagged = false;
  // The time limit of a caller without a drop file; 0: not given.
  int16_t minutes = 0;
  // --connect's host (empty: the loopback address) and port.
  bool connect = false;
  std::string host, port;
  bool telnet = false;
  // The peer, for the log's start line.
  std::string peer;
};

ServerOptions Server;

StartOptions Options;

const char* const kUsage =
    "Usage: pokerdoor CONFIG [/L | IRQ] [options]\n"
    "\n"
    "  CONFIG         the door configuration file (Poker.cfg)\n"
    "  /L             a local logon: no drop file, the name is asked for\n"
    "  IRQ            the serial port's interrupt, 0..15 (0: the port's own)\n"
    "\n"
    "Options:\n"
    "  --port=DEVICE  the caller's line is DEVICE (a serial port, a USB\n"
    "                 adapter, a pty) instead of /dev/ttyS{port-1}\n"
    "  --stdio        the caller's line is standard input and output, as\n"
    "                 Linux BBS software runs native doors\n"
    "  --node=N       the caller's node, 1..255: with the RBBS type the drop\n"
    "                 file is the node's DORINFO<N>.DEF (N in hex, or 0, a, b\n"
    "                 ... from node 10), else DORINFO1.DEF\n"
    "  --charset=SET  the caller's character set: cp437 (the default), utf8,\n"
    "                 or auto (the caller's terminal is asked)\n"
    "  --log=FILE     append a line for each event of the call to FILE; every\n"
    "                 node may share one\n"
    "  --help         show this text\n"
    "  --version      show the program's version\n"
    "\n"
    "As a door server (docs/door-server.md):\n"
    "  --rlogin       the caller comes over RLogin on standard input (inetd,\n"
    "                 a systemd socket); no drop file is read\n"
    "  --allow=ADDRESS[/PREFIX]  a peer address (IPv4 or IPv6) taken with\n"
    "                 --rlogin; repeatable; without one no peer is taken\n"
    "  --tag=TAG      a board whose callers (\"[TAG]name\") are taken;\n"
    "                 repeatable, at most 8 characters\n"
    "  --untagged     names without a [TAG] are taken too\n"
    "  --minutes=N    an RLogin caller's time limit, 1..1440 (default 60)\n"
    "  --connect=[HOST:]PORT  the caller's line is a TCP connection the door\n"
    "                 makes (the loopback address by default), raw bytes\n"
    "  --telnet       with --connect: the connection speaks telnet\n";

[[noreturn]] void OptionError(const std::string& text) {
  DoorLogEvent(text);
  platform::ConsoleLogLine(text);
  platform::Halt(0);
}

// --node=N: a decimal number 1..255.
void UseNodeOption(const std::string& argument) {
  const std::string value = argument.substr(7);
  int node = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), node);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || node < 1 ||
      node > 255)
    OptionError("Invalid option '" + argument + "': the node is a number from 1 to 255.");
  DoorConfig.Node = static_cast<int16_t>(node);
}

void UseCharsetOption(const std::string& argument) {
  const std::string value = argument.substr(10);
  for (const CharsetName& charset : kCharsetNames)
    if (value == charset.name) {
      Options.charset = charset.choice;
      return;
    }
  OptionError("Invalid option '" + argument + "': the character set is cp437, utf8 or auto.");
}

// The log is opened, and standard error's reader known, before anything
// else is looked at, so that every error of start-up reaches them.
void ReadOutputOptions() {
  bool stdio = false, utf8 = false, rlogin = false;
  for (int i = 1; i <= platform::ArgumentCount(); ++i) {
    stdio = stdio || platform::Argument(i) == "--stdio";
    utf8 = utf8 || platform::Argument(i) == "--charset=utf8";
    rlogin = rlogin || platform::Argument(i) == "--rlogin";
  }
  if (stdio) platform::NoteCallerOnStandardInput(utf8);
  // inetd hands the caller's socket over as standard error too; what the
  // sysop is told must not reach the peer (--log keeps it).
  if (rlogin) platform::DetachStandardErrorFromSocket();
  for (int i = 1; i <= platform::ArgumentCount(); ++i) {
    const std::string argument = platform::Argument(i);
    if (argument.rfind("--log=", 0) != 0) continue;
    const std::string path = argument.substr(6);
    // A log that cannot be written costs the caller nothing: the call goes
    // on, and the sysop is told on standard error.
    if (path.empty() || !DoorLogOpen(path)) {
      const std::string reason = path.empty() ? "" : platform::FileErrorReason();
      platform::ConsoleLogLine("Talvo Poker: the log file '" + path + "' cannot be opened" +
                               (reason.empty() ? "" : " (" + reason + ")") + ".");
    }
  }
}

// A decimal number within first..last, or -1.
int64_t OptionNumber(const std::string& value, int64_t first, int64_t last) {
  int64_t number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
      number < first || number > last)
    return -1;
  return number;
}

// --connect=[HOST:]PORT; an IPv6 host is written in brackets.
void UseConnectOption(const std::string& argument) {
  std::string value = argument.substr(10);
  const size_t colon = value.rfind(':');
  std::string host = colon == std::string::npos ? "" : value.substr(0, colon);
  const std::string port = colon == std::string::npos ? value : value.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (OptionNumber(port, 1, 65535) < 0)
    OptionError("Invalid option '" + argument + "': the port is a number from 1 to 65535.");
  Server.connect = true;
  Server.host = host;
  Server.port = port;
}

// The door-server options; false for any other.
bool UseServerOption(const std::string& argument) {
  if (argument == "--rlogin") {
    Server.rlogin = true;
  } else if (argument.rfind("--allow=", 0) == 0) {
    AllowRule rule;
    if (!ParseAllowRule(argument.substr(8), rule))
      OptionError("Invalid option '" + argument +
                  "': an allowed peer is an IPv4 or IPv6 address with an optional /PREFIX.");
    Server.allow.push_back(rule);
  } else if (argument.rfind("--tag=", 0) == 0) {
    const std::string tag = argument.substr(6);
    bool plain = !tag.empty() && tag.size() <= 8;
    for (char c : tag) plain = plain && c > ' ' && c < 0x7F && c != '[' && c != ']';
    if (!plain)
      OptionError("Invalid option '" + argument +
                  "': a tag is 1 to 8 printable characters, no spaces or brackets.");
    Server.tags.push_back(tag);
  } else if (argument == "--untagged") {
    Server.untagged = true;
  } else if (argument.rfind("--minutes=", 0) == 0) {
    const int64_t minutes = OptionNumber(argument.substr(10), 1, 1440);
    if (minutes < 0)
      OptionError("Invalid option '" + argument + "': the minutes are a number from 1 to 1440.");
    Server.minutes = static_cast<int16_t>(minutes);
  } else if (argument.rfind("--connect=", 0) == 0) {
    UseConnectOption(argument);
  } else if (argument == "--telnet") {
    Server.telnet = true;
  } else {
    return false;
  }
  return true;
}

// The door-server options that only mean something together.
void CheckServerOptions() {
  const bool rloginOnly = !Server.allow.empty() || !Server.tags.empty() || Server.untagged ||
                          Server.minutes != 0;
  if (rloginOnly && !Server.rlogin)
    OptionError("--allow, --tag, --untagged and --minutes go with --rlogin.");
  if (Server.telnet && !Server.connect) OptionError("--telnet goes with --connect.");
  const bool localLogon =
      DoorState.Parameters.size() >= 2 && UpperText(DoorState.Parameters[1]) == "/L";
  // A door server's line is its own: --stdio with /L stays a local logon.
  const int lines = int{Server.rlogin} + int{Server.connect} + int{ComUsesStdio()} + int{localLogon};
  if ((Server.rlogin || Server.connect) && lines > 1)
    OptionError("One caller's line: --rlogin and --connect go with none of --stdio, /L and each other.");
  if (Server.rlogin) {
    ComUseHandle(0, false);
    ComUseRLogin();
  }
}

// Sorts the command line into options and the two parameters.
void ReadCommandLine() {
  ReadOutputOptions();
  for (int i = 1; i <= platform::ArgumentCount(); ++i) {
    std::string argument = platform::Argument(i);
    if (argument.rfind("--", 0) != 0) {
      DoorState.Parameters.push_back(argument);
    } else if (argument == "--help") {
      platform::WriteStandardOutput(kUsage);
      platform::Halt(0);
    } else if (argument == "--version") {
      platform::WriteStandardOutput("pokerdoor (Talvo Poker) 1.0.0\n");
      platform::Halt(0);
    } else if (argument == "--stdio") {
      ComUseStdio();
    } else if (argument.rfind("--port=", 0) == 0) {
      ComUseDevice(argument.substr(7));
    } else if (argument.rfind("--node=", 0) == 0) {
      UseNodeOption(argument);
    } else if (argument.rfind("--charset=", 0) == 0) {
      UseCharsetOption(argument);
    } else if (argument.rfind("--log=", 0) == 0) {
      // Opened above.
    } else if (UseServerOption(argument)) {
    } else {
      OptionError("Unknown option '" + argument + "'; --help lists them.");
    }
  }
  CheckServerOptions();
}

// The caller's character set, asked of the terminal when --charset=auto.
void ChooseCharset() {
  if (!DoorRemote()) return;
  // BBSDEV.DRP names the caller's character set.
  if (!CallerInfo.CommName.empty())
    Options.charset = CallerInfo.Utf8 ? CharsetChoice::kUtf8 : CharsetChoice::kCp437;
  switch (Options.charset) {
    case CharsetChoice::kCp437:
      Options.charsetChosen = "charset cp437";
      return;
    case CharsetChoice::kUtf8:
      Options.charsetChosen = "charset utf8";
      ComUseCharset(LineCharset::kUtf8);
      return;
    case CharsetChoice::kAuto:
      if (Utf8Detect()) {
        Options.charsetChosen = "charset utf8 (auto: the terminal showed a UTF-8 character as one)";
        ComUseCharset(LineCharset::kUtf8);
      } else {
        Options.charsetChosen = "charset cp437 (auto: no UTF-8 answer from the terminal)";
        ComUseCharset(LineCharset::kCp437);
      }
      return;
  }
}

// The caller's line, for the log's start line.
std::string LineInUse(int32_t speed) {
  if (!DoorRemote()) return "the local console";
  if (ComUsesStdio()) return "line stdio";
  if (Server.rlogin) return "line rlogin from " + Server.peer;
  if (Server.connect) return std::string("line ") + (Server.telnet ? "telnet " : "") +
                             "connection to " + Server.peer;
  if (ComUsesHandle())
    return std::string(CallerInfo.CommType == kDoor32Telnet || CallerInfo.CommName == "socket"
                           ? "line socket"
                           : "line terminal") +
           " on descriptor " + std::to_string(CallerInfo.CommHandle);
  return "line " + ComDeviceName(CallerInfo.ComPort) + " at " + std::to_string(speed) + " bps";
}

std::string Parameter(size_t n) {
  const std::vector<std::string>& parameters = DoorState.Parameters;
  return n <= parameters.size() ? parameters[n - 1] : "";
}

// The numeric value of a parameter: leading spaces skipped, 0 when it is
// not a number.
int64_t ParameterValue(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;
  int64_t value = 0;
  auto [end, error] = std::from_chars(first, last, value);
  if (error == std::errc::result_out_of_range) return INT64_MAX;
  if (error != std::errc() || end != last) return 0;
  return value;
}

void AskLocalName() {
  platform::ConsoleWriteLn("\xFE Local Logon");
  do {
    platform::ConsoleWrite("Please enter your name: ");
    CallerInfo.UserName = platform::ConsoleReadLine(255);
  } while (CallerInfo.UserName.empty());
}

// Chooses the caller's line that DOOR32.SYS describes before the local
// console takes the terminal, as the line may be that very terminal: a
// socket handed down is spoken as telnet, a terminal device handed down is
// a serial port, and a handle that is neither (often -1) leaves the caller
// on standard input and output when that is a terminal or a socket. The
// files are read quietly here; their messages come when start-up reads
// them again. Returns true when the line is standard input or output.
bool ChooseDoor32Line() {
  if (DoorState.Parameters.size() >= 2 && UpperText(Parameter(2)) == "/L") return false;
  std::string contents;
  if (Parameter(1).empty() || platform::ReadWholeFile(Parameter(1), contents) != platform::kDosOk)
    return false;
  DoorConfigRecord config;
  if (!ParseDoorConfig(contents, config) || UpperText(config.BbsType) != "DOOR32") return false;
  CallerInfoRecord caller;
  if (!PeekDoor32Sys(WithTrailingSlash(config.DropFilePath), caller) || caller.CommType == 0)
    return false;

  const platform::HandleKind kind = platform::InheritedHandleKind(caller.CommHandle);
  const bool usable = (caller.CommType == kDoor32Telnet && kind == platform::HandleKind::kSocket) ||
                      (caller.CommType == kDoor32Serial && kind == platform::HandleKind::kTerminal);
  if (usable) {
    ComUseHandle(static_cast<int>(caller.CommHandle), caller.CommType == kDoor32Telnet);
    return platform::HandleIsStdio(caller.CommHandle);
  }
  const platform::HandleKind input = platform::InheritedHandleKind(0);
  if (input != platform::HandleKind::kSocket && input != platform::HandleKind::kTerminal)
    return false;
  ComUseStdio();
  return true;
}

// A DOOR32.SYS caller who is not local, on no line: the handle named no
// line of its kind and standard input is none either.
void RequireDoor32Line() {
  if (UpperText(DoorConfig.BbsType) != "DOOR32" || DoorState.LocalLogon ||
      CallerInfo.CommType == 0 || ComUsesStdio() || ComUsesHandle())
    return;
  const char* kind = CallerInfo.CommType == kDoor32Telnet ? "socket" : "serial port";
  StartUpError("ERROR: Handle " + std::to_string(CallerInfo.CommHandle) + " in " +
               DoorConfig.DropFilePath + "DOOR32.SYS is not an open " + kind + "!");
}

void ReadDropFile(const std::string& keyword) {
  // A BBSDEV.DRP that the environment names wins over the configuration.
  std::string upper = BbsdevDrpNamed() ? "BBSDEV" : UpperText(keyword);
  for (const DropFileType& type : kDropFileTypes)
    if (upper == type.keyword) {
      type.reader();
      Options.startedBy = type.fileName() + " read";
      return;
    }
  StartUpError("Error in configuration--invalid BBS type '" + upper + "'!");
}

// An RLogin peer must be in the allow list: RLogin carries no password.
// Nothing is read from or written to a peer that is not.
void CheckRLoginPeer() {
  if (!Server.rlogin) return;
  platform::NetAddress peer;
  if (!platform::SocketPeerAddress(0, peer))
    OptionError("RLogin refused: standard input is no TCP connection.");
  Server.peer = platform::NetAddressText(peer);
  if (Server.allow.empty())
    OptionError("RLogin refused: no peer is allowed without --allow (" + Server.peer +
                " called).");
  if (!PeerAllowed(Server.allow, peer))
    OptionError("RLogin refused: " + Server.peer + " is not in the --allow list.");
}

// A door server's caller has no drop file: the time limit is --minutes,
// the rest as for a local logon; the name comes with the RLogin logon.
// Each caller takes the lowest node no other running door holds, unless
// --node names one.
void FillServerCaller() {
  CallerInfo.TimeLeft = Server.minutes != 0 ? Server.minutes : 60;
  Options.startedBy = "RLogin logon";
  if (DoorConfig.Node != 0) return;
  std::string why;
  int node = platform::ClaimFreeNode("nodes.lock", 255, why);
  if (node == 0) StartUpError("RLogin refused: all 255 nodes are in use.");
  if (node < 0) {
    platform::WarnLine("Talvo Poker: no node can be claimed (" + why + "); the caller is node 1.");
    node = 1;
  }
  DoorConfig.Node = static_cast<int16_t>(node);
  CallerInfo.NodeNumber = DoorConfig.Node;
}

// A refused RLogin caller is sent nothing, not even the colour reset of
// the door's end.
[[noreturn]] void RefuseRLoginCaller(const std::string& why) {
  ComClose();
  CallerInfo.BaudRate = 0;
  StartUpError("RLogin refused: " + why);
}

// The logon's tag as the sysop lists it, or empty when it is not listed.
std::string ListedTag(const std::string& tag) {
  for (const std::string& listed : Server.tags)
    if (UpperText(listed) == UpperText(tag)) return listed;
  return "";
}

// Reads the RLogin logon (at most 30 seconds), takes the caller's name
// from the server-user name and answers with the zero byte and the urgent
// request for the window size.
void TakeRLoginLogon() {
  if (!Server.rlogin) return;
  constexpr int64_t kLogonMs = 30000;
  const int64_t end = platform::MonotonicMilliseconds() + kLogonMs;
  for (;;) {
    ComCharReady();
    const RLoginDecoder& state = ComRLoginState();
    if (RLoginLogonDone(state)) break;
    if (RLoginBroken(state)) RefuseRLoginCaller(Server.peer + " sent no RLogin logon.");
    if (!ComCarrier()) RefuseRLoginCaller(Server.peer + " hung up before its logon.");
    const int64_t left = end - platform::MonotonicMilliseconds();
    if (left <= 0) RefuseRLoginCaller(Server.peer + " sent no logon in 30 seconds.");
    platform::WaitForCaller(static_cast<int>(left), true);
  }
  const RLoginLogon& logon = ComRLoginState().logon;
  RLoginName name = SplitRLoginName(logon.serverUser);
  if (name.alias.empty()) RefuseRLoginCaller("the logon from " + Server.peer + " names nobody.");
  if (name.tag.empty() && !Server.untagged)
    RefuseRLoginCaller("'" + name.alias + "' from " + Server.peer +
                       " has no [TAG] and --untagged is not given.");
  if (!name.tag.empty()) {
    const std::string listed = ListedTag(name.tag);
    if (listed.empty())
      RefuseRLoginCaller("the tag [" + name.tag + "] of '" + name.alias + "' from " + Server.peer +
                         " is not listed with --tag.");
    name.tag = listed;
  }
  // A player's name is kept to 20 characters.
  CallerInfo.UserName = RLoginPlayerName(name, 20);
  CallerInfo.FirstName = CallerInfo.UserName.substr(0, CallerInfo.UserName.find(' '));
  const int32_t speed = RLoginTerminalSpeed(logon.terminal);
  if (speed > 0) CallerInfo.BaudRate = speed;
  ComSendChar(0);
  ComFlush();
  platform::LineSendUrgent(kRLoginWindowRequest);
  Options.startedBy = "RLogin logon of " + CallerInfo.UserName;
}

// --connect: the caller's line is a connection the door makes now. One that
// cannot be made is a carrier loss.
void ConnectCallerLine() {
  if (!Server.connect) return;
  Server.peer = (Server.host.empty() ? std::string("the loopback address")
                 : Server.host.find(':') != std::string::npos ? "[" + Server.host + "]"
                                                              : Server.host) +
                ":" + Server.port;
  std::string why;
  platform::UniqueFd fd = platform::ConnectTcp(Server.host, Server.port, why);
  if (!fd) {
    const std::string text =
        "Talvo Poker: no connection to " + Server.peer + " (" + why + "); the caller is gone.";
    DoorSetEndReason("carrier loss");
    DoorLogEvent(text);
    platform::StandardErrorLine(text);
    platform::Halt(0);
  }
  ComUseConnection(std::move(fd), Server.telnet, Server.peer);
}

}  // namespace

void ReadDoorConfig() {
  if (DoorState.Parameters.empty())
    StartUpError("ERROR: Config file name not specified on command line!");
  const std::string name = Parameter(1);
  std::string contents;
  if (name.empty() || platform::ReadWholeFile(name, contents) != platform::kDosOk)
    StartUpFileError("ERROR: Unable to open file '" + name + "'!");
  if (!ParseDoorConfig(contents, DoorConfig))
    StartUpError("Error in configuration file '" + name + "'!");

  if (DoorState.Parameters.size() >= 2 && UpperText(Parameter(2)) == "/L") {
    DoorState.LocalLogon = true;
    AskLocalName();
    Options.startedBy = "local logon";
    return;
  }
  if (Server.rlogin) {
    FillServerCaller();
    return;
  }
  DoorConfig.DropFilePath = WithTrailingSlash(DoorConfig.DropFilePath);
  ReadDropFile(DoorConfig.BbsType);
  if (DoorConfig.LockedBaudRate != 0)
    StartUpMessage("Serial port locked at: " + std::to_string(DoorConfig.LockedBaudRate));
}

void DoorReadCommandLine() {
  ReadCommandLine();
  CheckRLoginPeer();
  const bool localLogon = DoorState.Parameters.size() >= 2 && UpperText(Parameter(2)) == "/L";
  // A connection made by the door is the line whatever a drop file names; a
  // BBSDEV.DRP that BBSDEV_DRP names is the drop file, whatever the type.
  const bool lineOnStdio =
      ComUsesStdio() || Server.rlogin ||
      (!Server.connect && ((!localLogon && ChooseBbsdevLine(Parameter(1))) ||
                           (!BbsdevDrpNamed() && ChooseDoor32Line())));
  // The local terminal shows the console unless it is the caller's line.
  if (!lineOnStdio) platform::TerminalAttach(0, 1);
}

void DoorStartUp() {
  platform::SetHangupAction(HangupExit);
  ReadDoorConfig();
  ConnectCallerLine();
  RequireDoor32Line();
  TakeBbsdevCall();
  const std::string& name = CallerInfo.UserName;
  CallerInfo.FirstName = name.substr(0, name.find(' '));
  // A tty device has no interrupt line to choose, so the number is not kept;
  // it is still checked, so that a wrong one gets the message sysops know.
  if (DoorState.Parameters.size() >= 2) {
    const int64_t irq = ParameterValue(Parameter(2));
    if (irq < 0 || irq > 15) StartUpError("ERROR: Invalid Nonstandard IRQ!");
  }
  if ((ComUsesStdio() || ComUsesHandle()) && !DoorState.LocalLogon) {
    // A caller on standard input and output, or on the line the BBS handed
    // down, is remote whatever the drop file says.
    if (CallerInfo.BaudRate == 0)
      CallerInfo.BaudRate = DoorConfig.LockedBaudRate != 0 ? DoorConfig.LockedBaudRate : kStdioSpeed;
    ComOpen(1);
  } else {
    // A device that cannot be opened is said with its reason.
    const platform::FileOperation operation("open", ComDeviceName(CallerInfo.ComPort));
    ComOpen(CallerInfo.ComPort);
  }
  TakeRLoginLogon();
  if (CallerInfo.BaudRate != 0 && !ComIsOpen()) {
    if (CallerInfo.ComPort >= 1 && CallerInfo.ComPort <= 4)
      StartUpFileError("ERROR: Unable to open serial port '" + ComDeviceName(CallerInfo.ComPort) +
                       "'!");
    // A drop file naming no port but a speed: there is no line to talk to,
    // so the door runs as a local one.
    CallerInfo.BaudRate = 0;
  }
  int32_t speed = DoorConfig.LockedBaudRate != 0 ? DoorConfig.LockedBaudRate : CallerInfo.BaudRate;
  ComSetSpeed(speed);
  ChooseCharset();
  std::string start = Options.startedBy + ", " + LineInUse(speed);
  if (!Options.charsetChosen.empty()) start += ", " + Options.charsetChosen;
  DoorLogStart(start);
  TakeStartTime();
  platform::ConsoleSetTextAttr(0x07);
  platform::ConsoleWindow(1, 1, 80, 25);
  platform::ConsoleClrScr();
  platform::ConsoleWindow(1, 1, 80, 23);
  DrawStatusLine(true);
  DoorTellScreenSizeAtStart();
}

void DoorExitProcedure(int exitCode) {
  DoorLogEnd(exitCode, DoorRemote() && !ComCarrier());
  DoorSetColor(7, 0);
  ComClose();
  platform::ConsoleSetTextAttr(0x07);
  platform::ConsoleWindow(1, 24, 80, 25);
  platform::ConsoleClrScr();
}

void StartUpMessage(const std::string& text) {
  std::string line = "\xFE " + text;
  platform::ConsoleWriteLn(line);
  platform::ConsoleLogLine(line);
}

[[noreturn]] void StartUpError(const std::string& text) {
  DoorLogEvent(text);
  platform::ConsoleWrite("\x07\x07");
  StartUpMessage(text);
  platform::Halt(0);
}

[[noreturn]] void StartUpFileError(const std::string& text) {
  const std::string reason = platform::FileErrorText();
  if (reason.empty()) StartUpError(text);
  DoorLogEvent(text + " " + reason);
  platform::ConsoleWrite("\x07\x07");
  StartUpMessage(text);
  StartUpMessage(reason);
  platform::Halt(0);
}
