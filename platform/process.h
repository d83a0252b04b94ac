// The program's one way out, its exit steps, signals, and the running
// program's own facts.
#pragma once

#include <initializer_list>
#include <string>

namespace platform {

// The program's end. Halt and RunError run the exit steps main() set, in
// their order, once, each given the exit code; then the process ends: what
// the program wrote last is shown, the terminals are given back and a
// run-time error is said on standard error. A step that ends the program
// again skips the steps after it. A break and a hang-up end through Halt
// too; a fatal signal (SIGSEGV, SIGABRT ...) runs no step: it only gives
// the terminals back.
using ExitStep = void (*)(int exitCode);
// The steps every end from now on runs, replacing those set before (at
// most kMaxExitSteps; more ends the program with SIGABRT).
constexpr int kMaxExitSteps = 8;
void SetExitSteps(std::initializer_list<ExitStep> steps);

[[noreturn]] void Halt(int code);
// Ends the program with a run-time error's code. No code location exists on
// this platform, so there is no error address to keep. The error is said
// on standard error when the program ends, with the file that failed and
// why when a file operation gave the code: "pokerdoor: run-time error 101
// (write error): write TopTen.dat: No space left on device".
[[noreturn]] void RunError(int code);
// The first run-time error's text as said there, without the program's
// name; "" when none came.
std::string RunErrorText();

// SIGHUP, SIGTERM, SIGINT (and SIGQUIT) are noted and wake the waits;
// SIGPIPE and SIGXFSZ are ignored; fatal signals restore the terminal and end the
// program. Called once at start-up.
void InstallSignalHandlers();
// With break checking on, SIGINT is a break (the program ends with 255 at
// its next console read); with it off, SIGINT counts as a hang-up.
void SetCheckBreak(bool on);
bool CheckBreak();
// A hang-up (SIGHUP or SIGTERM, or SIGINT without break checking) came.
bool HangupSignalled();
// A break (SIGINT, or Ctrl-C typed at the console) came.
bool BreakSignalled();
void ClearBreak();
void SignalBreak();
// Descriptor that becomes readable when a signal arrives.
int SignalWakeFd();
// What a wait that cannot go on does when a hang-up has come; by default
// the program ends with code 255, as when the operator breaks it off.
using HangupAction = void (*)();
void SetHangupAction(HangupAction action);
[[noreturn]] void ActOnHangup();

// The command line, kept at program start.
void SetCommandLine(int argc, char** argv);
int ArgumentCount();
// Argument i, from 1; "" beyond the last.
std::string Argument(int i);

// Full path of the running program file.
std::string ProgramPath();
// The running program's process id.
long ProcessId();

// Writes text to standard output as it is (the program's --help and
// --version).
void WriteStandardOutput(const std::string& text);

// The value of an environment variable, or "" when it is not set.
std::string GetEnvironment(const std::string& name);

// Runs a command interpreter on the local terminal and waits for it; the
// terminal is in its normal mode meanwhile. Returns false when it could not
// be started.
bool RunInterpreter(const std::string& path);

}  // namespace platform
