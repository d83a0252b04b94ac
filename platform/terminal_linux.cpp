#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include "platform/keydecode.h"
#include "platform/raw_mode_linux.h"
#include "platform/render.h"
#include "platform/terminal.h"
#include "platform/write_all.h"

namespace platform {

namespace {

// How long the rest of a key sequence may take after its ESC.
constexpr int kEscapeWaitMs = 40;
// Beeps kept for one present; more in a row sound as one anyway.
constexpr int kMaxBeeps = 8;
// Bytes read from the terminal per read call, and read calls per pump.
constexpr size_t kReadChunk = 256;
constexpr int kMaxReadsPerPump = 16;

// The bytes that put the terminal back, made ready at every present.
struct RestoreBuffer {
  char bytes[64];
  size_t length;
};

struct TerminalState {
  // What TerminalRestore uses, which may run in a signal handler: plain
  // flags, descriptors, the saved mode and bytes made ready beforehand, so
  // that nothing on that path allocates or runs a destructor.
  volatile sig_atomic_t attached = 0;
  volatile sig_atomic_t rawActive = 0;      // our termios is in force
  volatile sig_atomic_t frameOnScreen = 0;  // our frame is drawn: put it back
  int inFd = -1;
  int outFd = -1;
  termios saved{};
  // Two buffers, so that a signal never reads the one being filled.
  RestoreBuffer restoreBuffers[2]{};
  volatile sig_atomic_t restoreIndex = 0;

  termios raw{};
  bool inputGone = false;
  bool cursorShapes = true;
  int rows = kScreenRows;
  int columns = kScreenColumns;
  int beeps = 0;
  ShownFrame shown;
  std::string frame;
  std::string restore;
  KeyDecoder decoder;
};

TerminalState terminal;

// How long a full terminal may keep the program waiting for room, each time.
constexpr int kTerminalWaitMs = 1000;


void QuerySize() {
  winsize size{};
  if (ioctl(terminal.outFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    terminal.rows = size.ws_row;
    terminal.columns = size.ws_col;
  } else {
    terminal.rows = kScreenRows;
    terminal.columns = kScreenColumns;
  }
}

// The console's cursor, in whole-screen coordinates.
void ConsoleCursor(int& x, int& y) {
  x = ConsoleWhereX();
  y = ConsoleWindowTop() + ConsoleWhereY() - 1;
}

void PrepareRestore(int x, int y) {
  terminal.restore.clear();
  AppendRestoreSequence(std::clamp(x, 1, std::min(terminal.columns, kScreenColumns)),
                        std::clamp(y, 1, std::min(terminal.rows, kScreenRows)),
                        terminal.cursorShapes, terminal.restore);
  const int next = 1 - terminal.restoreIndex;
  RestoreBuffer& buffer = terminal.restoreBuffers[next];
  buffer.length = std::min(terminal.restore.size(), sizeof buffer.bytes);
  memcpy(buffer.bytes, terminal.restore.data(), buffer.length);
  terminal.restoreIndex = next;
}

bool IsLinuxConsole() {
  const char* term = getenv("TERM");
  return term != nullptr && strncmp(term, "linux", 5) == 0;
}

}  // namespace

bool TerminalAttach(int inFd, int outFd) {
  if (terminal.attached) return true;
  if (!isatty(inFd) || !isatty(outFd)) return false;
  termios saved{};
  if (tcgetattr(inFd, &saved) != 0) return false;
  const termios raw = RawMode(saved);
  if (tcsetattr(inFd, TCSANOW, &raw) != 0) return false;

  terminal.inFd = inFd;
  terminal.outFd = outFd;
  terminal.saved = saved;
  terminal.raw = raw;
  terminal.inputGone = false;
  terminal.cursorShapes = !IsLinuxConsole();
  terminal.beeps = 0;
  terminal.shown = ShownFrame{};
  terminal.frame.reserve(64 * 1024);
  terminal.restore.reserve(sizeof terminal.restoreBuffers[0].bytes);
  int x = 1, y = 1;
  ConsoleCursor(x, y);
  QuerySize();
  PrepareRestore(x, y);
  terminal.rawActive = 1;
  terminal.attached = 1;
  TerminalPresent();
  return true;
}

bool TerminalAttached() { return terminal.attached != 0; }

void TerminalRestore() {
  if (!terminal.attached) return;
  terminal.attached = 0;
  if (terminal.frameOnScreen) {
    terminal.frameOnScreen = 0;
    const RestoreBuffer& buffer = terminal.restoreBuffers[terminal.restoreIndex];
    WriteAll(terminal.outFd, buffer.bytes, buffer.length, kTerminalWaitMs);
  }
  if (terminal.rawActive) {
    terminal.rawActive = 0;
    tcsetattr(terminal.inFd, TCSANOW, &terminal.saved);
  }
}

void TerminalSuspend() {
  if (!terminal.attached || !terminal.rawActive) return;
  // The screen stays as the program left it, and the other program starts
  // at the console's cursor, as a DOS shell started below the door's text.
  TerminalPresent();
  int x = 1, y = 1;
  ConsoleCursor(x, y);
  terminal.frame.clear();
  AppendRestoreSequence(x, y, terminal.cursorShapes, terminal.frame);
  WriteAll(terminal.outFd, terminal.frame.data(), terminal.frame.size(), kTerminalWaitMs);
  terminal.frameOnScreen = 0;
  tcsetattr(terminal.inFd, TCSANOW, &terminal.saved);
  terminal.rawActive = 0;
}

void TerminalResume() {
  if (!terminal.attached || terminal.rawActive) return;
  tcsetattr(terminal.inFd, TCSANOW, &terminal.raw);
  terminal.rawActive = 1;
  terminal.shown.valid = false;
  TerminalPresent();
}

void TerminalPresent() {
  if (!terminal.attached || !terminal.rawActive) return;
  const int rows = terminal.rows, columns = terminal.columns;
  QuerySize();
  if (terminal.rows != rows || terminal.columns != columns) terminal.shown.valid = false;

  FrameSource source;
  source.cells = &ScreenMemory();
  ConsoleCursor(source.cursorX, source.cursorY);
  source.cursorShape = ConsoleCursorShape();
  source.blink = ConsoleBlink();
  source.rows = terminal.rows;
  source.columns = terminal.columns;
  source.cursorShapes = terminal.cursorShapes;

  terminal.frame.clear();
  BuildFrame(source, terminal.shown, terminal.frame);
  terminal.frame.append(static_cast<size_t>(terminal.beeps), '\a');
  terminal.beeps = 0;
  if (terminal.frame.empty()) return;
  PrepareRestore(source.cursorX, source.cursorY);
  terminal.frameOnScreen = 1;
  WriteAll(terminal.outFd, terminal.frame.data(), terminal.frame.size(), kTerminalWaitMs);
}

int TerminalInputFd() {
  return terminal.attached && terminal.rawActive && !terminal.inputGone ? terminal.inFd : -1;
}

bool TerminalPumpInput() {
  if (!terminal.attached || terminal.inputGone) return false;
  if (!terminal.rawActive) return true;
  uint8_t buffer[kReadChunk];
  for (int reads = 0; reads < kMaxReadsPerPump;) {
    pollfd p{terminal.inFd, POLLIN, 0};
    int ready = poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if (p.revents & POLLNVAL) {
      terminal.inputGone = true;
      break;
    }
    ssize_t n = read(terminal.inFd, buffer, sizeof buffer);
    ++reads;
    if (n > 0) {
      terminal.decoder.Feed(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // End of file or EIO: the terminal has hung up.
    terminal.inputGone = true;
    break;
  }
  return !terminal.inputGone;
}

bool TerminalKeyWaiting() { return !terminal.decoder.Keys().empty(); }

uint8_t TerminalTakeKey() {
  auto& keys = terminal.decoder.Keys();
  if (keys.empty()) return 0;
  uint8_t key = keys.front();
  keys.pop_front();
  return key;
}

int TerminalPendingTimeoutMs() {
  return terminal.attached && terminal.decoder.Pending() ? kEscapeWaitMs : -1;
}

void TerminalInputTimeout() { terminal.decoder.Timeout(); }

void TerminalBeep() {
  if (terminal.attached && terminal.beeps < kMaxBeeps) ++terminal.beeps;
}

}  // namespace platform
