// A caller's name from the drop file is text, never commands: its control
// characters are gone before it is stored in poker.dat, written into the
// bulletins or shown to the next caller.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/probe.h"
#include "tests/e2e/whole_call.h"

namespace {

const std::string kWhen = "2026-01-07 12:00:00";
const std::string kEvil = "\x1b[2J \x1b[5m \x07\"Evil\"";
const std::string kShown = "[2J [5m \"Evil\"";

// Where the text is, it is not the tail of an escape sequence.
testing::AssertionResult HasAsText(const std::string& bytes, const std::string& text) {
  const size_t at = bytes.find(text);
  if (at == std::string::npos)
    return testing::AssertionFailure() << "no " << harness::Printable(text) << " in "
                                       << harness::Printable(bytes);
  if (at > 0 && bytes[at - 1] == '\x1b')
    return testing::AssertionFailure() << "an escape sequence: " << harness::Printable(bytes);
  return testing::AssertionSuccess();
}

TEST(CallerName, EscapeCodesInTheDropFileNeverReachAFileOrAScreen) {
  SKIP_WITHOUT_FAKETIME();
  e2e::Install install;
  install.Caller(kEvil);
  {
    e2e::Call call(install, kWhen);
    e2e::PlayShortCall(call, {});
    EXPECT_EQ(call.Bytes().find(kEvil), std::string::npos);
  }
  const std::string players = install.Read("poker.dat");
  ASSERT_GE(players.size(), 2 * e2e::kSentinel.size());
  EXPECT_EQ(players.substr(e2e::kSentinel.size(), 1 + kShown.size()),
            static_cast<char>(kShown.size()) + kShown);
  for (const std::string& file : {std::string("TopTen.dat"), std::string("Hscore.dat")}) {
    EXPECT_TRUE(HasAsText(install.Read(file), kShown)) << file;
    EXPECT_EQ(install.Read(file).find('\x07'), std::string::npos) << file;
  }
  // Neither bulletin blinks or rings, and only the ANSI one clears the
  // screen, once, at its top.
  auto count = [](const std::string& bytes, const std::string& what) {
    size_t n = 0;
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
    return n;
  };
  const std::string plain = install.Read("poker.asc");
  const std::string ansi = install.Read("poker.ans");
  EXPECT_TRUE(HasAsText(plain, kShown));
  EXPECT_TRUE(HasAsText(ansi, kShown));
  EXPECT_EQ(count(plain, "\x1b[2J") + count(plain, "\x1b[5m") + count(plain, "\x07"), 0u)
      << harness::Printable(plain);
  EXPECT_EQ(count(ansi, "\x1b[2J"), 1u) << harness::Printable(ansi);
  EXPECT_EQ(count(ansi, "\x1b[5m") + count(ansi, "\x07"), 0u) << harness::Printable(ansi);

  // The next caller sees the name as text where the high score is shown.
  install.Caller("Ann Caller");
  e2e::Call next(install, kWhen);
  bool seen = false;
  e2e::PlayShortCall(next, {}, [&](const std::string& what, const harness::Screen& s) {
    if (what != "high score") return;
    seen = s.Contains(kShown);
    EXPECT_TRUE(seen) << s.Dump();
  });
  EXPECT_TRUE(HasAsText(next.Bytes(), kShown));
  EXPECT_EQ(next.Bytes().find(kEvil), std::string::npos);
  EXPECT_EQ(next.Bytes().find('\x07'), std::string::npos);
}

}  // namespace
