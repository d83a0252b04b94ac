/*
 * Writes a text file line by line to both ends, with an optional key prompt after each page until
 * nonstop is chosen.
 */
#include "door/show_file.h"

#include "door/keyboard.h"
#include "door/screen.h"
#include "platform/files.h"
#include "platform/process.h"
#include "utility/text_file.h"

namespace {
constexpr int kLinesPerPage = 24;
const char* const kPagePrompt = "<S>top, <N>onstop, <ENTER> to continue";
// Must equal the length of kPagePrompt, as the erase loop removes one character a pass.
constexpr int kPromptLength = 38;
}  // namespace

void DoorShowFile(const std::string& name, bool pause) {
  std::string contents;
  int error = platform::ReadWholeFile(name, contents);
  // A file that cannot be opened is skipped; one that fails while it is read
  // is an input/output error.
  if (error == platform::kDosReadError) platform::RunError(error);
  if (error != platform::kDosOk) return;
  TextReader file(std::move(contents));
  int count = 0;
  bool nonstop = false;
  do {
    DoorWriteLn(file.ReadLine(255));
    ++count;
    if (pause && count >= kLinesPerPage && !nonstop) {
      count = 0;
      int fg = DoorGetForeground(), bg = DoorGetBackground();
      DoorSetColor(15, 0);
      DoorWrite(kPagePrompt);
      DoorSetColor(fg, bg);
      for (;;) {
        uint8_t key = DoorReadKey();
        // Stopping leaves the prompt on the screen, with the colours already put back.
        if (key == 'S' || key == 's') return;
        if (key == 'N' || key == 'n') {
          nonstop = true;
          break;
        }
        if (key == '\r') break;
      }
      for (int i = 0; i < kPromptLength; ++i) DoorWrite("\b \b");
    }
  } while (!file.Eof());
}
