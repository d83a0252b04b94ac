#include "platform/screen_frame.h"

#include "platform/console.h"

namespace platform {

namespace {

constexpr char kMagic[] = "TPS1";
constexpr size_t kMagicBytes = 4;
constexpr size_t kHeaderBytes = kMagicBytes + 12;
constexpr size_t kFrameBytes = kHeaderBytes + 2 * kScreenColumns * kScreenRows;

uint8_t Byte(int value) { return static_cast<uint8_t>(value); }

}  // namespace

std::string EncodeScreenFrame(const ScreenFrame& frame) {
  const Screen& s = frame.screen;
  std::string bytes(kMagic, kMagicBytes);
  bytes.reserve(kFrameBytes);
  const uint8_t header[] = {Byte(s.window.left), Byte(s.window.top), Byte(s.window.right),
                            Byte(s.window.bottom), Byte(s.x), Byte(s.y), Byte(s.savedX),
                            Byte(s.savedY), s.attr, Byte(frame.cursorShape >> 8),
                            Byte(frame.cursorShape & 0xFF), Byte(frame.blink ? 1 : 0)};
  bytes.append(reinterpret_cast<const char*>(header), sizeof header);
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = s.At(column, row);
      bytes.push_back(static_cast<char>(cell.ch));
      bytes.push_back(static_cast<char>(cell.attr));
    }
  return bytes;
}

bool DecodeScreenFrame(const std::string& bytes, ScreenFrame& frame) {
  if (bytes.size() != kFrameBytes || bytes.compare(0, kMagicBytes, kMagic) != 0) return false;
  auto at = [&bytes](size_t i) { return static_cast<uint8_t>(bytes[kMagicBytes + i]); };
  ScreenFrame read;
  Screen& s = read.screen;
  s.window = ScreenWindow{at(0), at(1), at(2), at(3)};
  s.x = at(4);
  s.y = at(5);
  s.savedX = at(6);
  s.savedY = at(7);
  s.attr = at(8);
  read.cursorShape = static_cast<uint16_t>(at(9) << 8 | at(10));
  read.blink = at(11) != 0;
  const ScreenWindow& w = s.window;
  if (w.left < 1 || w.top < 1 || w.right > kScreenColumns || w.bottom > kScreenRows ||
      w.left > w.right || w.top > w.bottom || s.x < 1 || s.y < 1 || s.x > s.Width() ||
      s.y > s.Height())
    return false;
  ScreenCells& cells = s.Cells();
  for (size_t i = 0; i < cells.size(); ++i)
    cells[i] = Cell{static_cast<uint8_t>(bytes[kHeaderBytes + 2 * i]),
                    static_cast<uint8_t>(bytes[kHeaderBytes + 2 * i + 1])};
  frame = read;
  return true;
}

ScreenFrame ConsoleFrame() { return ScreenFrame{ConsoleScreen(), ConsoleCursorShape(), ConsoleBlink()}; }

void ShowFrameOnConsole(const ScreenFrame& frame) {
  ConsoleScreen() = frame.screen;
  ConsoleSetCursorShape(static_cast<uint8_t>(frame.cursorShape >> 8),
                        static_cast<uint8_t>(frame.cursorShape & 0xFF));
  ConsoleSetBlink(frame.blink);
}

}  // namespace platform
