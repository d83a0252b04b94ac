// The caller's terminal: the bytes the door sent down the line, shown the
// way a BBS caller's ANSI terminal shows them, as cells comparable with the
// local console's (harness::Screen).
#pragma once

#include <vterm.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "tests/harness/harness.h"

namespace e2e {

// Bytes in, cells out. Code page 437 glyphs are shown for every byte the
// door does not use as a control code (03h is the heart); a form feed clears
// the screen, and ESC[2J also homes the cursor, as ANSI.SYS does. Bold is the
// PC's bright bit, so it is folded into the foreground colour: cells read
// with the PC colour numbers of the local console.
//
// A UTF-8 caller's terminal (utf8 true) takes the bytes as they come, as a
// terminal of the xterm kind does: no code page 437 and no homing ESC[2J.
class CallerScreen {
 public:
  explicit CallerScreen(bool utf8 = false)
      : vt_(vterm_new(harness::kRows, harness::kColumns), vterm_free), utf8_(utf8) {
    vterm_set_utf8(vt_.get(), 1);
    vterm_screen_reset(vterm_obtain_screen(vt_.get()), 1);
  }

  // Takes in the next bytes of the line.
  void Feed(std::string_view bytes) {
    if (utf8_) {
      fed_ += bytes.size();
      vterm_input_write(vt_.get(), bytes.data(), bytes.size());
      return;
    }
    held_.append(bytes);
    std::string input;
    size_t i = 0;
    for (; i < held_.size(); ++i) {
      const auto b = static_cast<uint8_t>(held_[i]);
      if (b == 0x1B && held_.size() - i < kClear.size() &&
          std::string_view(held_).substr(i) == kClear.substr(0, held_.size() - i))
        break;  // perhaps the start of ESC[2J: wait for the rest
      if (b == 0x0C) {
        input += kClearAndHome;
      } else if (held_.compare(i, kClear.size(), kClear) == 0) {
        input += kClearAndHome;
        i += kClear.size() - 1;
      } else if (b >= 0x80 || (b < 0x20 && b != 0x00 && b != 0x07 && b != 0x08 && b != 0x09 &&
                               b != 0x0A && b != 0x0D && b != 0x1B)) {
        input += platform::Cp437ToUtf8(b);
      } else {
        input += static_cast<char>(b);
      }
    }
    held_.erase(0, i);
    fed_ += bytes.size();
    vterm_input_write(vt_.get(), input.data(), input.size());
  }

  // Takes in what is new in everything the line has carried so far.
  void Catch(const std::string& allBytes) {
    if (allBytes.size() > fed_) Feed(std::string_view(allBytes).substr(fed_));
  }

  harness::Screen Get() const {
    VTermScreen* screen = vterm_obtain_screen(vt_.get());
    harness::Screen s;
    for (int y = 0; y < harness::kRows; ++y)
      for (int x = 0; x < harness::kColumns; ++x) {
        VTermScreenCell vc{};
        vterm_screen_get_cell(screen, VTermPos{y, x}, &vc);
        harness::Cell& c = s.cells[static_cast<size_t>(y * harness::kColumns + x)];
        c.code = vc.chars[0] == 0 ? U' ' : static_cast<char32_t>(vc.chars[0]);
        const int cp = platform::UnicodeToCp437(c.code);
        c.ch = cp >= 0 ? static_cast<uint8_t>(cp) : static_cast<uint8_t>('?');
        c.fg = PcColour(vc.fg, true);
        c.bg = PcColour(vc.bg, false);
        if (vc.attrs.bold != 0 && c.fg >= 0 && c.fg < 8) c.fg += 8;
        c.blink = vc.attrs.blink != 0;
        c.reverse = vc.attrs.reverse != 0;
      }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &cursor);
    s.cursorX = cursor.col + 1;
    s.cursorY = cursor.row + 1;
    return s;
  }

 private:
  static int PcColour(const VTermColor& colour, bool foreground) {
    constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
      return foreground ? 7 : 0;
    if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx >= 16) return -1;
    return kPcOfAnsi[colour.indexed.idx & 7] | (colour.indexed.idx & 8);
  }

  static constexpr std::string_view kClear = "\x1b[2J";
  static constexpr std::string_view kClearAndHome = "\x1b[2J\x1b[H";

  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  bool utf8_ = false;
  std::string held_;  // the unfinished tail of what was fed
  size_t fed_ = 0;    // bytes fed so far, for Catch
};

// The whole of what a caller was sent, rendered.
inline harness::Screen RenderCallerScreen(std::string_view bytes) {
  CallerScreen screen;
  screen.Feed(bytes);
  return screen.Get();
}

// The foreground of a cell with bold read as the bright bit, so that cells
// from either end compare through one mapping.
inline int BrightForeground(const harness::Cell& c) {
  return c.bold && c.fg >= 0 && c.fg < 8 ? c.fg + 8 : c.fg;
}

}  // namespace e2e
