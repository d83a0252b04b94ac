// What is an escape sequence and what is text in the door's output. The
// local ANSI interpreter reads the output by this rule, and so does the
// translation for a UTF-8 caller, so that a byte the local screen shows is a
// byte the caller is sent as a character, and a byte of a sequence is never
// turned into one.
//
// The rule:
// - Only ESC "[" begins a sequence. ESC followed by anything else is text,
//   and so is that byte; a second ESC leaves the first as text and may begin
//   a sequence itself.
// - Right after ESC "[", a digit begins the parameters; any other byte is
//   the final byte of the bare form.
// - Parameters are digits and ";" only: the first byte that is neither,
//   whatever it is (a letter, a control code, ESC, a byte of 80h or more),
//   ends the sequence as its final byte.
#pragma once

#include <cstdint>

enum class AnsiState : uint8_t {
  Ground,     // no sequence pending
  Escape,     // ESC seen
  CsiStart,   // ESC "[" seen, no parameter yet
  CsiParams,  // ESC "[" and at least one digit
};

// What one byte is, read in the state before it.
enum class AnsiByte : uint8_t {
  kText,       // a character or a control code, shown or acted on as such
  kEscape,     // an ESC that may begin a sequence
  kOpen,       // the "[" after ESC: a sequence has begun
  kParameter,  // a digit or ";" of the sequence's parameters
  kFinal,      // the byte that ends a sequence; it is never shown
};

constexpr uint8_t kAnsiEsc = 0x1B;

constexpr bool IsAnsiDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Reads one byte: says what it is and moves the state on.
constexpr AnsiByte AnsiStep(AnsiState& state, uint8_t c) {
  switch (state) {
    case AnsiState::Ground:
      break;
    case AnsiState::Escape:
      if (c == '[') {
        state = AnsiState::CsiStart;
        return AnsiByte::kOpen;
      }
      break;
    case AnsiState::CsiStart:
      if (IsAnsiDigit(c)) {
        state = AnsiState::CsiParams;
        return AnsiByte::kParameter;
      }
      state = AnsiState::Ground;
      return AnsiByte::kFinal;
    case AnsiState::CsiParams:
      if (IsAnsiDigit(c) || c == ';') return AnsiByte::kParameter;
      state = AnsiState::Ground;
      return AnsiByte::kFinal;
  }
  if (c == kAnsiEsc) {
    state = AnsiState::Escape;
    return AnsiByte::kEscape;
  }
  state = AnsiState::Ground;
  return AnsiByte::kText;
}
