#include "door/startup.h"

#include <charconv>
#include <vector>

#include "door/caller_info.h"
#include "door/com.h"
#include "door/door_config.h"
#include "door/drop_files.h"
#include "door/environment.h"
#include "door/keyboard.h"
#include "door/screen.h"
#include "door/status.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "utility/strings.h"

namespace {

// The speed a caller on standard input and output is shown with when
// neither the drop file nor the configuration names one.
constexpr int32_t kStdioSpeed = 38400;

struct DropFileType {
  const char* keyword;
  void (*reader)();
};

const DropFileType kDropFileTypes[] = {
    {"GAP", ReadDoorSys},     {"PCB", ReadPcboardSys},  {"SF", ReadSfdoorsDat},
    {"RBBS", ReadDorinfoDef}, {"WC", ReadCallinfoBbs}, {"TRIBBS", ReadTribbsSys},
    {"WWIV", ReadChainTxt},
};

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
    "  --help         show this text\n"
    "  --version      show the program's version\n";

// Sorts the command line into options and the two parameters.
void ReadCommandLine() {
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
    } else {
      platform::ConsoleLogLine("Unknown option '" + argument + "'; --help lists them.");
      platform::Halt(0);
    }
  }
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

void ReadDropFile(const std::string& keyword) {
  std::string upper = UpperText(keyword);
  for (const DropFileType& type : kDropFileTypes)
    if (upper == type.keyword) {
      type.reader();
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
    StartUpError("ERROR: Unable to open file '" + name + "'!");
  if (!ParseDoorConfig(contents, DoorConfig))
    StartUpError("Error in configuration file '" + name + "'!");

  if (DoorState.Parameters.size() >= 2 && UpperText(Parameter(2)) == "/L") {
    DoorState.LocalLogon = true;
    AskLocalName();
    return;
  }
  if (DoorConfig.DropFilePath.empty() || DoorConfig.DropFilePath.back() != '/')
    DoorConfig.DropFilePath += '/';
  ReadDropFile(DoorConfig.BbsType);
  if (DoorConfig.LockedBaudRate != 0)
    StartUpMessage("Serial port locked at: " + std::to_string(DoorConfig.LockedBaudRate));
}

void DoorStartUp() {
  ReadCommandLine();
  // The local terminal shows the console unless it is the caller's line.
  if (!ComUsesStdio()) platform::TerminalAttach(0, 1);
  DetectMultitasker();
  // The door's exit procedure ends the exit chain: nothing installed before
  // it runs in the door program.
  platform::ExitProc = DoorExitProcedure;
  ReadDoorConfig();
  const std::string& name = CallerInfo.UserName;
  CallerInfo.FirstName = name.substr(0, name.find(' '));
  if (DoorState.Parameters.size() >= 2) {
    int64_t irq = ParameterValue(Parameter(2));
    if (irq < 0 || irq > 15) StartUpError("ERROR: Invalid Nonstandard IRQ!");
    DoorConfig.IrqNumber = static_cast<int16_t>(irq);
  }
  if (ComUsesStdio() && !DoorState.LocalLogon) {
    // A caller on standard input and output is remote whatever the drop
    // file says.
    if (CallerInfo.BaudRate == 0)
      CallerInfo.BaudRate = DoorConfig.LockedBaudRate != 0 ? DoorConfig.LockedBaudRate : kStdioSpeed;
    ComOpen(1);
  } else {
    ComOpen(CallerInfo.ComPort);
  }
  if (CallerInfo.BaudRate != 0 && !ComIsOpen()) {
    if (CallerInfo.ComPort >= 1 && CallerInfo.ComPort <= 4)
      StartUpError("ERROR: Unable to open serial port '" + ComDeviceName(CallerInfo.ComPort) + "'!");
    // A drop file naming no port but a speed: there is no line to talk to,
    // so the door runs as a local one.
    CallerInfo.BaudRate = 0;
  }
  int32_t speed = DoorConfig.LockedBaudRate != 0 ? DoorConfig.LockedBaudRate : CallerInfo.BaudRate;
  ComSetParams(speed, 8, 0, 1);
  TakeStartTime();
  platform::ConsoleSetTextAttr(0x07);
  platform::ConsoleWindow(1, 1, 80, 25);
  platform::ConsoleClrScr();
  platform::ConsoleWindow(1, 1, 80, 23);
  DrawStatusLine(true);
}

void DoorExitProcedure() {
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
  platform::ConsoleWrite("\x07\x07");
  StartUpMessage(text);
  platform::Halt(0);
}
