// Throughput of the local ANSI interpreter against libvterm on the same
// byte stream, in the same run.
//
//   bench_ansi --generate FILE SIZE_MB   writes a BBS-style ANSI stream
//   bench_ansi [--repeat N] [--piece BYTES] FILE
//
// Both interpreters get the whole file in pieces of the same size (4 KiB by
// default, as the door's writes come); each repetition starts from a fresh
// screen and the best time of each is kept. libvterm runs in 8-bit mode,
// since the stream is code page 437 bytes, not UTF-8. MB is 10^6 bytes.
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "door/screen.h"
#include "platform/console.h"
#include "tests/bench/split_mix64.h"

namespace {

constexpr double kMegabyte = 1e6;

// Writes BBS-style screens: framed boxes, coloured text and card rows, with
// the SGR, cursor and erase sequences door screens and ANSI art use. Text
// bytes avoid 80h..9Fh, which an 8-bit terminal takes as C1 controls (9Bh
// is CSI): libvterm would read the stream differently from the door.
class StreamWriter {
 public:
  explicit StreamWriter(uint64_t seed) : rng_{seed} {}

  std::string Make(size_t size) {
    out_.reserve(size + 4096);
    while (out_.size() < size) Block();
    out_.resize(size);
    return std::move(out_);
  }

 private:
  void Esc(const std::string& body) { out_ += "\x1b["; out_ += body; }
  void Num(int n) { out_ += std::to_string(n); }
  void Byte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
  void Bytes(uint8_t b, int n) { out_.append(static_cast<size_t>(n), static_cast<char>(b)); }
  void LineEnd() { out_ += "\r\n"; }

  void Goto(int row, int column) {
    Esc("");
    Num(row);
    out_ += ';';
    Num(column);
    out_ += 'H';
  }

  // Both forms of colour change that door screens send: the full reset form
  // ESC[0;1;33;44m and the short one ESC[1;32m.
  void Colour() {
    if (rng_.OneIn(2)) {
      Esc("0;");
      if (rng_.OneIn(2)) out_ += "1;";
      if (rng_.OneIn(16)) out_ += "5;";
      out_ += '3';
      Num(rng_.Below(8));
      out_ += ";4";
      Num(rng_.Below(8));
      out_ += 'm';
    } else {
      Esc(rng_.OneIn(2) ? "1;3" : "0;3");
      Num(rng_.Below(8));
      out_ += 'm';
    }
  }

  void Word() {
    static constexpr std::string_view kWords[] = {
        "Jacks",   "or",     "Better", "Full",    "House",  "Flush",
        "Straight", "Royal", "Pair",   "Two",     "Three",  "Kind",
        "credits", "bet",    "draw",   "hold",    "deal",   "the",
        "Player",  "score",  "turns",  "left",    "today",  "Poker",
        "Talvo",   "Sysop",  "caller", "minutes", "won",    "lost"};
    if (rng_.OneIn(12)) {
      // A CP437 word: accented capitals and Greek letters of A0h..AFh and
      // E0h..EFh.
      for (int i = rng_.Between(2, 7); i > 0; --i)
        Byte(static_cast<uint8_t>(rng_.OneIn(2) ? 0xA0 + rng_.Below(16)
                                                : 0xE0 + rng_.Below(16)));
    } else {
      out_ += kWords[rng_.Below(static_cast<int>(std::size(kWords)))];
    }
  }

  // Words up to about `width` columns, with colour changes between them.
  void Text(int width) {
    int used = 0;
    while (used < width) {
      if (rng_.OneIn(5)) Colour();
      size_t start = out_.size();
      Word();
      used += static_cast<int>(out_.size() - start) + 1;
      out_ += ' ';
    }
  }

  void Card() {
    static constexpr std::string_view kRanks[] = {"A", "2", "3", "4", "5", "6", "7",
                                                  "8", "9", "10", "J", "Q", "K"};
    uint8_t suit = static_cast<uint8_t>(3 + rng_.Below(4));
    // Hearts and diamonds in red, clubs and spades in black, on white.
    Esc(suit <= 4 ? "0;31;47m" : "0;30;47m");
    out_ += kRanks[rng_.Below(13)];
    Byte(suit);
  }

  void ClearScreen() {
    Esc("0m");
    Esc("2J");
  }

  // A double-line frame with text inside.
  void Box() {
    int width = rng_.Between(20, 60);
    int height = rng_.Between(3, 10);
    int row = rng_.Between(1, 23 - height - 1);
    int column = rng_.Between(1, 80 - width - 1);
    Esc("0;1;33;44m");
    Goto(row, column);
    Byte(0xC9);
    Bytes(0xCD, width);
    Byte(0xBB);
    for (int i = 1; i <= height; ++i) {
      Goto(row + i, column);
      Byte(0xBA);
      Esc("1;37m");
      size_t start = out_.size();
      Word();
      out_ += ' ';
      Word();
      int shown = static_cast<int>(out_.size() - start);
      if (shown < width) Bytes(' ', width - shown);
      Esc("1;33m");
      Byte(0xBA);
    }
    Goto(row + height + 1, column);
    Byte(0xC8);
    Bytes(0xCD, width);
    Byte(0xBC);
  }

  // Lines of running text, some cleared to their end, some indented by TAB.
  void Paragraph() {
    for (int i = rng_.Between(2, 8); i > 0; --i) {
      if (rng_.OneIn(6)) out_ += '\t';
      Text(rng_.Between(30, 70));
      if (rng_.OneIn(2)) Esc("K");
      LineEnd();
    }
  }

  // The five cards of a hand, spaced with cursor-forward moves.
  void Hand() {
    Goto(rng_.Between(1, 23), rng_.Between(1, 20));
    for (int i = 0; i < 5; ++i) {
      Card();
      Esc("0;37;40m");
      Esc("");
      Num(rng_.Between(2, 6));
      out_ += 'C';
    }
    LineEnd();
  }

  // A table row: single-line rule and columns split by vertical bars.
  void Table() {
    Esc("0;36m");
    Bytes(0xC4, rng_.Between(40, 78));
    LineEnd();
    for (int i = rng_.Between(1, 4); i > 0; --i) {
      Byte(0xB3);
      for (int column = 0; column < 4; ++column) {
        Esc("1;32m");
        Word();
        out_ += '\t';
        Esc("0;36m");
        Byte(0xB3);
      }
      LineEnd();
    }
    // Shade bytes, as status panels and ANSI art fill with them.
    Esc("0;1;30;40m");
    for (int i = rng_.Between(10, 70); i > 0; --i)
      Byte(static_cast<uint8_t>(0xB0 + rng_.Below(3)));
    LineEnd();
  }

  void Block() {
    int pick = rng_.Below(40);
    if (pick == 0)
      ClearScreen();
    else if (pick < 10)
      Box();
    else if (pick < 25)
      Paragraph();
    else if (pick < 32)
      Hand();
    else
      Table();
  }

  SplitMix64 rng_;
  std::string out_;
};

bool ReadFile(const char* path, std::string& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFile(const char* path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A fresh door screen: blank, attribute 07h, output window rows 1..23.
void ResetDoorScreen() {
  LocalWrite("\x18");  // ends a sequence the previous run left open
  platform::ConsoleWindow(1, 1, 80, 25);
  platform::ConsoleSetTextAttr(0x07);
  platform::ConsoleClrScr();
  platform::ConsoleWindow(1, 1, 80, 23);
}

double TimeDoor(const std::vector<std::string>& pieces) {
  ResetDoorScreen();
  Clock::time_point start = Clock::now();
  for (const std::string& piece : pieces) LocalWrite(piece);
  return Seconds(start);
}

// A checksum of the door's screen, printed so that the work is seen to be
// done and two runs on the same file can be compared.
uint32_t DoorScreenSum() {
  uint32_t sum = 0;
  for (const platform::Cell& cell : platform::ScreenMemory())
    sum = sum * 31u + (uint32_t{cell.ch} << 8 | cell.attr);
  return sum;
}

double TimeVterm(const std::string& data, size_t piece, uint32_t& sum) {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  Clock::time_point start = Clock::now();
  for (size_t at = 0; at < data.size(); at += piece)
    vterm_input_write(vt, data.data() + at, std::min(piece, data.size() - at));
  double seconds = Seconds(start);
  sum = 0;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      sum = sum * 31u + cell.chars[0];
    }
  vterm_free(vt);
  return seconds;
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_ansi --generate FILE SIZE_MB\n"
               "       bench_ansi [--repeat N] [--piece BYTES] FILE\n");
  return 2;
}

int Generate(const char* path, const char* sizeText) {
  char* end = nullptr;
  double megabytes = std::strtod(sizeText, &end);
  if (end == sizeText || *end != '\0' || megabytes <= 0) return Usage();
  std::string data =
      StreamWriter{0x7A1E0D00Cu}.Make(static_cast<size_t>(megabytes * kMegabyte));
  if (!WriteFile(path, data)) {
    std::fprintf(stderr, "bench_ansi: cannot write %s\n", path);
    return 1;
  }
  std::printf("wrote %zu bytes to %s\n", data.size(), path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--generate") return Generate(argv[2], argv[3]);

  int repeat = 5;
  size_t piece = 4096;
  const char* path = nullptr;
  for (size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--repeat" || args[i] == "--piece") && i + 1 < args.size()) {
      long value = std::strtol(argv[i + 2], nullptr, 10);
      if (value < 1) return Usage();
      if (args[i] == "--repeat")
        repeat = static_cast<int>(value);
      else
        piece = static_cast<size_t>(value);
      ++i;
    } else if (path == nullptr && !args[i].starts_with("--")) {
      path = argv[i + 1];
    } else {
      return Usage();
    }
  }
  if (path == nullptr) return Usage();

  std::string data;
  if (!ReadFile(path, data) || data.empty()) {
    std::fprintf(stderr, "bench_ansi: cannot read %s (or it is empty)\n", path);
    return 1;
  }
  // The door's pieces are cut before timing: the interpreter's time should
  // not include copying the file into strings.
  std::vector<std::string> pieces;
  for (size_t at = 0; at < data.size(); at += piece) pieces.push_back(data.substr(at, piece));

  double bestDoor = 1e300;
  double bestVterm = 1e300;
  uint32_t vtermSum = 0;
  for (int i = 0; i < repeat; ++i) {
    // Alternating the order keeps either side from always running on a
    // warm or a cold cache.
    if (i % 2 == 0) {
      bestDoor = std::min(bestDoor, TimeDoor(pieces));
      bestVterm = std::min(bestVterm, TimeVterm(data, piece, vtermSum));
    } else {
      bestVterm = std::min(bestVterm, TimeVterm(data, piece, vtermSum));
      bestDoor = std::min(bestDoor, TimeDoor(pieces));
    }
  }

  double megabytes = static_cast<double>(data.size()) / kMegabyte;
  double doorRate = megabytes / bestDoor;
  double vtermRate = megabytes / bestVterm;
  double ratio = doorRate / vtermRate;
  std::printf("input        %s: %zu bytes, %zu-byte pieces, best of %d\n", path,
              data.size(), piece, repeat);
  std::printf("LocalWrite   %9.1f MB/s  (screen sum %08x)\n", doorRate, DoorScreenSum());
  std::printf("libvterm     %9.1f MB/s  (screen sum %08x)\n", vtermRate, vtermSum);
  std::printf("ratio        %9.2f x  (goal: at least 2.00 x, %s)\n", ratio,
              ratio >= 2.0 ? "met" : "NOT met");
  return 0;
}
