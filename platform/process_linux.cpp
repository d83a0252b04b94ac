#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "platform/line.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/wait.h"

namespace platform {

void LineRestoreMode();  // line_linux.cpp: puts a raw-mode stdin back

ExitProcedure ExitProc = nullptr;
int ExitCode = 0;
bool ErrorAddressSet = false;

namespace {

volatile sig_atomic_t hangupSignalled = 0;
volatile sig_atomic_t breakSignalled = 0;
volatile sig_atomic_t checkBreak = 0;
int wakePipe[2] = {-1, -1};
bool halting = false;
HangupAction hangupAction = nullptr;

// Puts every terminal the program changed back as it was.
void RestoreTerminals() {
  TerminalRestore();
  LineRestoreMode();
}

[[noreturn]] void EndProcess() {
  // What the program wrote last is shown before the terminal is given back.
  TerminalPresent();
  RestoreTerminals();
  fflush(nullptr);
  _exit(ExitCode & 0xFF);
}

void OnSignal(int signo) {
  int saved = errno;
  if (signo == SIGINT && checkBreak)
    breakSignalled = 1;
  else
    hangupSignalled = 1;
  if (wakePipe[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(wakePipe[1], &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

void OnFatalSignal(int signo) {
  RestoreTerminals();
  signal(signo, SIG_DFL);
  raise(signo);
}

}  // namespace

[[noreturn]] void Halt(int code) {
  ExitCode = code;
  if (halting) EndProcess();
  halting = true;
  while (ExitProc != nullptr) {
    ExitProcedure procedure = ExitProc;
    ExitProc = nullptr;
    procedure();
  }
  EndProcess();
}

[[noreturn]] void RunError(int code) {
  ErrorAddressSet = true;
  Halt(code);
}

void InstallSignalHandlers() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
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
}

bool HangupSignalled() { return hangupSignalled != 0; }
bool BreakSignalled() { return breakSignalled != 0; }

void ClearBreak() {
  breakSignalled = 0;
  char drain[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], drain, sizeof drain) > 0) {
  }
  if (hangupSignalled && wakePipe[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(wakePipe[1], &byte, 1);
    (void)ignored;
  }
}

void SignalBreak() { OnSignal(SIGINT); }

void SetCheckBreak(bool on) { checkBreak = on ? 1 : 0; }
bool CheckBreak() { return checkBreak != 0; }

int SignalWakeFd() { return wakePipe[0]; }

void SetHangupAction(HangupAction action) { hangupAction = action; }

[[noreturn]] void ActOnHangup() {
  if (hangupAction != nullptr) hangupAction();
  Halt(255);
}

namespace {
int argumentCount = 0;
char** arguments = nullptr;
}  // namespace

void SetCommandLine(int argc, char** argv) {
  argumentCount = argc > 0 ? argc - 1 : 0;
  arguments = argv;
}

int ArgumentCount() { return argumentCount; }

std::string Argument(int i) {
  if (i < 1 || i > argumentCount || arguments == nullptr) return "";
  return arguments[i];
}

std::string ProgramPath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  return std::string(path, static_cast<size_t>(length));
}

void WriteStandardOutput(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string GetEnvironment(const std::string& name) {
  const char* value = getenv(name.c_str());
  return value ? value : "";
}

bool RunInterpreter(const std::string& path) {
  if (path.empty()) return false;
  TerminalSuspend();
  // Like system(): the interpreter gets the keyboard's signals, the door
  // ignores them meanwhile.
  struct sigaction ignore{}, oldInt{}, oldQuit{};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  bool started = false;
  pid_t child = fork();
  if (child == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    started = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  TerminalResume();
  return started;
}

}  // namespace platform
