// Runs a program built on the door kit as a real process and watches both of
// its ends: the local console, a pseudo-terminal of 80 x 25 whose output is
// shown by a terminal emulator (libvterm), and the caller's line, on pipes or
// on a pseudo-terminal of its own.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace harness {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// Long enough for a loaded machine; a wait that runs out means a fault.
constexpr std::chrono::milliseconds kTimeout{20000};

// Where the program's standard input and output go. Standard error is always
// a pipe that the harness collects.
enum class Stdio {
  // A pseudo-terminal of 80 x 25, the program's controlling terminal: the
  // sysop's local console.
  kConsole,
  // Pipes: the caller's line as a BBS hands it over with --stdio. There is
  // no terminal at all.
  kLinePipes,
  // A pseudo-terminal in its default (cooked, echo on) mode that is the
  // caller's line, as some BBS packages hand it over with --stdio.
  kLinePty,
};

// A faked clock for the program (libfaketime): it starts at the given local
// date and time ("2026-12-21 23:59:30", TZ is UTC) and runs rate times as
// fast as the real one. Waits and timeouts of the program shrink alike.
// start may also be an offset in seconds from the real clock ("-86400"),
// for a moment a local date and time cannot name (the hour a change of
// summer time repeats).
struct FakeClock {
  std::string start;
  double rate = 1;
  // The time of day stands still at start (the monotonic clock and the
  // waits stay real, so the program still runs).
  bool frozen = false;
};

struct Options {
  std::string program;
  std::vector<std::string> args;
  // Added to (or replacing in) the environment of the test process. TZ=UTC
  // and, on the console, TERM=xterm are set unless given here.
  std::vector<std::pair<std::string, std::string>> env;
  std::string workdir;  // empty: the test's own
  Stdio stdio = Stdio::kConsole;
  std::optional<FakeClock> clock;
  // Or a faked wall clock that the test steps while the program runs by
  // writing this file, in FAKETIME's own words ("@2026-12-21 09:00:00": that
  // time plus the time the program has run). The monotonic clock is then the
  // real one.
  std::string clockFile;
  // The caller's input is closed before the program starts (kLinePipes).
  bool lineInputClosed = false;
  // The program obeys the permission bits of files even when the tests run
  // as root (test_support::DropFilePrivilegesForExec).
  bool withoutFilePrivileges = false;
};

// One cell as the terminal emulator shows it.
//
// Colours are PC colour numbers, as the door kit names them: 0 black,
// 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, 8..15
// their bright forms (14 yellow, 15 white). They are converted from the
// terminal's ANSI palette index (ANSI 1 red is PC 4, ANSI 4 blue is PC 1, and
// so on); palette entries 8..15 (SGR 90..97 and 100..107) are the bright PC
// colours. The terminal's default colours read as 7 and 0; a colour outside
// the 16 (256-colour or RGB) reads as -1. Bold is not folded into the
// foreground colour: it is reported on its own, as is blink.
struct Cell {
  char32_t code = U' ';  // the glyph's code point (an empty cell is a space)
  uint8_t ch = ' ';      // its code page 437 byte; '?' when it has none
  int fg = 7;
  int bg = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// A snapshot of the terminal. Columns and rows count from 1.
struct Screen {
  std::array<Cell, kRows * kColumns> cells{};
  int cursorX = 1;
  int cursorY = 1;
  bool cursorVisible = true;

  const Cell& At(int x, int y) const;
  // The 80 code page 437 bytes of a row.
  std::string Row(int y) const;
  // length bytes from column x of row y (cut at the row's end).
  std::string Text(int x, int y, size_t length) const;
  bool HasText(int x, int y, std::string_view text) const;
  bool RowContains(int y, std::string_view text) const;
  // Whether any row holds the text.
  bool Contains(std::string_view text) const;
  // Every row as UTF-8 with its number, for failure messages.
  std::string Dump() const;
};

// Code page 437 text as UTF-8, for messages.
std::string Cp437ToUtf8Text(std::string_view text);
// Bytes with the control codes shown as <1B> and so on, for messages.
std::string Printable(std::string_view bytes);

// True when libfaketime is on this machine (tests of waiting skip without).
bool FakeTimeAvailable();

// A program running under the harness. Everything the program writes is
// collected by a reader thread from the moment it starts.
class Process {
 public:
  explicit Process(Options options);
  ~Process();  // a program still running is killed
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Pid() const { return pid_; }

  // Keys typed at the local console (kConsole).
  void TypeKeys(std::string_view bytes);
  // Bytes the caller sends (kLinePipes, kLinePty).
  void SendLine(std::string_view bytes);
  // The caller hangs up: the line's input is closed (the pipe's end, or
  // the pseudo-terminal's master side).
  void CloseLineInput();
  // The local console's terminal goes away (kConsole): its master side is
  // closed, as when the sysop's terminal window is closed.
  void CloseConsole();
  void Signal(int signo);

  // Waits for the program to end and returns its exit code (128 + the
  // signal's number when a signal ended it). When it has not ended in time
  // it is killed and the result is empty.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout = kTimeout);
  bool Running();

  // The local console (kConsole).
  Screen GetScreen();
  // Waits until the terminal shows a screen for which the predicate holds.
  // The predicate is tried after every piece of output the terminal takes
  // in, so that a screen that lasts only until the next write is not
  // missed. Returns false when the time runs out.
  bool WaitForScreen(const std::function<bool(const Screen&)>& predicate,
                     std::chrono::milliseconds timeout = kTimeout);
  bool WaitForText(int x, int y, std::string_view text,
                   std::chrono::milliseconds timeout = kTimeout);
  bool WaitForRowContains(int y, std::string_view text,
                          std::chrono::milliseconds timeout = kTimeout);
  // Every byte the program wrote to the console's terminal.
  std::string TerminalOutput();
  // Times the terminal rang its bell.
  int BellCount();
  // The console terminal's mode before the program started, and now (the
  // master side reports the slave's settings).
  termios TerminalModeBefore() const { return modeBefore_; }
  termios TerminalMode();

  // Everything the program has sent to the caller's line so far.
  std::string LineOutput();
  bool WaitForLineOutput(std::string_view text,
                         std::chrono::milliseconds timeout = kTimeout);
  // The line pseudo-terminal's mode before the program started, and now
  // (kLinePty).
  termios LineModeBefore() const { return modeBefore_; }
  termios LineMode() { return TerminalMode(); }

  // Everything the program wrote to standard error.
  std::string ErrorOutput();
  bool WaitForErrorOutput(std::string_view text,
                          std::chrono::milliseconds timeout = kTimeout);

  // Faked seconds since the program started, from the real time that has
  // passed and the clock's rate. The program's own clock starts a moment
  // later than this count, so it never runs ahead of this value.
  double FakeSecondsElapsed() const;
  // Sleeps for the real time in which the faked clock advances s seconds.
  void SleepFakeSeconds(double s) const;

 private:
  struct Emulator;
  struct Watcher {
    const std::function<bool(const Screen&)>* predicate;
    bool matched;
  };

  void Start();
  void ReaderLoop();
  // Reads what is waiting on the descriptors; with wait, polls up to waitMs.
  bool ReadAvailable(int waitMs);
  void Feed(int fd, const char* bytes, size_t count);
  void StopReader();
  Screen SnapshotLocked();
  void WriteMaster(std::string_view bytes);
  // Closes the pseudo-terminal's master side; what came before is kept.
  void ClosePseudoTerminal();
  bool WaitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout);

  Options options_;
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  std::chrono::steady_clock::time_point started_;

  int master_ = -1;      // pty master (kConsole, kLinePty)
  int slave_ = -1;       // kept open so that the master's data outlives the program
  int lineIn_ = -1;      // write end of the program's stdin (kLinePipes)
  int lineOut_ = -1;     // read end of the program's stdout (kLinePipes)
  int errorOut_ = -1;    // read end of the program's stderr
  termios modeBefore_{};

  std::mutex mutex_;
  std::condition_variable changed_;
  std::mutex writeMutex_;
  std::unique_ptr<Emulator> emulator_;
  std::string terminalBytes_;
  std::string lineBytes_;
  std::string errorBytes_;
  std::vector<Watcher*> watchers_;
  bool stopReader_ = false;
  std::thread reader_;
};

// A directory of its own for one test, removed with everything in it
// afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // Path of a file in the directory.
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file in the directory.
  void Write(const std::string& name, std::string_view contents) const;

 private:
  std::string path_;
};

}  // namespace harness
