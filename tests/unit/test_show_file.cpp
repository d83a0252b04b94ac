#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "door/show_file.h"
#include "support/door_fixture.h"
#include "utility/text_file.h"

namespace {

const std::string kPrompt = "<S>top, <N>onstop, <ENTER> to continue";

class ShowFile : public DoorTest {
 protected:
  // Tests run in parallel processes: each has a file of its own.
  std::string path_ = ::testing::TempDir() + "showfile." +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  void Write(const std::string& contents) {
    std::ofstream(path_, std::ios::binary) << contents;
  }
  void TearDown() override { std::remove(path_.c_str()); }
  static std::string Lines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
};

TEST_F(ShowFile, PagesWithThePromptAndErasesIt) {
  Write(Lines(1, 50));
  Remote(false);
  FakeComReceive("x\r" "\r");
  DoorShowFile(path_, true);
  const std::string& sent = FakeComSent();
  std::string erase;
  for (int i = 0; i < 38; ++i) erase += "\b \b";
  EXPECT_EQ(sent, Lines(1, 24) + kPrompt + erase + Lines(25, 48) + kPrompt +
                      erase + Lines(49, 50));
}

TEST_F(ShowFile, NonstopAndStop) {
  Write(Lines(1, 80));
  Remote(false);
  FakeComReceive("N");
  DoorShowFile(path_, true);
  EXPECT_EQ(Count(FakeComSent(), kPrompt), 1u);
  EXPECT_NE(FakeComSent().find("line 80\r\n"), std::string::npos);

  FakeComReset();
  FakeComReceive("s");
  DoorShowFile(path_, true);
  EXPECT_EQ(FakeComSent(), Lines(1, 24) + kPrompt);
}

TEST_F(ShowFile, PromptInWhiteThenTheColourBack) {
  Write(Lines(1, 24));
  Remote();
  DoorSetColor(3, 1);
  FakeComSent().clear();
  FakeComReceive("\r");
  DoorShowFile(path_, true);
  EXPECT_NE(FakeComSent().find("\x1b[0;1;37;40m" + kPrompt + "\x1b[0;36;44m"),
            std::string::npos);
}

TEST_F(ShowFile, WithoutPauseAndForOddFiles) {
  Remote(false);
  Write("");
  DoorShowFile(path_, false);
  EXPECT_EQ(FakeComSent(), "\r\n");  // an empty file shows one empty line

  FakeComReset();
  Write(std::string(300, 'x') + "\nshort\rlast");
  DoorShowFile(path_, false);
  EXPECT_EQ(FakeComSent(), std::string(255, 'x') + "\r\nshort\r\nlast\r\n");

  FakeComReset();
  Write(Lines(1, 30) + "\x1a" "after the end");
  DoorShowFile(path_, false);
  EXPECT_EQ(FakeComSent(), Lines(1, 30));

  SetUp();
  Remote(false);
  Write(std::string("a\0b", 3));
  DoorShowFile(path_, false);
  EXPECT_EQ(FakeComSent(), std::string("a\0b\r\n", 5));
  EXPECT_EQ(RowText(1).substr(0, 3), "ab ");  // NUL shows nothing locally

  FakeComReset();
  DoorShowFile(path_ + ".missing", true);
  DoorShowFile(::testing::TempDir(), true);  // a directory
  EXPECT_EQ(FakeComSent(), "");
}

// Files larger than the piece the file is read in: the lines are those the
// text-file reader makes of the whole file, whatever falls on the seams.
TEST_F(ShowFile, LinesAcrossTheSeamsOfTheFileAsTheTextReaderMakesThem) {
  constexpr size_t kSeam = 65536;
  const std::string fill(kSeam - 1, 'f');
  const struct {
    const char* what;
    std::string contents;
  } kFiles[] = {
      {"CR LF split by the seam", fill + "\r\nnext\r\n"},
      {"CR last before the seam, no LF", fill + "\rnext"},
      {"LF first after the seam", std::string(kSeam, 'g') + "\nnext"},
      {"a long line over two seams", std::string(2 * kSeam + 300, 'h') + "\r\nafter"},
      {"1Ah in the second piece", fill + "\r\nmore\r\n\x1a" "hidden\r\n"},
      {"1Ah first of the second piece", std::string(kSeam, 'i') + "\x1a" "hidden"},
      {"an empty line on the seam", fill + "\n\n\nlast\n"},
  };
  Remote(false);
  for (const auto& file : kFiles) {
    SCOPED_TRACE(file.what);
    FakeComReset();
    Write(file.contents);
    DoorShowFile(path_, false);
    std::string expected;
    TextReader reader(file.contents);
    do {
      expected += reader.ReadLine(255) + "\r\n";
    } while (!reader.Eof());
    EXPECT_TRUE(FakeComSent() == expected)
        << FakeComSent().size() << " bytes sent, " << expected.size() << " expected";
  }
}

}  // namespace

