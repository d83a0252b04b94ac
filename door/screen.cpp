#include "door/screen.h"

#include "door/caller_info.h"
#include "door/com.h"
#include "door/status.h"

using platform::Cell;

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kEscapeBufferMax = 255;

// The escape sequence seen but not finished; when not empty it begins with
// ESC, then "[" and the parameter characters.
std::string EscapeBuffer;
int SavedRow = 1;
int SavedColumn = 1;

// The ANSI colour digit of PC colours 0..7.
constexpr char kAnsiDigitOfPc[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
// The PC colour of ANSI colours 0..7.
constexpr uint8_t kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kWindowRows = 23;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Writes a character to the local console at the cursor with the current
// attribute.
void PutGlyph(uint8_t c) { platform::ConsoleWriteChar(c); }

// Moves the local cursor; a position outside the output window leaves it
// where it is.
void MoveCursor(long column, long row) {
  if (column < 1 || column > platform::kScreenColumns || row < 1 ||
      row > kWindowRows)
    return;
  platform::ConsoleGotoXY(static_cast<int>(column), static_cast<int>(row));
}

void ClearWindow() { platform::ConsoleClrScr(); }

// Takes the run of digits at the front of the parameters as a 16-bit number
// (no digits = 0).
uint16_t TakeParameter(const std::string& params, size_t& pos) {
  uint16_t value = 0;
  while (pos < params.size() && IsDigit(static_cast<uint8_t>(params[pos]))) {
    value = static_cast<uint16_t>(value * 10u + (params[pos] - '0'));
    ++pos;
  }
  return value;
}

void ApplySgr(uint16_t p) {
  uint8_t attr = platform::ConsoleTextAttr();
  if (p == 0) {
    attr = 0x07;
  } else if (p == 1) {
    attr |= 0x08;
  } else if (p == 5) {
    attr |= 0x80;
  } else if (p == 30) {
    attr &= 0xF8;
  } else if (p >= 31 && p <= 37) {
    attr = static_cast<uint8_t>((attr & 0xF8) | kPcOfAnsi[p - 30]);
  } else if (p == 40) {
    attr &= 0x8F;
  } else if (p >= 41 && p <= 47) {
    attr = static_cast<uint8_t>((attr & 0x8F) | kPcOfAnsi[p - 40] << 4);
  } else {
    return;
  }
  platform::ConsoleSetTextAttr(attr);
}

// Acts on a finished sequence with parameters: params holds them and ends
// with the final byte.
void ActOnSequence(const std::string& params) {
  uint8_t final = static_cast<uint8_t>(params.back());
  size_t pos = 0;
  uint16_t first = TakeParameter(params, pos);
  int column = platform::ConsoleWhereX();
  int row = platform::ConsoleWhereY();
  switch (final) {
    case 'H':
    case 'F':
      if (params[pos] == ';') {
        ++pos;
        if (IsDigit(static_cast<uint8_t>(params[pos])))
          MoveCursor(TakeParameter(params, pos), first);
      } else {
        MoveCursor(1, first);
      }
      break;
    case 'A':
      MoveCursor(column, row - long{first});
      break;
    case 'B':
      MoveCursor(column, row + long{first});
      break;
    case 'C':
      MoveCursor(column + long{first}, row);
      break;
    case 'D':
      MoveCursor(column - long{first}, row);
      break;
    case 'J':
      if (first == 2) ClearWindow();
      break;
    case 'm':
      for (;;) {
        ApplySgr(first);
        if (params[pos] != ';') break;
        ++pos;
        first = TakeParameter(params, pos);
      }
      break;
    default:
      break;
  }
}

// A sequence of ESC "[" and one byte, no parameter.
void ActOnBareSequence(uint8_t c) {
  int column = platform::ConsoleWhereX();
  int row = platform::ConsoleWhereY();
  switch (c) {
    case 's':
      SavedRow = row;
      SavedColumn = column;
      break;
    case 'u':
      MoveCursor(SavedColumn, SavedRow);
      break;
    case 'K':
      platform::ConsoleClrEol();
      break;
    case 'H':
    case 'F':
      MoveCursor(1, 1);
      break;
    case 'A':
      MoveCursor(column, row - 1);
      break;
    case 'B':
      MoveCursor(column, row + 1);
      break;
    case 'C':
      MoveCursor(column + 1, row);
      break;
    case 'D':
      MoveCursor(column - 1, row);
      break;
    default:
      break;
  }
}

void PutPlain(uint8_t c) {
  switch (c) {
    case kEsc:
      EscapeBuffer.assign(1, static_cast<char>(kEsc));
      break;
    case 0x00:
      break;
    case 0x08:
    case 0x7F:
      if (platform::ConsoleWhereX() != 1) {
        PutGlyph(0x08);
        PutGlyph(' ');
        PutGlyph(0x08);
      }
      break;
    case 0x09:
      do {
        PutGlyph(' ');
      } while (platform::ConsoleWhereX() % 8 != 1);
      break;
    case 0x0C:
      ClearWindow();
      break;
    default:
      PutGlyph(c);
      break;
  }
}

}  // namespace

std::string AnsiColorSequence(uint8_t attribute) {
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

void LocalAnsiPutChar(uint8_t c) {
  const size_t state = EscapeBuffer.size();
  if (state == 0) {
    PutPlain(c);
  } else if (state == 1) {
    if (c == '[') {
      EscapeBuffer.push_back('[');
    } else if (c == kEsc) {
      PutGlyph(kEsc);
    } else {
      EscapeBuffer.clear();
      PutGlyph(kEsc);
      PutGlyph(c);
    }
  } else if (state == 2) {
    if (IsDigit(c)) {
      EscapeBuffer.push_back(static_cast<char>(c));
    } else {
      EscapeBuffer.clear();
      ActOnBareSequence(c);
    }
  } else {
    if (IsDigit(c) || c == ';') {
      // A text holds at most 255 characters: what comes beyond is lost.
      if (EscapeBuffer.size() < kEscapeBufferMax)
        EscapeBuffer.push_back(static_cast<char>(c));
    } else {
      std::string params = EscapeBuffer.substr(2);
      params.push_back(static_cast<char>(c));
      EscapeBuffer.clear();
      ActOnSequence(params);
    }
  }
}

namespace {

// Bytes that are shown as they are when no sequence is pending.
constexpr bool IsPlainGlyph(uint8_t c) {
  switch (c) {
    case 0x00: case 0x07: case 0x08: case 0x09: case 0x0A:
    case 0x0C: case 0x0D: case kEsc: case 0x7F:
      return false;
    default:
      return true;
  }
}

struct PlainGlyphTable {
  bool plain[256];
  constexpr PlainGlyphTable() : plain() {
    for (int c = 0; c < 256; ++c) plain[c] = IsPlainGlyph(static_cast<uint8_t>(c));
  }
};
constexpr PlainGlyphTable kPlain;

}  // namespace

void LocalWrite(const std::string& text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    // Runs of plain text go to the screen in one go; everything else goes
    // through the interpreter byte by byte.
    if (EscapeBuffer.empty() && kPlain.plain[static_cast<uint8_t>(*p)]) {
      const char* run = p;
      while (p < end && kPlain.plain[static_cast<uint8_t>(*p)]) ++p;
      platform::ConsoleWriteGlyphs(run, static_cast<size_t>(p - run));
    } else {
      LocalAnsiPutChar(static_cast<uint8_t>(*p++));
    }
  }
}

void LocalSetColor(int fg, int bg) {
  LocalWrite(AnsiColorSequence(static_cast<uint8_t>(fg | bg << 4)));
}

bool DoorRemote() { return CallerInfo.BaudRate != 0; }

void DoorWrite(const std::string& text) {
  LocalWrite(text);
  if (DoorRemote()) ComSendString(text);
}

void DoorWriteLn(const std::string& text) {
  DoorWrite(text);
  uint8_t attr = platform::ConsoleTextAttr();
  DoorSetColor(7, 0);
  LocalWrite("\r\n");
  if (DoorRemote()) ComSendString("\r\n");
  DoorSetColor(attr & 0x0F, attr >> 4);
}

void DoorWriteInt(int16_t n) { DoorWrite(std::to_string(n)); }

void DoorBeep() {
  if (DoorRemote())
    ComSendChar(0x07);
  else
    LocalWrite("\x07");
}

void DoorSetColor(int fg, int bg) {
  if (!CallerInfo.AnsiEnabled) return;
  std::string sequence = AnsiColorSequence(static_cast<uint8_t>(fg | bg << 4));
  LocalWrite(sequence);
  if (DoorRemote()) ComSendString(sequence);
}

int DoorGetForeground() { return platform::ConsoleTextAttr() & 0x0F; }
int DoorGetBackground() { return platform::ConsoleTextAttr() >> 4; }

void DoorClearScreen() {
  DoorWrite(CallerInfo.AnsiEnabled ? "\x1b[2J" : "\x0c");
  DrawStatusLine(false);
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
      ++buffer;
    }
}

void RestoreScreenRect(int x1, int y1, int x2, int y2, const Cell* buffer) {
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
  for (int row = 1; row <= kWindowRows; ++row) {
    int lastColumn = row == kWindowRows ? 78 : platform::kScreenColumns;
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
  DoorSetColor(fg, bg);
  DoorWrite(" \b");
  DoorGotoXY(x, y);
}
