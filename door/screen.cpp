#include "door/screen.h"

#include <array>

#include "door/ansi.h"
#include "door/caller_info.h"
#include "door/screen_size.h"
#include "door/serial.h"
#include "door/status.h"

using platform::Cell;

namespace {

struct LocalOutputRecord {
  // The local interpreter's state, kept from one write to the next: a
  // sequence left unfinished by one write is continued by the next.
  AnsiInterpreter ansi;
  // Every write to either screen counts here.
  unsigned long count = 0;
};

LocalOutputRecord LocalOutput;

// The ANSI colour digit of PC colours 0..7.
constexpr char kAnsiDigitOfPc[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// Sounds the BELs the interpreter met on the local speaker.
void SoundBells() {
  for (; LocalOutput.ansi.bells > 0; --LocalOutput.ansi.bells) platform::ConsoleBeep();
}

// The SGR sequence of an attribute, made anew.
std::string MakeColorSequence(uint8_t attribute) {
  std::string s = "\x1b[0";
  if (attribute & 0x80) s += ";5";
  if (attribute & 0x08) s += ";1";
  s += ";3";
  s += kAnsiDigitOfPc[attribute & 7];
  s += ";4";
  s += kAnsiDigitOfPc[(attribute >> 4) & 7];
  s += 'm';
  return s;
}

}  // namespace

const std::string& AnsiColorSequence(uint8_t attribute) {
  // Made once for every attribute: a colour change costs no text of its own.
  static const std::array<std::string, 256> kSequences = [] {
    std::array<std::string, 256> sequences;
    for (int a = 0; a < 256; ++a)
      sequences[static_cast<size_t>(a)] = MakeColorSequence(static_cast<uint8_t>(a));
    return sequences;
  }();
  return kSequences[attribute];
}

unsigned long DoorOutputCount() { return LocalOutput.count; }

void LocalAnsiReset() { LocalOutput = LocalOutputRecord{}; }

void LocalWrite(const std::string& text) {
  ++LocalOutput.count;
  AnsiWrite(LocalOutput.ansi, platform::ConsoleScreen(), text.data(), text.size());
  SoundBells();
}

void LocalSetColor(int fg, int bg) {
  LocalWrite(AnsiColorSequence(static_cast<uint8_t>(fg | bg << 4)));
}

// A baud rate of 0 marks a local session.
bool DoorRemote() { return CallerInfo.BaudRate != 0; }

namespace {

// Bytes for both screens. For a UTF-8 caller whose translation stands
// where the local screen's interpreter does (in the same sequence, or in
// none), the interpreter writes the translation in its own pass.
void WriteToBoth(const char* text, size_t length) {
  ++LocalOutput.count;
  Utf8OutputState* const utf8 = DoorRemote() ? ComUtf8State() : nullptr;
  if (utf8 != nullptr && utf8->ansi == LocalOutput.ansi.state) {
    {
      Utf8Writer caller(ComUtf8Batch());
      AnsiWrite(LocalOutput.ansi, platform::ConsoleScreen(), text, length, caller);
    }
    utf8->ansi = LocalOutput.ansi.state;
    SoundBells();
    ComBatchGrown();
    return;
  }
  AnsiWrite(LocalOutput.ansi, platform::ConsoleScreen(), text, length);
  SoundBells();
  if (DoorRemote()) ComSendString(std::string_view(text, length));
}

}  // namespace

void DoorWrite(const std::string& text) { WriteToBoth(text.data(), text.size()); }

void DoorWriteLn(const std::string& text) {
  DoorWrite(text);
  // The line ends in grey on black, and the colour comes back after it:
  // the three go to each screen as one piece.
  const uint8_t attr = platform::ConsoleTextAttr();
  char end[32];
  size_t length = 0;
  auto add = [&end, &length](const std::string& piece) {
    piece.copy(end + length, piece.size());
    length += piece.size();
  };
  if (CallerInfo.AnsiEnabled) add(AnsiColorSequence(0x07));
  add("\r\n");
  if (CallerInfo.AnsiEnabled) add(AnsiColorSequence(attr));
  WriteToBoth(end, length);
}

void DoorWriteInt(int16_t n) { DoorWrite(std::to_string(n)); }

void DoorBeep() {
  ++LocalOutput.count;
  if (DoorRemote())
    ComSendChar(0x07);
  else
    LocalWrite("\x07");
}

void DoorSetColor(int fg, int bg) {
  if (!CallerInfo.AnsiEnabled) return;
  const std::string& sequence = AnsiColorSequence(static_cast<uint8_t>(fg | bg << 4));
  WriteToBoth(sequence.data(), sequence.size());
}

int DoorGetForeground() { return platform::ConsoleTextAttr() & 0x0F; }
// Includes the blink bit, so 8..15 can come back; DoorSetColor accepts that value unchanged.
int DoorGetBackground() { return platform::ConsoleTextAttr() >> 4; }

void DoorClearScreen() {
  DoorWrite(CallerInfo.AnsiEnabled ? "\x1b[2J" : "\x0c");
  DrawStatusLine(false);
  DoorTellScreenSize();
}

void DoorGotoXY(int x, int y) {
  if (!CallerInfo.AnsiEnabled) return;
  DoorWrite("\x1b[" + std::to_string(static_cast<int16_t>(y)) + ";" +
            std::to_string(static_cast<int16_t>(x)) + "H");
}

void SaveScreenRect(int x1, int y1, int x2, int y2, Cell* buffer) {
  for (int row = y1; row <= y2; ++row)
    for (int x = x1; x <= x2; ++x) {
      if (x >= 1 && x <= platform::kScreenColumns && row >= 1 &&
          row <= platform::kScreenRows)
        *buffer = platform::ScreenCell(x, row);
      // Steps past off-screen cells too, keeping the buffer layout the same for a restore with the
      // same corners.
      ++buffer;
    }
}

void RestoreScreenRect(int x1, int y1, int x2, int y2, const Cell* buffer) {
  ++LocalOutput.count;
  for (int row = y1; row <= y2; ++row)
    for (int x = x1; x <= x2; ++x) {
      if (x >= 1 && x <= platform::kScreenColumns && row >= 1 &&
          row <= platform::kScreenRows)
        platform::ScreenCell(x, row) = *buffer;
      ++buffer;
    }
}

void RepaintScreen(const ScreenBuffer& buffer) {
  uint8_t last = 0;
  for (int row = 1; row <= kOutputWindowRows; ++row) {
    // Stops short of the last row's end, where a wrapping terminal could scroll the picture.
    int lastColumn = row == kOutputWindowRows ? 78 : platform::kScreenColumns;
    for (int x = 1; x <= lastColumn; ++x) {
      const Cell& cell =
          buffer[static_cast<size_t>((row - 1) * platform::kScreenColumns + x - 1)];
      if (CallerInfo.AnsiEnabled && cell.attr != last) {
        last = cell.attr;
        DoorWrite(AnsiColorSequence(cell.attr));
      }
      DoorWrite(std::string(1, static_cast<char>(cell.ch)));
    }
  }
}

void RebuildScreen(const ScreenBuffer& buffer, int fg, int bg, int x, int y) {
  DoorSetColor(fg, bg);
  DoorClearScreen();
  RepaintScreen(buffer);
  // Repainting leaves the colour of the last changed cell in force.
  DoorSetColor(fg, bg);
  DoorWrite(" \b");
  DoorGotoXY(x, y);
}
