#include "utility/text_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "utility/door_config_file.h"

namespace {

using namespace std::string_literals;

// Reads lines until the end of the file (with a bound, so that a reader that
// stops moving fails the test instead of hanging it).
std::vector<std::string> AllLines(TextReader& reader, size_t maxLength = 255) {
  std::vector<std::string> lines;
  while (!reader.Eof() && lines.size() < 1000) lines.push_back(reader.ReadLine(maxLength));
  return lines;
}

TEST(TextReader, ReadsEveryKindOfLineEndAlike) {
  struct Case {
    const char* name;
    std::string contents;
    bool ctrlZEnds;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"CR LF", "one\r\ntwo\r\n", true, {"one", "two"}},
      {"LF", "one\ntwo\n", true, {"one", "two"}},
      {"lone CR", "one\rtwo\r", true, {"one", "two"}},
      {"no final line end", "one\r\ntwo", true, {"one", "two"}},
      {"LF without final line end", "one\ntwo", true, {"one", "two"}},
      {"CR at the very end", "one\r", true, {"one"}},
      {"mixed", "a\r\nb\nc\rd", true, {"a", "b", "c", "d"}},
      {"empty lines CR LF", "a\r\n\r\nb\r\n", true, {"a", "", "b"}},
      {"empty lines LF", "a\n\nb\n", true, {"a", "", "b"}},
      {"LF CR is two line ends", "a\n\rb", true, {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", true, {"a", "", "b"}},
      {"only a line end", "\r\n", true, {""}},
      {"empty file", "", true, {}},
      {"spaces and tabs kept", "  a\tb  \r\n", true, {"  a\tb  "}},
      {"NUL and high bytes", "a\0b\xFF\xDB\r\nz"s, true, {"a\0b\xFF\xDB"s, "z"}},
      {"Ctrl-Z ends the file", "a\r\nb\x1A" "c\r\nd\r\n", true, {"a", "b"}},
      {"Ctrl-Z at the start", "\x1A" "a\r\n", true, {}},
      {"Ctrl-Z after CR", "a\r\x1A\nb", true, {"a"}},
      {"Ctrl-Z as a byte", "a\r\nb\x1A" "c\r\nd\r\n", false, {"a", "b\x1A" "c", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader(c.contents, c.ctrlZEnds);
    EXPECT_EQ(AllLines(reader), c.lines);
    EXPECT_TRUE(reader.Eof());
    EXPECT_EQ(reader.ReadLine(), "");
  }
}

TEST(TextReader, CutsLongLinesAndSkipsTheirRest) {
  struct Case {
    size_t length;
    size_t maxLength;
    size_t expectedLength;
  };
  const Case cases[] = {
      {300, 255, 255}, {255, 255, 255}, {256, 255, 255}, {10, 0, 0},
      {100000, 255, 255}, {100000, 200000, 100000}, {0, 255, 0},
  };
  for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(std::string(lineEnd)) + " length " +
                   std::to_string(c.length) + " cut at " + std::to_string(c.maxLength));
      std::string contents;
      for (size_t i = 0; i < c.length; ++i) contents.push_back(static_cast<char>('a' + i % 26));
      TextReader reader(contents + lineEnd + "next" + lineEnd);
      EXPECT_EQ(reader.ReadLine(c.maxLength), contents.substr(0, c.expectedLength));
      EXPECT_EQ(reader.ReadLine(c.maxLength), std::string("next").substr(0, c.maxLength));
      EXPECT_TRUE(reader.Eof());
    }
  }
}

TEST(TextReader, ReadsTheDefaultLineOfAtMost255Characters) {
  TextReader reader(std::string(300, 'x') + "\r\nrest");
  EXPECT_EQ(reader.ReadLine(), std::string(255, 'x'));
  EXPECT_EQ(reader.ReadLine(), "rest");
}

// One step of a script run against a reader, with what it must give.
struct Step {
  enum class Kind { Line, Integer, Real } kind;
  bool ok = true;
  int64_t integer = 0;
  double real = 0;
  std::string line;
};

Step Int(int64_t value) { return {Step::Kind::Integer, true, value, 0, {}}; }
Step IntFails() { return {Step::Kind::Integer, false, 0, 0, {}}; }
Step Real(double value) { return {Step::Kind::Real, true, 0, value, {}}; }
Step RealFails() { return {Step::Kind::Real, false, 0, 0, {}}; }
Step Line(std::string text) { return {Step::Kind::Line, true, 0, 0, std::move(text)}; }

struct Script {
  const char* name;
  std::string contents;
  std::vector<Step> steps;
  bool ctrlZEnds = true;
};

void RunScript(const Script& script) {
  SCOPED_TRACE(script.name);
  TextReader reader(script.contents, script.ctrlZEnds);
  for (size_t i = 0; i < script.steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    const Step& step = script.steps[i];
    switch (step.kind) {
      case Step::Kind::Line:
        EXPECT_EQ(reader.ReadLine(), step.line);
        break;
      case Step::Kind::Integer: {
        int64_t value = -1;
        EXPECT_EQ(reader.ReadInteger(value), step.ok);
        EXPECT_EQ(value, step.integer);
        break;
      }
      case Step::Kind::Real: {
        double value = -1;
        EXPECT_EQ(reader.ReadReal(value), step.ok);
        EXPECT_DOUBLE_EQ(value, step.real);
        break;
      }
    }
  }
}

TEST(TextReader, ReadsIntegersAsTokensAndSkipsTheRestOfTheLine) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const Script scripts[] = {
      {"trailing words", "2400 BAUD,N,8,1\r\nCOM2\r\n", {Int(2400), Line("COM2")}},
      {"one per line CR LF", "1\r\n-2\r\n+3\r\n", {Int(1), Int(-2), Int(3), Int(0)}},
      {"one per line LF", "1\n-2\n+3", {Int(1), Int(-2), Int(3), Int(0)}},
      {"one per line CR", "1\r-2\r+3\r", {Int(1), Int(-2), Int(3), Int(0)}},
      {"more numbers on a line", "1 2 3\r\n4\r\n", {Int(1), Int(4)}},
      {"empty lines before", "\r\n\r\n  \t 42\r\nafter", {Int(42), Line("after")}},
      {"empty line takes the next", "7\r\n\r\n8\r\n", {Int(7), Int(8)}},
      {"blank line takes the next", "\n  \n 9 \n", {Int(9)}},
      {"tab ends the token", "\t-7\tminutes\n8", {Int(-7), Int(8)}},
      {"end of file", "", {Int(0), Int(0), Line("")}},
      {"only blanks", " \r\n\t\r\n ", {Int(0)}},
      {"line after the last number", "5", {Int(5), Line("")}},
      {"letters after digits", "12abc\r\n7\r\n", {IntFails(), Int(7)}},
      {"too big", "99999999999999999999\r\n3", {IntFails(), Int(3)}},
      {"int64 max", "9223372036854775807", {Int(kMax)}},
      {"int64 min", "-9223372036854775808", {Int(kMin)}},
      {"one past int64 max", "9223372036854775808", {IntFails()}},
      {"one past int64 min", "-9223372036854775809", {IntFails()}},
      {"leading zeros", "000000000000000000000000042", {Int(42)}},
      {"lone sign", "-\r\n+\r\n", {IntFails(), IntFails()}},
      {"two signs", "+-5\r\n--5\r\n", {IntFails(), IntFails()}},
      {"a fraction", "1.5\r\n", {IntFails()}},
      {"hexadecimal", "0x10\r\n$10\r\n", {IntFails(), IntFails()}},
      {"comma", "1,000\r\n", {IntFails()}},
      {"NUL in the token", "1\0" "2\r\n3"s, {IntFails(), Int(3)}},
      {"Ctrl-Z ends the token and file", "5\x1A" "7\r\n", {Int(5), Int(0)}},
      {"Ctrl-Z as a byte", "5\x1A" "7\r\n8", {IntFails(), Int(8)}, false},
  };
  for (const Script& script : scripts) RunScript(script);
}

TEST(TextReader, ReadsRealsInPlainAndExponentForm) {
  const Script scripts[] = {
      {"score file form", " 1.23456700000000E+0006\r\n 1.00000000000000E+0003\r\n",
       {Real(1234567.0), Real(1000.0), Real(0)}},
      {"zero", "0\r\n", {Real(0)}},
      {"plain forms", "-2.5\r\n+3\r\n42\r\n", {Real(-2.5), Real(3), Real(42)}},
      {"exponents", "1e5\n-2.5e-3\n7E+2\n", {Real(1e5), Real(-2.5e-3), Real(700)}},
      {"trailing words", " 1.5E+0002 dollars\r\nName\r\n", {Real(150), Line("Name")}},
      {"empty lines before", "\r\n\r\n 2.5\r\n", {Real(2.5)}},
      {"no digit after the point", "1.\r\n", {RealFails()}},
      {"no digit before the point", ".5\r\n", {RealFails()}},
      {"no exponent digits", "1e\r\n1e+\r\n", {RealFails(), RealFails()}},
      {"two points", "1.2.3\r\n", {RealFails()}},
      {"comma", "1,5\r\n", {RealFails()}},
      {"words", "abc\r\ninf\r\nnan\r\n0x1p3\r\n",
       {RealFails(), RealFails(), RealFails(), RealFails()}},
      {"letters after", "12abc\r\n7\r\n", {RealFails(), Real(7)}},
      {"beyond double", "1E400\r\n", {RealFails()}},
      {"mixed with integers", "3\r\n 2.5E+0001\r\n4", {Int(3), Real(25), Int(4)}},
  };
  for (const Script& script : scripts) RunScript(script);
}

TEST(TextReader, ReportsLineEndsAndEndOfFileByteByByte) {
  TextReader reader("ab\r\nc\n");
  const struct {
    bool eoln;
    bool eof;
    uint8_t byte;
  } steps[] = {
      {false, false, 'a'}, {false, false, 'b'}, {true, false, '\r'}, {true, false, '\n'},
      {false, false, 'c'}, {true, false, '\n'}, {true, true, 0x1A},  {true, true, 0x1A},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("byte " + std::to_string(i + 1));
    EXPECT_EQ(reader.Eoln(), steps[i].eoln);
    EXPECT_EQ(reader.Eof(), steps[i].eof);
    EXPECT_EQ(reader.ReadChar(), steps[i].byte);
  }
}

TEST(TextReader, StopsAtCtrlZOnlyWhenAsked) {
  TextReader ends("a\x1A" "b");
  EXPECT_EQ(ends.ReadChar(), 'a');
  EXPECT_TRUE(ends.Eof());
  EXPECT_TRUE(ends.Eoln());
  EXPECT_EQ(ends.ReadChar(), 0x1A);
  EXPECT_TRUE(ends.Eof());

  TextReader binary("a\x1A" "b", false);
  EXPECT_EQ(binary.ReadChar(), 'a');
  EXPECT_FALSE(binary.Eof());
  EXPECT_EQ(binary.ReadChar(), 0x1A);
  EXPECT_EQ(binary.ReadChar(), 'b');
  EXPECT_TRUE(binary.Eof());
}

// Random bytes, rich in line ends, blanks, digits and NULs, read with every
// operation mixed: the reader always moves on and always reaches the end.
TEST(TextReader, SurvivesArbitraryBytes) {
  std::mt19937 random(1995);
  const std::string likely = "\r\n \t0123456789+-.Ee\x1A"s + '\0';
  for (int round = 0; round < 2000; ++round) {
    const size_t size = random() % 64;
    std::string contents;
    for (size_t i = 0; i < size; ++i) {
      const auto r = random();
      contents.push_back(r % 2 ? likely[r / 2 % likely.size()] : static_cast<char>(r / 2 % 256));
    }
    TextReader reader(contents, round % 2 == 0);
    size_t calls = 0;
    while (!reader.Eof() && calls <= size) {
      ++calls;
      int64_t integer = 0;
      double real = 0;
      switch (random() % 4) {
        case 0: reader.ReadLine(random() % 4); break;
        case 1: reader.ReadInteger(integer); break;
        case 2: reader.ReadReal(real); break;
        default: reader.ReadChar(); break;
      }
    }
    ASSERT_TRUE(reader.Eof()) << testing::PrintToString(contents);
    EXPECT_TRUE(reader.Eoln());
    EXPECT_EQ(reader.ReadLine(), "");
  }
}

}  // namespace

namespace {

// Poker.cfg's five lines, read as the door reads them and written as
// pokerutil writes them.
TEST(DoorConfigFile, WrittenLinesReadBackTheSame) {
  const DoorConfigFile written = {"GAP", "/srv/bbs/node1/", "The VORN BBS", "Ann Sysop", 57600};
  const std::string text = DoorConfigFileText(written);
  EXPECT_EQ(text, "GAP\r\n/srv/bbs/node1/\r\nThe VORN BBS\r\nAnn Sysop\r\n57600\r\n");
  const DoorConfigFile read = ReadDoorConfigFile(text);
  EXPECT_EQ(read.BbsType, written.BbsType);
  EXPECT_EQ(read.DropFilePath, written.DropFilePath);
  EXPECT_EQ(read.BbsName, written.BbsName);
  EXPECT_EQ(read.SysopName, written.SysopName);
  EXPECT_EQ(read.LockedBaudRate, 57600);
  EXPECT_TRUE(read.speedIsNumber);

  const DoorConfigFile unusable = ReadDoorConfigFile("PCB\nC:\\PCB\\\nBBS\nSysop\nfast\n");
  EXPECT_EQ(unusable.BbsType, "PCB");
  EXPECT_EQ(unusable.DropFilePath, "C:\\PCB\\");
  EXPECT_FALSE(unusable.speedIsNumber);
  EXPECT_EQ(unusable.LockedBaudRate, 0);
  // A file that ends before its speed line: not locked.
  const DoorConfigFile shortFile = ReadDoorConfigFile("GAP\nx\n");
  EXPECT_TRUE(shortFile.speedIsNumber);
  EXPECT_EQ(shortFile.LockedBaudRate, 0);
}

}  // namespace
