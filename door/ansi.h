// The local ANSI interpreter: the bytes the door sends to the caller, run
// onto a screen so that the local screen shows what the caller sees. It
// writes only into the screen it is handed and keeps its own state in one
// record, so a test or a fuzzer can run it on a fresh screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "door/ansi_sequence.h"
#include "platform/screen.h"

class Utf8Writer;

// Rows 1..23 are the door's output window; a cursor move never leaves them.
constexpr int kOutputWindowRows = 23;

// An unfinished sequence is kept as text of at most 255 characters, ESC and
// "[" included: the parameter characters beyond that are lost, though the
// sequence goes on until its final byte.
constexpr size_t kAnsiSequenceMax = 255;
constexpr size_t kAnsiParamTextMax = kAnsiSequenceMax - 2;
// Each parameter takes at least one character of the text (its digits or
// its ";"), so the text never holds more parameters than characters.
constexpr size_t kAnsiMaxParams = kAnsiParamTextMax;
// The value of a parameter left empty, as the second of "5;;3".
constexpr int32_t kAnsiMissing = -1;

struct AnsiInterpreter {
  AnsiState state = AnsiState::Ground;
  // Parameter characters kept of the pending sequence.
  size_t textLength = 0;
  // Parameters of the pending sequence, each 0..65535 (they wrap at 16 bits
  // as they are read) or kAnsiMissing; none in the bare form ESC "[" x.
  size_t count = 0;
  int32_t params[kAnsiMaxParams]{};
  // BEL bytes met; the screen has no speaker, so the caller sounds them and
  // sets this back to 0.
  uint32_t bells = 0;
};

// Runs one byte through the interpreter onto the screen.
void AnsiPutChar(AnsiInterpreter& in, platform::Screen& screen, uint8_t c);
// Runs the bytes through the interpreter onto the screen, in order; the
// same as AnsiPutChar on each, with runs of text written in one go.
void AnsiWrite(AnsiInterpreter& in, platform::Screen& screen, const char* text,
               size_t count);
// The same, writing in the same pass what a UTF-8 caller is sent for the
// bytes (as Cp437ToUtf8Stream from the interpreter's state would).
void AnsiWrite(AnsiInterpreter& in, platform::Screen& screen, const char* text,
               size_t count, Utf8Writer& caller);
