#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <type_traits>

#include "platform/diagnostics.h"
#include "platform/file_error.h"
#include "platform/line.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/wait.h"
#include "platform/write_all.h"

namespace platform {

namespace {

// The signals' state, the exit path's and the command line's. The signal
// handlers use it, so it is plain data with no destructor. The wake pipe is
// never closed: a handler may write to it until the process ends.
struct ProcessState {
  volatile sig_atomic_t hangupSignalled = 0;
  volatile sig_atomic_t breakSignalled = 0;
  volatile sig_atomic_t checkBreak = 0;
  int wakePipe[2] = {-1, -1};
  bool halting = false;
  int exitCode = 0;
  ExitStep exitSteps[kMaxExitSteps] = {};
  int exitStepCount = 0;
  HangupAction hangupAction = nullptr;
  int argumentCount = 0;
  char** arguments = nullptr;
};
static_assert(std::is_trivially_destructible_v<ProcessState>);

ProcessState process;

// The first run-time error's text, said on standard error once the
// terminals are given back, so that it stays on the screen.
std::string& RunErrorNote() {
  static std::string text;
  return text;
}

// Ignores the keyboard's signals while it lives, as system() does while its
// command runs, and puts their handlers back when it goes.
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored() {
    struct sigaction ignore{};
    sigemptyset(&ignore.sa_mask);
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &oldInt_);
    sigaction(SIGQUIT, &ignore, &oldQuit_);
  }
  ~KeyboardSignalsIgnored() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGQUIT, &oldQuit_, nullptr);
  }
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

 private:
  struct sigaction oldInt_{};
  struct sigaction oldQuit_{};
};

// Puts every terminal the program changed back as it was.
void RestoreTerminals() {
  TerminalRestore();
  LineRestoreMode();
}

[[noreturn]] void EndProcess() {
  // What the program wrote last is shown before the terminal is given back.
  TerminalPresent();
  RestoreTerminals();
  if (!RunErrorNote().empty()) {
    const std::string program = ProgramPath();
    StandardErrorLine(program.substr(program.rfind('/') + 1) + ": " + RunErrorNote());
  }
  fflush(nullptr);
  _exit(process.exitCode & 0xFF);
}

void OnSignal(int signo) {
  int saved = errno;
  if (signo == SIGINT && process.checkBreak)
    process.breakSignalled = 1;
  else
    process.hangupSignalled = 1;
  if (process.wakePipe[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(process.wakePipe[1], &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

// A fatal signal runs no exit step (the program's state cannot be trusted):
// the terminals are given back and the signal ends the process.
void OnFatalSignal(int signo) {
  RestoreTerminals();
  signal(signo, SIG_DFL);
  raise(signo);
}

}  // namespace

void SetExitSteps(std::initializer_list<ExitStep> steps) {
  // More steps than there is room for is the program's own fault: none is
  // dropped quietly.
  if (steps.size() > static_cast<size_t>(kMaxExitSteps)) {
    StandardErrorLine("SetExitSteps: more than " + std::to_string(kMaxExitSteps) + " steps");
    abort();
  }
  process.exitStepCount = 0;
  for (ExitStep step : steps) process.exitSteps[process.exitStepCount++] = step;
}

[[noreturn]] void Halt(int code) {
  process.exitCode = code;
  if (process.halting) EndProcess();
  process.halting = true;
  for (int i = 0; i < process.exitStepCount; ++i) process.exitSteps[i](code);
  EndProcess();
}

[[noreturn]] void RunError(int code) {
  if (RunErrorNote().empty()) {
    const std::string name = DosErrorName(code);
    std::string text = "run-time error " + std::to_string(code);
    if (!name.empty()) text += " (" + name + ")";
    const std::string detail = FileErrorText(code);
    RunErrorNote() = detail.empty() ? text : text + ": " + detail;
  }
  Halt(code);
}

std::string RunErrorText() { return RunErrorNote(); }

void InstallSignalHandlers() {
  if (process.wakePipe[0] < 0 && pipe2(process.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    process.wakePipe[0] = process.wakePipe[1] = -1;
  }
  struct sigaction action{};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  for (int signo : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaction(signo, &action, nullptr);
  struct sigaction fatal{};
  sigemptyset(&fatal.sa_mask);
  fatal.sa_handler = OnFatalSignal;
  fatal.sa_flags = SA_RESETHAND;
  for (int signo : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signo, &fatal, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // A file grown past the size limit is a write error (EFBIG), which the
  // file layer reports and undoes, not a kill in the middle of a write.
  signal(SIGXFSZ, SIG_IGN);
}

bool HangupSignalled() { return process.hangupSignalled != 0; }
bool BreakSignalled() { return process.breakSignalled != 0; }

void ClearBreak() {
  process.breakSignalled = 0;
  char drain[64];
  while (process.wakePipe[0] >= 0 && read(process.wakePipe[0], drain, sizeof drain) > 0) {
  }
  if (process.hangupSignalled && process.wakePipe[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(process.wakePipe[1], &byte, 1);
    (void)ignored;
  }
}

void SignalBreak() { OnSignal(SIGINT); }

void SetCheckBreak(bool on) { process.checkBreak = on ? 1 : 0; }
bool CheckBreak() { return process.checkBreak != 0; }

int SignalWakeFd() { return process.wakePipe[0]; }

void SetHangupAction(HangupAction action) { process.hangupAction = action; }

[[noreturn]] void ActOnHangup() {
  if (process.hangupAction != nullptr) process.hangupAction();
  Halt(255);
}

void SetCommandLine(int argc, char** argv) {
  process.argumentCount = argc > 0 ? argc - 1 : 0;
  process.arguments = argv;
}

int ArgumentCount() { return process.argumentCount; }

std::string Argument(int i) {
  if (i < 1 || i > process.argumentCount || process.arguments == nullptr) return "";
  return process.arguments[i];
}

std::string ProgramPath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  return std::string(path, static_cast<size_t>(length));
}

long ProcessId() { return static_cast<long>(getpid()); }

void WriteStandardOutput(const std::string& text) {
  WriteAll(STDOUT_FILENO, text.data(), text.size());
}

std::string GetEnvironment(const std::string& name) {
  const char* value = getenv(name.c_str());
  return value ? value : "";
}

bool RunInterpreter(const std::string& path) {
  if (path.empty()) return false;
  TerminalSuspension suspended;
  // Like system(): the interpreter gets the keyboard's signals, the door
  // ignores them meanwhile.
  KeyboardSignalsIgnored ignored;
  pid_t child = fork();
  if (child == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child < 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

}  // namespace platform
