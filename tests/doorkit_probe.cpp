// A small program built on the door kit, for the tests: it sets up the
// caller from its options, then runs the steps named on its command line.
//
//   doorkit_probe [options] step...
//   options: --stdio (the caller on standard input and output)
//            --remote=SPEED --noansi --time=MINUTES --name=NAME
//            --security=N --program=TITLE --utility (end like pokerutil:
//            the UTILITY exit screens; otherwise the door's exit step
//            alone)
//   doorkit_probe --door [--steps=STEP,STEP...] DOOR-COMMAND-LINE...
//            starts as the door does (configuration, drop file, line),
//            then runs the steps
//   steps:   keys (echo each key as [hex] until q), key (read one key),
//            write:TEXT, writeln:TEXT, color:FG,BG, goto:X,Y, clear, beep,
//            int:N, show:FILE, page:FILE, detect, halt:CODE, runerror:CODE,
//            delay:MS, status, drain:N (read N keys, report their sum),
//            caller (the caller's details as the door has them)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/caller_info.h"
#include "door/door_state.h"
#include "door/keyboard.h"
#include "door/screen.h"
#include "door/serial.h"
#include "door/show_file.h"
#include "door/startup.h"
#include "door/status.h"
#include "platform/console.h"
#include "platform/line.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/wait.h"
#include "utility/startup.h"

namespace {

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() + 0 && text[i + 1] == 'x') {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16)));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool StartsWith(const std::string& s, const char* prefix, std::string& rest) {
  std::string p(prefix);
  if (s.compare(0, p.size(), p) != 0) return false;
  rest = s.substr(p.size());
  return true;
}

std::string Hex(uint8_t c) {
  char text[8];
  std::snprintf(text, sizeof text, "[%02X]", c);
  return text;
}

void RunStep(const std::string& step) {
  std::string arg;
  if (step == "keys") {
    for (;;) {
      uint8_t c = DoorReadKey();
      DoorWrite(Hex(c));
      if (c == 'q') break;
    }
  } else if (step == "key") {
    DoorWrite(Hex(DoorReadKey()));
  } else if (StartsWith(step, "write:", arg)) {
    DoorWrite(Unescape(arg));
  } else if (StartsWith(step, "writeln:", arg)) {
    DoorWriteLn(Unescape(arg));
  } else if (StartsWith(step, "color:", arg)) {
    DoorSetColor(std::atoi(arg.c_str()), std::atoi(arg.substr(arg.find(',') + 1).c_str()));
  } else if (StartsWith(step, "goto:", arg)) {
    DoorGotoXY(std::atoi(arg.c_str()), std::atoi(arg.substr(arg.find(',') + 1).c_str()));
  } else if (step == "clear") {
    DoorClearScreen();
  } else if (step == "beep") {
    DoorBeep();
  } else if (StartsWith(step, "int:", arg)) {
    DoorWriteInt(static_cast<int16_t>(std::atoi(arg.c_str())));
  } else if (StartsWith(step, "show:", arg)) {
    DoorShowFile(arg, false);
  } else if (StartsWith(step, "page:", arg)) {
    DoorShowFile(arg, true);
  } else if (step == "detect") {
    DoorWrite(AnsiDetect() ? "[ANSI]" : "[PLAIN]");
  } else if (StartsWith(step, "halt:", arg)) {
    platform::Halt(std::atoi(arg.c_str()));
  } else if (StartsWith(step, "runerror:", arg)) {
    platform::RunError(std::atoi(arg.c_str()));
  } else if (StartsWith(step, "delay:", arg)) {
    platform::Delay(std::atoi(arg.c_str()));
  } else if (step == "status") {
    DrawStatusLine(true);
  } else if (StartsWith(step, "drain:", arg)) {
    // Reads that many keys and reports how many came and their sum.
    long count = std::atol(arg.c_str()), sum = 0;
    for (long i = 0; i < count; ++i) sum += DoorReadKey();
    DoorWrite("[got " + std::to_string(count) + " sum " + std::to_string(sum) + "]");
  } else if (step == "caller") {
    DoorWrite("[" + CallerInfo.UserName + "|" + std::to_string(CallerInfo.BaudRate) + "|" +
              std::to_string(CallerInfo.ComPort) + "|" + std::to_string(CallerInfo.TimeLeft) +
              "|" + std::to_string(CallerInfo.SecurityLevel) + "|" +
              (CallerInfo.AnsiEnabled ? "ansi" : "plain") + "|" + CallerInfo.FirstName + "]");
  } else {
    std::fprintf(stderr, "unknown step: %s\n", step.c_str());
    platform::Halt(2);
  }
}

}  // namespace

// Starts as the door program does, then runs the steps given with --steps.
int RunAsDoor(int argc, char** argv) {
  std::vector<std::string> steps;
  std::vector<char*> doorArgs{argv[0]};
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i], v;
    if (StartsWith(a, "--steps=", v)) {
      for (size_t p = 0; p <= v.size();) {
        size_t comma = v.find(',', p);
        if (comma == std::string::npos) comma = v.size();
        if (comma > p) steps.push_back(v.substr(p, comma - p));
        p = comma + 1;
      }
    } else {
      doorArgs.push_back(argv[i]);
    }
  }
  doorArgs.push_back(nullptr);
  platform::SetCommandLine(static_cast<int>(doorArgs.size() - 1), doorArgs.data());
  platform::SetExitSteps({UtilityExitProcedure});
  UtilityStartUp();
  DoorReadCommandLine();
  platform::SetExitSteps({DoorExitProcedure});
  DoorStartUp();
  DoorWrite("[started]");
  for (const std::string& step : steps) RunStep(step);
  platform::Halt(0);
}

int main(int argc, char** argv) {
  platform::InstallSignalHandlers();
  if (argc > 1 && std::string(argv[1]) == "--door") return RunAsDoor(argc, argv);
  bool stdio = false, utility = false;
  std::vector<std::string> steps;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i], v;
    if (a == "--stdio") stdio = true;
    else if (a == "--utility") utility = true;
    else if (a == "--noansi") CallerInfo.AnsiEnabled = false;
    else if (StartsWith(a, "--remote=", v)) CallerInfo.BaudRate = std::atoi(v.c_str());
    else if (StartsWith(a, "--time=", v)) CallerInfo.TimeLeft = static_cast<int16_t>(std::atoi(v.c_str()));
    else if (StartsWith(a, "--name=", v)) CallerInfo.UserName = v;
    else if (StartsWith(a, "--security=", v)) CallerInfo.SecurityLevel = static_cast<int16_t>(std::atoi(v.c_str()));
    else if (StartsWith(a, "--program=", v)) DoorState.ProgramName = v;
    else steps.push_back(a);
  }
  if (!stdio) platform::TerminalAttach(0, 1);
  platform::SetExitSteps({UtilityExitProcedure});
  UtilityStartUp();
  TakeStartTime();
  if (utility) {
    platform::ConsoleSetCheckBreak(true);
  } else {
    platform::SetExitSteps({DoorExitProcedure});
    if (stdio) {
      ComUseStdio();
      ComOpen(1);
    }
    platform::ConsoleSetTextAttr(0x07);
    platform::ConsoleClrScr();
    platform::ConsoleWindow(1, 1, 80, 23);
    DrawStatusLine(true);
  }
  for (const std::string& step : steps) RunStep(step);
  platform::Halt(0);
}
