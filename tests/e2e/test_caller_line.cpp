// The caller's line on standard input and output: the caller's keys, and
// the loss of carrier before and during a key wait.
#include <signal.h>

#include <gtest/gtest.h>

#include "tests/e2e/hang_ups.h"
#include "tests/e2e/probe.h"

using harness::Process;
using namespace std::literals;

namespace {

TEST(CallerLine, CallersBytesArriveUntranslated) {
  // A terminal's arrow key is its escape sequence, one byte per key read.
  Process door(e2e::OnLine({"write:ready", "keys"}));
  ASSERT_TRUE(door.WaitForLineOutput("ready")) << harness::Printable(door.LineOutput());
  door.SendLine("a\x1b[A\x00\xff\r"sv);
  door.SendLine("q");
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(harness::Printable(door.LineOutput()),
            harness::Printable("ready[61][1B][5B][41][00][FF][0D][71]" + e2e::kGrey));
}

TEST(CallerLine, NoCarrierAtTheKeyWaitEndsTheCallWithTheMessage) {
  harness::Options options = e2e::OnLine({"write:hello", "key", "write:after"});
  options.lineInputClosed = true;
  Process door(options);
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(harness::Printable(door.LineOutput()),
            harness::Printable("hello" + e2e::ExitMessageBytes(e2e::kCarrierMessage) + e2e::kGrey));
}

TEST(CallerLine, HangUpDuringAKeyWaitEndsTheCallAtOnce) {
  // Without a faked clock the idle limit is three real minutes away: an end
  // within the harness's timeout comes from the hang-up.
  for (const e2e::HangUp& c : e2e::kLineHangUps) {
    SCOPED_TRACE(c.name);
    Process door(e2e::OnLine({"write:waiting", "key", "write:after"}));
    ASSERT_TRUE(door.WaitForLineOutput("waiting")) << harness::Printable(door.LineOutput());
    c.act(door);
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(harness::Printable(door.LineOutput()),
              harness::Printable("waiting" + e2e::ExitMessageBytes(e2e::kCarrierMessage) +
                                 e2e::kGrey));
  }
}

TEST(CallerLine, StatusLineNeverReachesTheCaller) {
  Process door(e2e::OnLine({"status", "halt:0"}));
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(harness::Printable(door.LineOutput()), harness::Printable(e2e::kGrey));
}

}  // namespace
