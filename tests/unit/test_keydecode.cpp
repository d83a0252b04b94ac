#include "platform/keydecode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Keys = std::vector<uint8_t>;

// Feeds each piece in its own call, then settles a pending ESC when asked.
Keys Decode(const std::vector<std::string>& feeds, bool timeout = false) {
  platform::KeyDecoder decoder;
  for (const std::string& bytes : feeds) decoder.Feed(bytes);
  if (timeout) decoder.Timeout();
  auto& keys = decoder.Keys();
  return Keys(keys.begin(), keys.end());
}

struct Case {
  const char* name;
  std::vector<std::string> feeds;
  bool timeout;
  Keys keys;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.feeds, c.timeout), c.keys);
  }
}

TEST(KeyDecoder, FunctionKeysOfEveryTerminal) {
  Check({
      {"F1 SS3", {"\x1bOP"}, false, {0, 0x3B}},
      {"F4 SS3", {"\x1bOS"}, false, {0, 0x3E}},
      {"F1 VT220", {"\x1b[11~"}, false, {0, 0x3B}},
      {"F4 VT220", {"\x1b[14~"}, false, {0, 0x3E}},
      {"F1 Linux console", {"\x1b[[A"}, false, {0, 0x3B}},
      {"F5 Linux console", {"\x1b[[E"}, false, {0, 0x3F}},
      {"F5", {"\x1b[15~"}, false, {0, 0x3F}},
      {"F6", {"\x1b[17~"}, false, {0, 0x40}},
      {"F7", {"\x1b[18~"}, false, {0, 0x41}},
      {"F8", {"\x1b[19~"}, false, {0, 0x42}},
      {"F9", {"\x1b[20~"}, false, {0, 0x43}},
      {"F10", {"\x1b[21~"}, false, {0, 0x44}},
      {"F11", {"\x1b[23~"}, false, {0, 0x85}},
      {"F12", {"\x1b[24~"}, false, {0, 0x86}},
  });
}

TEST(KeyDecoder, EditingAndCursorKeys) {
  Check({
      {"Home CSI", {"\x1b[H"}, false, {0, 0x47}},
      {"Home SS3", {"\x1bOH"}, false, {0, 0x47}},
      {"Home VT220", {"\x1b[1~"}, false, {0, 0x47}},
      {"Home rxvt", {"\x1b[7~"}, false, {0, 0x47}},
      {"End CSI", {"\x1b[F"}, false, {0, 0x4F}},
      {"End VT220", {"\x1b[4~"}, false, {0, 0x4F}},
      {"End rxvt", {"\x1b[8~"}, false, {0, 0x4F}},
      {"Up", {"\x1b[A"}, false, {0, 0x48}},
      {"Down SS3", {"\x1bOB"}, false, {0, 0x50}},
      {"Right", {"\x1b[C"}, false, {0, 0x4D}},
      {"Left SS3", {"\x1bOD"}, false, {0, 0x4B}},
      {"PgUp", {"\x1b[5~"}, false, {0, 0x49}},
      {"PgDn", {"\x1b[6~"}, false, {0, 0x51}},
      {"Ins", {"\x1b[2~"}, false, {0, 0x52}},
      {"Del", {"\x1b[3~"}, false, {0, 0x53}},
      {"Shift+Tab", {"\x1b[Z"}, false, {0, 0x0F}},
  });
}

TEST(KeyDecoder, ModifiedKeysTakeTheirOwnScanCodes) {
  Check({
      {"Shift+F6", {"\x1b[17;2~"}, false, {0, 0x59}},
      {"Ctrl+F6", {"\x1b[17;5~"}, false, {0, 0x63}},
      {"Alt+F10", {"\x1b[21;3~"}, false, {0, 0x71}},
      {"Shift+F1 xterm", {"\x1b[1;2P"}, false, {0, 0x54}},
      {"Ctrl+F4 xterm", {"\x1b[1;5S"}, false, {0, 0x61}},
      {"Shift+F1 old xterm", {"\x1bO2P"}, false, {0, 0x54}},
      {"Shift+F12", {"\x1b[24;2~"}, false, {0, 0x88}},
      {"Ctrl+Home", {"\x1b[1;5H"}, false, {0, 0x77}},
      {"Ctrl+Left", {"\x1b[1;5D"}, false, {0, 0x73}},
      {"Shift+Up is Up", {"\x1b[1;2A"}, false, {0, 0x48}},
      {"Shift+F6 rxvt", {"\x1b[17$"}, false, {0, 0x59}},
      {"Ctrl+F7 rxvt", {"\x1b[18^"}, false, {0, 0x64}},
  });
}

TEST(KeyDecoder, AltKeysArriveAsEscapeAndTheKey) {
  Check({
      {"Alt+d", {"\x1b" "d"}, false, {0, 0x20}},
      {"Alt+D", {"\x1b" "D"}, false, {0, 0x20}},
      {"Alt+q", {"\x1bq"}, false, {0, 0x10}},
      {"Alt+M", {"\x1bM"}, false, {0, 0x32}},
      {"Alt+1", {"\x1b" "1"}, false, {0, 0x78}},
      {"Alt+0", {"\x1b" "0"}, false, {0, 0x81}},
      {"Alt+o", {"\x1bo"}, false, {0, 0x18}},
      // ESC O could still be the start of F1..F4 until the wait is over.
      {"Alt+O", {"\x1bO"}, true, {0, 0x18}},
      {"ESC and Enter", {"\x1b\r"}, false, {0x1B, 0x0D}},
  });
}

TEST(KeyDecoder, OrdinaryBytes) {
  Check({
      {"letters and Enter", {"ab\r"}, false, {'a', 'b', 0x0D}},
      {"DEL is the PC Backspace", {"\x7f"}, false, {0x08}},
      {"BS stays", {"\b"}, false, {0x08}},
      {"Ctrl+C", {"\x03"}, false, {0x03}},
      // A bare NUL would read as the start of an extended key.
      {"NUL is Ctrl+@", {"\0x"s}, false, {0, 0x03, 'x'}},
      {"keys around a sequence", {"a\x1b[Ab"}, false, {'a', 0, 0x48, 'b'}},
      {"two sequences in one read", {"\x1b[17~\x1b[18~"}, false, {0, 0x40, 0, 0x41}},
  });
}

TEST(KeyDecoder, Utf8BecomesCodePage437) {
  Check({
      {"e acute", {"\xC3\xA9"}, false, {0x82}},
      {"heart", {"\xE2\x99\xA5"}, false, {0x03}},
      {"full block", {"\xE2\x96\x88"}, false, {0xDB}},
      {"no such glyph", {"\xE2\x82\xAC" "a"}, false, {'a'}},
      {"four-byte character", {"\xF0\x9F\x82\xA1" "a"}, false, {'a'}},
      {"stray continuation", {"\x80" "a"}, false, {'a'}},
      {"Latin-1 byte", {"\xE9" "a"}, false, {'a'}},
      {"overlong slash", {"\xE0\x80\xAF" "a"}, false, {'a'}},
      {"cut short by ESC", {"\xC3\x1b[A"}, false, {0, 0x48}},
  });
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
  Check({
      {"F6 in two", {"\x1b[1", "7~"}, false, {0, 0x40}},
      {"Up after its ESC", {"\x1b", "[A"}, false, {0, 0x48}},
      {"F1 byte by byte", {"\x1b", "O", "P"}, false, {0, 0x3B}},
      {"Linux F2 in two", {"\x1b[", "[B"}, false, {0, 0x3C}},
      {"Alt+D in two", {"\x1b", "d"}, false, {0, 0x20}},
      {"e acute in two", {"\xC3", "\xA9"}, false, {0x82}},
  });
}

TEST(KeyDecoder, LoneEscapeWaitsForTheTimeout) {
  platform::KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_TRUE(decoder.Pending());
  EXPECT_TRUE(decoder.Keys().empty());
  decoder.Timeout();
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(Keys(decoder.Keys().begin(), decoder.Keys().end()), Keys{0x1B});

  Check({
      {"ESC ESC keeps the second", {"\x1b\x1b"}, false, {0x1B}},
      {"ESC ESC then timeout", {"\x1b\x1b"}, true, {0x1B, 0x1B}},
      {"ESC then a key sequence", {"\x1b\x1b[A"}, false, {0x1B, 0, 0x48}},
      {"unfinished sequence dropped", {"\x1b[1;2"}, true, {}},
      {"unfinished UTF-8 dropped", {"\xE2\x99"}, true, {}},
  });
}

TEST(KeyDecoder, UnknownSequencesAndReportsAreSwallowedWhole) {
  Check({
      {"unknown tilde key", {"\x1b[99~x"}, false, {'x'}},
      {"keypad 5", {"\x1b[Ex"}, false, {'x'}},
      {"device attributes reply", {"\x1b[?1;2cx"}, false, {'x'}},
      {"cursor report", {"\x1b[12;40Rx"}, false, {'x'}},
      {"focus in and out", {"\x1b[I\x1b[Ox"}, false, {'x'}},
      {"SGR mouse", {"\x1b[<0;10;5Mx"}, false, {'x'}},
      {"X10 mouse", {"\x1b[M !!x"}, false, {'x'}},
      {"X10 mouse split", {"\x1b[M", " !", "!x"}, false, {'x'}},
      {"bracketed paste marker", {"\x1b[200~x"}, false, {'x'}},
      {"unknown SS3", {"\x1bOjx"}, false, {'x'}},
      {"Linux console unknown", {"\x1b[[Zx"}, false, {'x'}},
      {"garbled, ended by a control byte", {"\x1b[12\r"}, false, {0x0D}},
      {"garbled, ended by a new sequence", {"\x1b[12\x1b[A"}, false, {0, 0x48}},
  });
}

TEST(KeyDecoder, OverlongSequenceIsDroppedToItsEnd) {
  const std::string params(60, '1');
  Check({
      {"in one read", {"\x1b[" + params + "~x"}, false, {'x'}},
      {"in pieces", {"\x1b[" + params.substr(0, 40), params.substr(40) + "~x"}, false, {'x'}},
  });
  platform::KeyDecoder decoder;
  decoder.Feed("\x1b[" + params);
  EXPECT_TRUE(decoder.Pending());
  decoder.Timeout();
  decoder.Feed("12");
  EXPECT_EQ(Keys(decoder.Keys().begin(), decoder.Keys().end()), (Keys{'1', '2'}));
}

}  // namespace
