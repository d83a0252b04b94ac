#include "door/ansi.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "door/byte_lanes.h"
#include "door/charset.h"

using platform::Screen;

// The interpreter knows a small set of sequences and holds to a few rules of
// its own, which the door's screens and the sysops' ANSI files rely on. What
// is a sequence and what is text is door/ansi_sequence.h's rule (the UTF-8
// caller's translation reads the output by it too); on top of it:
//
// - ESC that begins no sequence is shown as a glyph, and the byte after it
//   is written as the console writes it (BEL, BS, LF and CR act, every
//   other byte, NUL and TAB included, is a glyph).
// - A sequence's final byte is never shown. The bare form (ESC "[" and the
//   final byte) knows A B C D (one step), H and F (home), K, s and u; every
//   other final byte, ";" included, drops the sequence. So ESC[;5H drops at
//   the ";" and shows "5H".
// - With parameters: A B C D move by the first; H and F take row, then
//   column (a row alone goes to column 1; an empty column does nothing); J
//   clears only for 2; m applies every parameter in turn, an empty one as 0.
//   K, s and u take no parameters.
// - Unknown final bytes, and known ones in a form they do not take, are
//   swallowed without effect.
// - Numbers wrap at 16 bits as they are read; an empty parameter reads as 0
//   where a number is wanted.
// - A move to a position outside columns 1..80 and rows 1..23, or outside
//   the screen's window, leaves the cursor where it is.

namespace {

constexpr uint8_t kEsc = kAnsiEsc;
constexpr uint8_t kBel = 0x07;

// Writes a byte as the console does; a BEL is left for the caller to sound.
void Put(AnsiInterpreter& in, Screen& screen, uint8_t c) {
  if (c == kBel)
    ++in.bells;
  else
    screen.WriteChar(c);
}

void MoveCursor(Screen& screen, long column, long row) {
  if (column < 1 || column > platform::kScreenColumns || row < 1 ||
      row > kOutputWindowRows)
    return;
  screen.GotoXY(static_cast<int>(column), static_cast<int>(row));
}

// Parameter i as a number: an empty or absent one is 0.
long Param(const AnsiInterpreter& in, size_t i) {
  return i < in.count && in.params[i] != kAnsiMissing ? in.params[i] : 0;
}

// A cursor move's distance: one step in the bare form.
long Steps(const AnsiInterpreter& in) { return in.count == 0 ? 1 : Param(in, 0); }

void CursorUp(Screen& s, const AnsiInterpreter& in) { MoveCursor(s, s.x, s.y - Steps(in)); }
void CursorDown(Screen& s, const AnsiInterpreter& in) { MoveCursor(s, s.x, s.y + Steps(in)); }
void CursorRight(Screen& s, const AnsiInterpreter& in) { MoveCursor(s, s.x + Steps(in), s.y); }
void CursorLeft(Screen& s, const AnsiInterpreter& in) { MoveCursor(s, s.x - Steps(in), s.y); }

void CursorPosition(Screen& s, const AnsiInterpreter& in) {
  if (in.count == 0)
    MoveCursor(s, 1, 1);
  else if (in.count == 1)
    MoveCursor(s, 1, Param(in, 0));
  else if (in.params[1] != kAnsiMissing)
    MoveCursor(s, in.params[1], Param(in, 0));
}

void EraseDisplay(Screen& s, const AnsiInterpreter& in) {
  if (Param(in, 0) == 2) s.ClearWindow();
}

void EraseLine(Screen& s, const AnsiInterpreter&) { s.ClearToEndOfLine(); }

// The PC colour of ANSI colours 0..7.
constexpr uint8_t kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What each SGR parameter below 48 does to the attribute, as the bits it
// keeps and the bits it sets; every other parameter does nothing. A table,
// since a screen's colour changes come by the thousand.
struct SgrChange {
  uint8_t keep = 0xFF;
  uint8_t set = 0x00;
};
constexpr std::array<SgrChange, 48> kSgrChanges = [] {
  std::array<SgrChange, 48> changes{};
  changes[0] = {0x00, 0x07};  // everything off: grey on black
  changes[1] = {0xFF, 0x08};  // bright
  changes[5] = {0xFF, 0x80};  // blink
  for (int c = 0; c < 8; ++c) {
    changes[static_cast<size_t>(30 + c)] = {0xF8, kPcOfAnsi[c]};
    changes[static_cast<size_t>(40 + c)] = {0x8F, static_cast<uint8_t>(kPcOfAnsi[c] << 4)};
  }
  return changes;
}();

void ApplySgr(Screen& s, long p) {
  if (p < 0 || p >= static_cast<long>(kSgrChanges.size())) return;
  const SgrChange change = kSgrChanges[static_cast<size_t>(p)];
  s.attr = static_cast<uint8_t>((s.attr & change.keep) | change.set);
}

void SelectGraphicRendition(Screen& s, const AnsiInterpreter& in) {
  for (size_t i = 0; i < in.count; ++i) ApplySgr(s, Param(in, i));
}

void SaveCursor(Screen& s, const AnsiInterpreter&) {
  s.savedX = s.x;
  s.savedY = s.y;
}

void RestoreCursor(Screen& s, const AnsiInterpreter&) { MoveCursor(s, s.savedX, s.savedY); }

// The forms of a sequence that a final byte acts on.
enum Forms : uint8_t {
  kBare = 1,        // ESC "[" and the final byte
  kWithParams = 2,  // ESC "[", parameters, the final byte
  kBoth = kBare | kWithParams,
};

struct FinalByte {
  uint8_t final;
  uint8_t forms;
  void (*act)(Screen&, const AnsiInterpreter&);
};

constexpr FinalByte kFinalBytes[] = {
    {'A', kBoth, CursorUp},
    {'B', kBoth, CursorDown},
    {'C', kBoth, CursorRight},
    {'D', kBoth, CursorLeft},
    {'F', kBoth, CursorPosition},
    {'H', kBoth, CursorPosition},
    {'J', kWithParams, EraseDisplay},
    {'K', kBare, EraseLine},
    {'m', kWithParams, SelectGraphicRendition},
    {'s', kBare, SaveCursor},
    {'u', kBare, RestoreCursor},
};

// The row of kFinalBytes of each byte, or one past the last for a byte
// with none: a final byte's row is looked up directly.
constexpr std::array<uint8_t, 256> kRowOfFinal = [] {
  std::array<uint8_t, 256> rows{};
  rows.fill(static_cast<uint8_t>(std::size(kFinalBytes)));
  for (size_t i = 0; i < std::size(kFinalBytes); ++i)
    rows[kFinalBytes[i].final] = static_cast<uint8_t>(i);
  return rows;
}();

// Acts on a finished sequence; the parameters are in the interpreter (none
// for the bare form).

void Dispatch(AnsiInterpreter& in, Screen& screen, uint8_t final) {
  // Colour changes are most of what ANSI screens hold: called directly.
  if (final == 'm') {
    if (in.count > 0) SelectGraphicRendition(screen, in);
    return;
  }
  const size_t index = kRowOfFinal[final];
  if (index == std::size(kFinalBytes)) return;
  const FinalByte& row = kFinalBytes[index];
  if (!(row.forms & (in.count == 0 ? kBare : kWithParams))) return;
  row.act(screen, in);
}

// A byte of text with no sequence pending.
void Ground(AnsiInterpreter& in, Screen& screen, uint8_t c) {
  switch (c) {
    case 0x00:
      break;
    case 0x08:
    case 0x7F:
      // Erases the character before the cursor, not past the first column.
      if (screen.x != 1) {
        screen.WriteChar(0x08);
        screen.WriteChar(' ');
        screen.WriteChar(0x08);
      }
      break;
    case 0x09:
      do {
        screen.WriteChar(' ');
      } while (screen.x % 8 != 1);
      break;
    case 0x0C:
      screen.ClearWindow();
      break;
    default:
      Put(in, screen, c);
      break;
  }
}

// Bytes that Ground writes as glyphs: runs of them go to the screen in one
// go.
constexpr std::array<bool, 256> kPlainGlyph = [] {
  std::array<bool, 256> plain{};
  plain.fill(true);
  for (int c : {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x1B, 0x7F})
    plain[static_cast<size_t>(c)] = false;
  return plain;
}();

// Where in the sixteen bytes at p the first that is no glyph (one that
// Ground acts on) is, 0 to 15, or 16 for none.
inline unsigned FirstNonGlyphOfSixteen(const char* p) {
  const ByteLanes v = LoadByteLanes(p);
  // 00h, 07h to 0Dh but 0Bh, 1Bh and 7Fh.
  return FirstLaneSet((v == 0) | (((v - 7) < 7) & (v != 0x0B)) | (v == 0x1B) | (v == 0x7F));
}

// The end of the run of glyphs that begins at p.
const char* GlyphRunEnd(const char* p, const char* end) {
  if constexpr (kByteLanesInOrder) {
    while (end - p >= 16) {
      const unsigned first = FirstNonGlyphOfSixteen(p);
      p += first;
      if (first < 16) return p;
    }
  }
  while (p < end && kPlainGlyph[static_cast<uint8_t>(*p)]) ++p;
  return p;
}

}  // namespace

void AnsiPutChar(AnsiInterpreter& in, Screen& screen, uint8_t c) {
  const AnsiState before = in.state;
  switch (AnsiStep(in.state, c)) {
    case AnsiByte::kText:
      if (before == AnsiState::Escape) {
        screen.WriteChar(kEsc);
        Put(in, screen, c);
      } else {
        Ground(in, screen, c);
      }
      break;
    case AnsiByte::kEscape:
      // A second ESC shows the first.
      if (before == AnsiState::Escape) screen.WriteChar(kEsc);
      break;
    case AnsiByte::kOpen:
      in.count = 0;
      in.textLength = 0;
      break;
    case AnsiByte::kParameter:
      if (before == AnsiState::CsiStart) {
        in.params[0] = c - '0';
        in.count = 1;
        in.textLength = 1;
      } else if (in.textLength < kAnsiParamTextMax) {
        ++in.textLength;
        if (c == ';') {
          in.params[in.count++] = kAnsiMissing;
        } else {
          int32_t& p = in.params[in.count - 1];
          p = static_cast<uint16_t>((p == kAnsiMissing ? 0 : p) * 10 + (c - '0'));
        }
      }
      break;
    case AnsiByte::kFinal:
      Dispatch(in, screen, c);
      break;
  }
}

namespace {

// A sequence that begins at p (ESC "[") and ends before end, read and acted
// on in one go as AnsiPutChar would byte by byte. Returns where the bytes
// after it begin; one that end cuts short is left pending in the
// interpreter, as its bytes one by one would leave it.
const char* WholeSequence(AnsiInterpreter& in, Screen& screen, const char* p, const char* end) {
  const char* q = p + 2;
  in.count = 0;
  in.textLength = 0;
  if (q < end && IsAnsiDigit(static_cast<uint8_t>(*q))) {
    // The parameter being read is kept here, and stored when the next
    // begins and at the end.
    size_t count = 1;
    size_t textLength = 1;
    int32_t param = *q++ - '0';
    for (; q < end; ++q) {
      const auto c = static_cast<uint8_t>(*q);
      if (IsAnsiDigit(c)) {
        if (textLength < kAnsiParamTextMax) {
          ++textLength;
          param = static_cast<uint16_t>((param == kAnsiMissing ? 0 : param) * 10 + (c - '0'));
        }
      } else if (c == ';') {
        if (textLength < kAnsiParamTextMax) {
          ++textLength;
          in.params[count - 1] = param;
          param = kAnsiMissing;
          ++count;
        }
      } else {
        break;
      }
    }
    in.params[count - 1] = param;
    in.count = count;
    in.textLength = textLength;
    if (q == end) {
      in.state = AnsiState::CsiParams;
      return q;
    }
  } else if (q == end) {
    in.state = AnsiState::CsiStart;
    return q;
  }
  in.state = AnsiState::Ground;
  Dispatch(in, screen, static_cast<uint8_t>(*q));
  return q + 1;
}

}  // namespace

namespace {

// The interpreter's pass; with kToCaller it writes the UTF-8 caller's
// translation of each piece as it goes (the translation's state is the
// interpreter's at the start).
template <bool kToCaller>
void WritePass(AnsiInterpreter& in, Screen& screen, const char* text, size_t count,
               Utf8Writer* caller) {
  const char* p = text;
  const char* end = text + count;
  while (p < end) {
    if (in.state == AnsiState::Ground) {
      const auto c = static_cast<uint8_t>(*p);
      if (kPlainGlyph[c]) {
        const char* run = p;
        p = GlyphRunEnd(p, end);
        screen.WriteGlyphs(run, static_cast<size_t>(p - run));
        if constexpr (kToCaller) caller->Text(run, static_cast<size_t>(p - run));
        continue;
      }
      if (c == '\r' || c == '\n') {
        if (c == '\r')
          screen.x = 1;
        else
          screen.LineFeed();
        if constexpr (kToCaller) caller->Text(p, 1);
        ++p;
        continue;
      }
      if (c == kEsc && end - p >= 2 && p[1] == '[') {
        const char* sequence = p;
        p = WholeSequence(in, screen, p, end);
        if constexpr (kToCaller)
          caller->Sequence(sequence, static_cast<size_t>(p - sequence), in.state == AnsiState::Ground);
        continue;
      }
    }
    const auto c = static_cast<uint8_t>(*p++);
    if constexpr (kToCaller) {
      AnsiState state = in.state;
      caller->Byte(AnsiStep(state, c), c);
    }
    AnsiPutChar(in, screen, c);
  }
}

}  // namespace

void AnsiWrite(AnsiInterpreter& in, Screen& screen, const char* text, size_t count) {
  WritePass<false>(in, screen, text, count, nullptr);
}

void AnsiWrite(AnsiInterpreter& in, Screen& screen, const char* text, size_t count,
               Utf8Writer& caller) {
  WritePass<true>(in, screen, text, count, &caller);
}
