// Text files shown to a caller on the line, with and without the page
// prompt, byte for byte.
#include <gtest/gtest.h>

#include "tests/e2e/probe.h"

using harness::Process;

namespace {

const std::string kPrompt = "<S>top, <N>onstop, <ENTER> to continue";

// A line of the file as the caller gets it through DoorWriteLn, with
// grey the colour in force.
std::string ShownLine(const std::string& text, const std::string& colour = e2e::kGrey) {
  return text + e2e::kGrey + "\r\n" + colour;
}

std::string FiftyLines() {
  std::string file;
  for (int i = 1; i <= 50; ++i) file += "Line " + std::to_string(i) + "\r\n";
  return file;
}

std::string PromptBytes() { return e2e::kWhite + kPrompt + e2e::kGrey; }

// One backspace, space, backspace for each of the 38 characters of kPrompt, so the count must
// follow any change to that text. The colour sequences around the prompt take no screen cells and
// are not counted.
std::string Erased() {
  std::string bytes;
  for (int i = 0; i < 38; ++i) bytes += "\b \b";
  return bytes;
}

TEST(ShowFile, PagePromptAfterEveryTwentyFourLines) {
  struct Case {
    const char* name;
    std::string firstAnswer, secondAnswer;  // "" when no prompt is expected
  };
  const Case cases[] = {
      {"Enter continues", "\r", "\r"},
      {"other keys are ignored", "x5\r", "\r"},
      {"N shows the rest without stopping", "n", ""},
      {"S stops at once", "S", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::TempDir dir;
    dir.Write("page.txt", FiftyLines());
    Process door(e2e::OnLine({"page:" + dir.File("page.txt"), "write:done"}));
    ASSERT_TRUE(door.WaitForLineOutput(kPrompt)) << harness::Printable(door.LineOutput());
    EXPECT_EQ(door.LineOutput().find("Line 25"), std::string::npos) << "no wait at the prompt";
    door.SendLine(c.firstAnswer);
    if (!c.secondAnswer.empty()) {
      ASSERT_TRUE(door.WaitForLineOutput("Line 48" + e2e::kGrey + "\r\n" + e2e::kGrey +
                                         PromptBytes()))
          << harness::Printable(door.LineOutput());
      door.SendLine(c.secondAnswer);
    }
    EXPECT_EQ(door.WaitExit(), 0);

    std::string expected;
    for (int i = 1; i <= 50; ++i) {
      expected += ShownLine("Line " + std::to_string(i));
      // Fifty lines give stops after 24 and 48. Enter meets both, N only the first. S breaks out
      // before Erased() is added, so its prompt stays on screen and "done" follows it directly.
      if (i == 24 || (i == 48 && !c.secondAnswer.empty())) {
        expected += PromptBytes();
        if (c.firstAnswer == "S") break;
        expected += Erased();
      }
    }
    expected += "done" + e2e::kGrey;
    EXPECT_EQ(harness::Printable(door.LineOutput()), harness::Printable(expected));
  }
}

TEST(ShowFile, FileBytesGoOutUnchangedWithoutPausing) {
  harness::TempDir dir;
  const std::string red = "\x1b[0;1;31;40m";
  std::string file = "first\r\n\x1b[1;31mred\r\nafter\r\n" + std::string(300, 'x') + "\r\n";
  for (int i = 0; i < 30; ++i) file += "more\r\n";
  dir.Write("screen.ans", file);
  // The missing file must add no bytes and must not stop the commands after it. Of the 300 x's,
  // 255 are expected and the other 45 do not appear.
  Process door(e2e::OnLine({"show:" + dir.File("screen.ans"), "show:" + dir.File("missing.ans"),
                            "write:done"}));
  EXPECT_EQ(door.WaitExit(), 0);
  // Each line end puts back the colour the file's own sequence set.
  std::string expected = ShownLine("first") + ShownLine("\x1b[1;31mred", red) +
                         ShownLine("after", red) + ShownLine(std::string(255, 'x'), red);
  for (int i = 0; i < 30; ++i) expected += ShownLine("more", red);
  expected += "done" + e2e::kGrey;
  EXPECT_EQ(harness::Printable(door.LineOutput()), harness::Printable(expected));
}

}  // namespace
