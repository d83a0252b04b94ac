#include "utility/startup.h"

#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "utility/strings.h"

namespace {

// The library's state, taken at start-up and given back at exit. Which
// adapter the screen is needs no keeping: a Linux terminal is always a
// colour display with the EGA's features.
struct UtilityStateRecord {
  uint8_t SavedTextAttr = 0x07;
};

UtilityStateRecord UtilityState;

constexpr uint8_t kBoxAttr = 0x4E;
constexpr uint8_t kValueAttr = 0x4F;
constexpr int kBoxInner = 75;

struct CursorLines {
  uint8_t first, last;
};
// Scan lines of the cursor shapes, indexed by CursorShape.
constexpr CursorLines kCursorShapes[] = {{0, 7}, {6, 7}, {0x20, 0}, {4, 7}};

std::string BoxBorder(uint8_t left, uint8_t right) {
  return std::string(1, static_cast<char>(left)) +
         std::string(kBoxInner, static_cast<char>(0xCD)) +
         std::string(1, static_cast<char>(right));
}

std::string BoxRow(const std::string& text) {
  std::string row(1, '\xBA');
  row += FitText(text, kBoxInner);
  row += '\xBA';
  return row;
}

void BoxLine(int row, const std::string& text) { WriteDirect(1, row, kBoxAttr, text); }

// Without a terminal nobody sees the screen: the box's rows go to the log.
void LogRows(int first, int last) {
  for (int row = first; row <= last; ++row) {
    std::string text;
    for (int x = 1; x <= platform::kScreenColumns; ++x)
      text.push_back(static_cast<char>(platform::ScreenCell(x, row).ch));
    text.erase(text.find_last_not_of(' ') + 1);
    platform::ConsoleLogLine(text);
  }
}

void WriteValue(int row, const std::string& value) {
  platform::ConsoleGotoXY(19, row);
  platform::ConsoleWrite(value);
}

}  // namespace

void SetCursorShape(int shape) {
  if (shape < kCursorBlock || shape > kCursorHalf) return;
  platform::ConsoleSetCursorShape(kCursorShapes[shape].first,
                                  kCursorShapes[shape].last);
}

void SetBlink(bool on) { platform::ConsoleSetBlink(on); }

void WriteDirect(int x, int y, uint8_t attribute, const std::string& text) {
  int cell = (y - 1) * platform::kScreenColumns + (x - 1);
  size_t count = std::min<size_t>(text.size(), platform::kScreenColumns);
  platform::ScreenCells& screen = platform::ScreenMemory();
  for (size_t i = 0; i < count; ++i, ++cell) {
    // Callers keep their texts inside the screen; what would fall outside
    // screen memory is not written.
    if (cell < 0 || cell >= static_cast<int>(screen.size())) continue;
    screen[static_cast<size_t>(cell)] =
        platform::Cell{static_cast<uint8_t>(text[i]), attribute};
  }
}

void WriteCentered(int row, uint8_t attribute, const std::string& text) {
  std::string t = TrimText(text, false);
  WriteDirect(40 - static_cast<int>(t.size() / 2), row, attribute, t);
}

bool FileExists(const std::string& name) { return platform::FileExists(name); }

void ConsumeGoFile() {
  const std::string name = "UTILITY.GO";
  // Read only for what the sysop sees: a file that cannot be opened stays
  // where it is, and one that cannot be read ends with a run-time error.
  std::string contents;
  int error = platform::ReadWholeFile(name, contents);
  if (error == platform::kDosReadError) platform::RunError(error);
  if (error != platform::kDosOk) return;
  platform::SetArchiveOnly(name);
  platform::DeleteFile(name);
}

std::string HexWord(uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i, value = static_cast<uint16_t>(value >> 4))
    text[static_cast<size_t>(i)] = kDigits[value & 0x0F];
  return text;
}

void UtilityStartUp() {
  UtilityState.SavedTextAttr = platform::ConsoleTextAttr();
  SetCursorShape(kCursorNormal);
  SetBlink(true);
  if (FileExists("UTILITY.GO")) ConsumeGoFile();
}

void UtilityExitProcedure(int exitCode) {
  SetCursorShape(kCursorNormal);
  if (exitCode != 0) {
    // No code location exists here: the address is always 0000:0000.
    std::string address = HexWord(0) + ":" + HexWord(0);
    platform::ConsoleWindow(1, 1, 80, 25);
    platform::ConsoleWriteLn("");
    platform::ConsoleGotoXY(1, 25);
    for (int i = 0; i < 8; ++i) platform::ConsoleWriteLn("");
    BoxLine(18, BoxBorder(0xC9, 0xBB));
    if (exitCode == 255) {
      BoxLine(19, BoxRow("    Program Terminated by Operator !"));
      BoxLine(20, BoxRow("      Press <any key> to Continue"));
      BoxLine(21, BoxBorder(0xC8, 0xBC));
      LogRows(18, 21);
      platform::ConsoleGotoXY(35, 20);
    } else {
      BoxLine(19, BoxRow("                  Program Terminated by Run-Time Error!"));
      BoxLine(20, BoxRow(" Program       -"));
      BoxLine(21, BoxRow(" Error Code    -"));
      BoxLine(22, BoxRow(" Error Address -"));
      BoxLine(23, BoxRow("                       Press <any key> to Continue"));
      BoxLine(24, BoxBorder(0xC8, 0xBC));
      platform::ConsoleSetTextAttr(kValueAttr);
      std::string path = platform::ProgramPath();
      std::string code = std::to_string(exitCode);
      WriteValue(20, path);
      WriteValue(21, code);
      WriteValue(22, address);
      LogRows(18, 24);
      platform::ConsoleGotoXY(52, 23);
    }
    // Without a terminal nobody could press the key.
    if (platform::ConsoleHasTerminal()) {
      if (platform::ConsoleReadKey() == 0) platform::ConsoleReadKey();
    }
    platform::ConsoleWriteLn("");
  }
  platform::ConsoleSetTextAttr(UtilityState.SavedTextAttr);
}
