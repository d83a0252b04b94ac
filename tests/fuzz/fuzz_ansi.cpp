// Runs the local ANSI interpreter on the fuzzer's input, on a fresh screen
// each time. The first byte picks the window (the door's output window
// unless its top bit is set, then the next four bytes give one) and the size
// of the pieces the rest is written in. The same bytes then go one at a
// time onto a second fresh screen, and both must come out the same; a third
// pass writes the UTF-8 caller's translation as it goes, which must be the
// translation's own and leave the same screen. The screen must keep its
// cursor inside its window after every piece.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "door/ansi.h"
#include "door/charset.h"
#include "platform/screen.h"

namespace {

using platform::Screen;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_ansi: %s\n", what);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

void CheckInvariants(const Screen& s, const AnsiInterpreter& in) {
  const platform::ScreenWindow& w = s.window;
  Check(w.left >= 1 && w.left <= w.right && w.right <= platform::kScreenColumns,
        "window columns outside the screen");
  Check(w.top >= 1 && w.top <= w.bottom && w.bottom <= platform::kScreenRows,
        "window rows outside the screen");
  Check(s.x >= 1 && s.x <= s.Width(), "cursor column outside the window");
  Check(s.y >= 1 && s.y <= s.Height(), "cursor row outside the window");
  Check(s.savedX >= 1 && s.savedX <= s.Width() && s.savedY >= 1 && s.savedY <= s.Height(),
        "saved cursor outside the window");
  Check(in.count <= in.textLength && in.textLength <= kAnsiParamTextMax,
        "more parameters than parameter text");
  for (size_t i = 0; i < in.count; ++i)
    Check(in.params[i] == kAnsiMissing || (in.params[i] >= 0 && in.params[i] <= 0xFFFF),
          "parameter beyond 16 bits");
}

// A window from four bytes, always inside the screen.
platform::ScreenWindow WindowOf(const uint8_t* b) {
  int left = 1 + b[0] % platform::kScreenColumns;
  int right = left + b[1] % (platform::kScreenColumns - left + 1);
  int top = 1 + b[2] % platform::kScreenRows;
  int bottom = top + b[3] % (platform::kScreenRows - top + 1);
  return {left, top, right, bottom};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  ++data;
  --size;
  platform::ScreenWindow window{1, 1, platform::kScreenColumns, kOutputWindowRows};
  if (control & 0x80) {
    if (size < 4) return 0;
    window = WindowOf(data);
    data += 4;
    size -= 4;
  }
  const size_t piece = 1 + (control & 0x7F);

  Screen whole;
  whole.SetWindow(window.left, window.top, window.right, window.bottom);
  Screen bytewise = whole;
  AnsiInterpreter wholeIn;
  AnsiInterpreter bytewiseIn;
  CheckInvariants(whole, wholeIn);

  const char* text = reinterpret_cast<const char*>(data);
  for (size_t at = 0; at < size; at += piece) {
    size_t n = size - at < piece ? size - at : piece;
    AnsiWrite(wholeIn, whole, text + at, n);
    CheckInvariants(whole, wholeIn);
  }
  for (size_t i = 0; i < size; ++i) {
    AnsiPutChar(bytewiseIn, bytewise, data[i]);
    CheckInvariants(bytewise, bytewiseIn);
  }
  Check(whole == bytewise, "pieces and single bytes give different screens");
  Screen passing;
  passing.SetWindow(window.left, window.top, window.right, window.bottom);
  AnsiInterpreter passingIn;
  std::string passed;
  for (size_t at = 0; at < size; at += piece) {
    size_t n = size - at < piece ? size - at : piece;
    Utf8Writer caller(passed);
    AnsiWrite(passingIn, passing, text + at, n, caller);
  }
  Utf8OutputState translation;
  std::string translated;
  Cp437ToUtf8Stream(translation, std::string_view(text, size), translated);
  Check(passing == whole, "the pass with the translation gives a different screen");
  Check(passed == translated && translation.ansi == passingIn.state,
        "the pass sends other bytes than the translation");
  Check(wholeIn.state == bytewiseIn.state && wholeIn.bells == bytewiseIn.bells &&
            wholeIn.count == bytewiseIn.count && wholeIn.textLength == bytewiseIn.textLength,
        "pieces and single bytes leave different interpreter states");
  return 0;
}
