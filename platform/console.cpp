#include "platform/console.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "platform/diagnostics.h"

#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/wait.h"

namespace platform {

namespace {

struct ConsoleState {
  Screen screen;
  uint16_t cursorShape = 0x0607;
  bool blink = true;
  // Keys from a stream when there is no terminal.
  int streamFd = -1;
  bool streamEnded = false;
  std::string streamKeys;
  size_t streamNext = 0;
  // A script's lines may end in LF or CR LF: the LF of a CR LF belongs to
  // the line before.
  bool lastEndedWithCr = false;
};

ConsoleState console;


// Reads what the stream has without blocking; false at its end.
bool PumpStream() {
  if (console.streamEnded) return false;
  pollfd p{console.streamFd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return true;
  char buffer[4096];
  ssize_t n = read(console.streamFd, buffer, sizeof buffer);
  if (n > 0) {
    if (console.streamNext == console.streamKeys.size()) {
      console.streamKeys.clear();
      console.streamNext = 0;
    }
    console.streamKeys.append(buffer, static_cast<size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  console.streamEnded = true;
  return false;
}

bool StreamKeyWaiting() { return console.streamNext < console.streamKeys.size(); }


}  // namespace

Screen& ConsoleScreen() { return console.screen; }

ScreenCells& ScreenMemory() { return console.screen.Cells(); }

Cell& ScreenCell(int x, int y) { return console.screen.At(x, y); }

void ConsoleWindow(int x1, int y1, int x2, int y2) {
  console.screen.SetWindow(x1, y1, x2, y2);
}

int ConsoleWindowTop() { return console.screen.window.top; }
int ConsoleWindowBottom() { return console.screen.window.bottom; }

void ConsoleGotoXY(int x, int y) { console.screen.GotoXY(x, y); }

int ConsoleWhereX() { return console.screen.x; }
int ConsoleWhereY() { return console.screen.y; }

uint8_t ConsoleTextAttr() { return console.screen.attr; }
void ConsoleSetTextAttr(uint8_t attr) { console.screen.attr = attr; }

void ConsoleClrScr() { console.screen.ClearWindow(); }

void ConsoleClrEol() { console.screen.ClearToEndOfLine(); }

void ConsoleScrollUp() { console.screen.ScrollUp(); }

void ConsoleWriteChar(uint8_t c) {
  if (c == 0x07)
    ConsoleBeep();
  else
    console.screen.WriteChar(c);
}

void ConsoleWriteGlyphs(const char* glyphs, size_t count) {
  console.screen.WriteGlyphs(glyphs, count);
}

void ConsoleWrite(const std::string& text) {
  for (char c : text) ConsoleWriteChar(static_cast<uint8_t>(c));
}

void ConsoleWriteLn(const std::string& text) {
  ConsoleWrite(text);
  ConsoleWriteChar('\r');
  ConsoleWriteChar('\n');
}

void ConsoleBeep() { TerminalBeep(); }

void ConsoleSetCursorShape(uint8_t firstLine, uint8_t lastLine) {
  console.cursorShape = static_cast<uint16_t>(firstLine << 8 | lastLine);
}

uint16_t ConsoleCursorShape() { return console.cursorShape; }

void ConsoleSetBlink(bool on) { console.blink = on; }
bool ConsoleBlink() { return console.blink; }

bool ConsoleKeyPressed() {
  if (console.streamFd >= 0) {
    if (StreamKeyWaiting()) return true;
    if (!PumpStream() && !StreamKeyWaiting()) ActOnHangup();
    return StreamKeyWaiting();
  }
  if (!TerminalAttached()) return false;
  if (TerminalKeyWaiting()) return true;
  // A terminal that has gone is a hang-up: nobody is left to type.
  if (!TerminalPumpInput() && !TerminalKeyWaiting()) ActOnHangup();
  return TerminalKeyWaiting();
}

uint8_t ConsoleReadKey() {
  for (;;) {
    if (ConsoleKeyPressed()) {
      uint8_t key = console.streamFd >= 0 ? static_cast<uint8_t>(console.streamKeys[console.streamNext++])
                                  : TerminalTakeKey();
      if (key == 0x03 && CheckBreak()) Halt(255);
      return key;
    }
    if (BreakSignalled()) Halt(255);
    if (HangupSignalled()) ActOnHangup();
    unsigned events = WaitForEvents(TerminalPendingTimeoutMs(), false);
    if (events == kWaitTimeout && TerminalPendingTimeoutMs() >= 0)
      TerminalInputTimeout();
  }
}

int ConsoleKeyWaitMs() { return TerminalPendingTimeoutMs(); }
void ConsoleKeyTimeout() { TerminalInputTimeout(); }

std::string ConsoleReadLine(int maxLength) {
  std::string line;
  for (;;) {
    uint8_t key = ConsoleReadKey();
    if (key == 0x00) {
      ConsoleReadKey();  // the scan code of an extended key: no text
      continue;
    }
    if (key == 0x0A && console.lastEndedWithCr && line.empty()) {
      console.lastEndedWithCr = false;
      continue;
    }
    console.lastEndedWithCr = false;
    if (key == 0x0D || key == 0x0A) {
      console.lastEndedWithCr = key == 0x0D;
      break;
    }
    if (key == 0x08) {
      if (!line.empty()) {
        line.pop_back();
        ConsoleWrite("\b \b");
      }
      continue;
    }
    if (key < 0x20 || static_cast<int>(line.size()) >= maxLength) continue;
    line.push_back(static_cast<char>(key));
    ConsoleWriteChar(key);
  }
  ConsoleWriteChar('\r');
  ConsoleWriteChar('\n');
  return line;
}

void ConsoleSetCheckBreak(bool on) { SetCheckBreak(on); }

bool ConsoleHasTerminal() { return TerminalAttached(); }

void ConsoleUseInputStream(int fd) {
  if (!TerminalAttached()) console.streamFd = fd;
}

void ConsoleSkipLineEnd() {
  if (console.streamFd < 0) return;
  for (;;) {
    uint8_t key = ConsoleReadKey();
    if (key == '\r' || key == '\n') {
      console.lastEndedWithCr = key == '\r';
      return;
    }
  }
}

int ConsoleInputFd() {
  if (console.streamFd >= 0) return console.streamEnded ? -1 : console.streamFd;
  return TerminalInputFd();
}

void ConsoleLogLine(const std::string& text) {
  if (TerminalAttached()) return;
  StandardErrorLine(text);
}

}  // namespace platform
