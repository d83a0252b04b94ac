// The caller's character set. The door's texts are code page 437 bytes; a
// caller whose terminal speaks UTF-8 gets every character as the UTF-8 of
// the glyph the local console draws for it, and what such a caller types
// is taken back to the code page 437 byte of its character. Pure
// translators: bytes in, bytes out, with the state of a sequence that one
// piece of text leaves unfinished for the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/ansi_sequence.h"

enum class LineCharset { kCp437, kUtf8 };

// Where the output stands in an escape sequence, by the local screen's own
// rule (door/ansi_sequence.h).
struct Utf8OutputState {
  AnsiState ansi = AnsiState::Ground;
};

// Appends the UTF-8 form of code page 437 bytes to out. Text is the glyph
// the local console draws for each byte, but BEL, BS, TAB, LF, CR, ESC and
// NUL stay control codes and a form feed becomes ESC[H ESC[2J (a terminal
// of the xterm kind does not take a form feed as a clear). The bytes of an
// escape sequence pass unchanged, but for a final byte that a terminal
// would not take as one (a control code, DEL, a byte of 80h or more): that
// is sent as CAN, which ends the sequence there on the caller's terminal as
// it ends on the local screen, and shows nothing.
void Cp437ToUtf8Stream(Utf8OutputState& state, std::string_view bytes, std::string& out);

// The same translation for output whose pieces are already known as the
// local screen's interpreter reads them (by the same rule), so that one
// pass over the bytes does both: it appends to `out` through a buffer of
// its own, emptied as it fills and at its end.
class Utf8Writer {
 public:
  explicit Utf8Writer(std::string& out) : out_(out) {}
  ~Utf8Writer() { Flush(); }
  Utf8Writer(const Utf8Writer&) = delete;
  Utf8Writer& operator=(const Utf8Writer&) = delete;

  // Text outside a sequence that holds no ESC and no form feed: each byte
  // its form.
  void Text(const char* bytes, size_t count);
  // A sequence from its ESC "[" on; with `complete`, its last byte is the
  // final byte (sent as CAN where a terminal would not take it as one).
  void Sequence(const char* bytes, size_t count, bool complete);
  // One byte, as AnsiStep said it is in the state before it.
  void Byte(AnsiByte kind, uint8_t c);

 private:
  void Flush();
  // Room for the most one call can add before the buffer is emptied.
  char* Room(size_t most);

  std::string& out_;
  char buffer_[4096];
  size_t size_ = 0;
};

// A UTF-8 character the caller has begun but not finished.
struct Utf8InputState {
  char bytes[4] = {};
  uint8_t count = 0;  // bytes of it so far
};

// Takes one byte from the caller. Returns the code page 437 byte of the
// character it completes, or -1 when it completes none: the middle of a
// character, a character code page 437 has no byte for, or a byte that is
// no valid UTF-8 (an unfinished character it breaks off is dropped).
int Utf8ToCp437Byte(Utf8InputState& state, uint8_t byte);
