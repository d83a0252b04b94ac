#include "door/show_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "door/keyboard.h"
#include "door/screen.h"
#include "platform/file_reader.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {
constexpr int kLinesPerPage = 24;
const char* const kPagePrompt = "<S>top, <N>onstop, <ENTER> to continue";
constexpr int kPromptLength = 38;
constexpr size_t kLineMax = 255;
constexpr size_t kChunk = 65536;
constexpr char kCtrlZ = '\x1A';

// The file's lines as the run time's text files read them (utility/text_file):
// lines end with CR LF, CR or LF, a line is cut at 255 characters and the
// rest of it skipped, and 1Ah ends the file. The file is read a chunk at a
// time into a buffer of fixed size, whatever its size.
class ChunkedLines {
 public:
  // kDosOk, or the DOS error code of a file that cannot be opened.
  int Open(const std::string& name) { return file_.Open(name); }

  bool Eof() { return !Fill(); }

  // The next line into line (its room kept from line to line).
  void ReadLine(std::string& line) {
    line.clear();
    while (Fill()) {
      const char* start = buffer_ + pos_;
      const char* stop = LineEnd(start, buffer_ + length_);
      const size_t run = static_cast<size_t>(stop - start);
      if (line.size() < kLineMax) line.append(start, std::min(run, kLineMax - line.size()));
      pos_ += run;
      if (pos_ < length_) break;
    }
    // The line end: CR LF, a lone CR or a lone LF.
    if (Fill() && buffer_[pos_++] == '\r' && Fill() && buffer_[pos_] == '\n') ++pos_;
  }

 private:
  // The first CR or LF from `from` on, or end.
  static const char* LineEnd(const char* from, const char* end) {
    const auto* lf = static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
    const char* stop = lf != nullptr ? lf : end;
    const auto* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(stop - from)));
    return cr != nullptr ? cr : stop;
  }

  // True when a byte is there to read; reads the next chunk when the last
  // one is used up. A read that fails is an input/output error.
  bool Fill() {
    if (pos_ < length_) return true;
    if (ended_) return false;
    const long n = file_.Read(buffer_, kChunk);
    if (n < 0 && -n == platform::kDosReadError) platform::RunError(static_cast<int>(-n));
    pos_ = 0;
    length_ = n > 0 ? static_cast<size_t>(n) : 0;
    if (const void* ctrlZ = std::memchr(buffer_, kCtrlZ, length_)) {
      length_ = static_cast<size_t>(static_cast<const char*>(ctrlZ) - buffer_);
      ended_ = true;
    }
    if (n <= 0) ended_ = true;
    return pos_ < length_;
  }

  platform::FileReader file_;
  char buffer_[kChunk];
  size_t pos_ = 0;
  size_t length_ = 0;
  bool ended_ = false;
};

}  // namespace

void DoorShowFile(const std::string& name, bool pause) {
  // The chunk is large for the stack of a deep call: it lives on the heap.
  auto file = std::make_unique<ChunkedLines>();
  // A file that cannot be opened is skipped; one that fails while it is read
  // is an input/output error.
  const int error = file->Open(name);
  if (error == platform::kDosReadError) platform::RunError(error);
  if (error != platform::kDosOk) return;
  int count = 0;
  bool nonstop = false;
  std::string line;
  do {
    file->ReadLine(line);
    DoorWriteLn(line);
    ++count;
    if (pause && count >= kLinesPerPage && !nonstop) {
      count = 0;
      int fg = DoorGetForeground(), bg = DoorGetBackground();
      DoorSetColor(15, 0);
      DoorWrite(kPagePrompt);
      DoorSetColor(fg, bg);
      for (;;) {
        uint8_t key = DoorReadKey();
        if (key == 'S' || key == 's') return;
        if (key == 'N' || key == 'n') {
          nonstop = true;
          break;
        }
        if (key == '\r') break;
      }
      for (int i = 0; i < kPromptLength; ++i) DoorWrite("\b \b");
    }
  } while (!file->Eof());
}
