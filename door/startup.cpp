#include "door/startup.h"

#include <charconv>
#include <iterator>
#include <string_view>
#include <vector>

#include "door/bbsdev_start.h"
#include "door/caller_info.h"
#include "door/com.h"
#include "door/door_config.h"
#include "door/door_log.h"
#include "door/drop_files.h"
#include "door/environment.h"
#include "door/keyboard.h"
#include "door/screen.h"
#include "door/screen_size.h"
#include "door/status.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/file_error.h"
#include "platform/files.h"
#include "platform/line.h"
#include "platform/process.h"
#include "platform/terminal.h"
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
    "  --version      show the program's version\n";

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
  bool stdio = false, utf8 = false;
  for (int i = 1; i <= platform::ArgumentCount(); ++i) {
    stdio = stdio || platform::Argument(i) == "--stdio";
    utf8 = utf8 || platform::Argument(i) == "--charset=utf8";
  }
  if (stdio) platform::NoteCallerOnStandardInput(utf8);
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
    } else {
      OptionError("Unknown option '" + argument + "'; --help lists them.");
    }
  }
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

// A directory as the drop-file readers join it with a file name.
std::string WithTrailingSlash(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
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
  DoorConfig.DropFilePath = WithTrailingSlash(DoorConfig.DropFilePath);
  ReadDropFile(DoorConfig.BbsType);
  if (DoorConfig.LockedBaudRate != 0)
    StartUpMessage("Serial port locked at: " + std::to_string(DoorConfig.LockedBaudRate));
}

void DoorStartUp() {
  ReadCommandLine();
  const bool localLogon = DoorState.Parameters.size() >= 2 && UpperText(Parameter(2)) == "/L";
  // A BBSDEV.DRP that BBSDEV_DRP names is the drop file, whatever the type.
  const bool lineOnStdio = ComUsesStdio() || (!localLogon && ChooseBbsdevLine(Parameter(1))) ||
                           (!BbsdevDrpNamed() && ChooseDoor32Line());
  // The local terminal shows the console unless it is the caller's line.
  if (!lineOnStdio) platform::TerminalAttach(0, 1);
  DetectMultitasker();
  // The door's exit procedure ends the exit chain: nothing installed before
  // it runs in the door program.
  platform::ExitProc = DoorExitProcedure;
  platform::SetHangupAction(HangupExit);
  ReadDoorConfig();
  RequireDoor32Line();
  TakeBbsdevCall();
  const std::string& name = CallerInfo.UserName;
  CallerInfo.FirstName = name.substr(0, name.find(' '));
  if (DoorState.Parameters.size() >= 2) {
    int64_t irq = ParameterValue(Parameter(2));
    if (irq < 0 || irq > 15) StartUpError("ERROR: Invalid Nonstandard IRQ!");
    DoorConfig.IrqNumber = static_cast<int16_t>(irq);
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
  if (CallerInfo.BaudRate != 0 && !ComIsOpen()) {
    if (CallerInfo.ComPort >= 1 && CallerInfo.ComPort <= 4)
      StartUpFileError("ERROR: Unable to open serial port '" + ComDeviceName(CallerInfo.ComPort) +
                       "'!");
    // A drop file naming no port but a speed: there is no line to talk to,
    // so the door runs as a local one.
    CallerInfo.BaudRate = 0;
  }
  int32_t speed = DoorConfig.LockedBaudRate != 0 ? DoorConfig.LockedBaudRate : CallerInfo.BaudRate;
  ComSetParams(speed, 8, 0, 1);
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

void DoorExitProcedure() {
  DoorLogEnd(platform::ExitCode, DoorRemote() && !ComCarrier());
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
