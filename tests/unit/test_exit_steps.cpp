// The program's end: the exit steps main() set run in their order, once,
// each given the exit code, before the process ends with that code.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/process.h"

namespace {

using ::testing::ExitedWithCode;

void StepA(int code) { std::fprintf(stderr, "[a %d]", code); }
void StepB(int code) { std::fprintf(stderr, "[b %d]", code); }
// A step that ends the program itself, as a failed save does.
void StepHaltingAgain(int code) {
  std::fprintf(stderr, "[again %d]", code);
  platform::Halt(7);
}

TEST(ExitSteps, RunInTheirOrderEachGivenTheCode) {
  EXPECT_EXIT(
      {
        platform::SetExitSteps({StepA, StepB});
        platform::Halt(3);
      },
      ExitedWithCode(3), "^\\[a 3\\]\\[b 3\\]$");
}

TEST(ExitSteps, TheLastListSetIsTheOneThatRuns) {
  EXPECT_EXIT(
      {
        platform::SetExitSteps({StepA});
        platform::SetExitSteps({StepB});
        platform::Halt(0);
      },
      ExitedWithCode(0), "^\\[b 0\\]$");
  EXPECT_EXIT(
      {
        platform::SetExitSteps({StepA});
        platform::SetExitSteps({});
        platform::Halt(4);
      },
      ExitedWithCode(4), "^$");
}

TEST(ExitSteps, AStepThatEndsTheProgramAgainSkipsTheRest) {
  EXPECT_EXIT(
      {
        platform::SetExitSteps({StepA, StepHaltingAgain, StepB});
        platform::Halt(255);
      },
      ExitedWithCode(7), "^\\[a 255\\]\\[again 255\\]$");
}

TEST(ExitSteps, ARunTimeErrorRunsThemBeforeItIsSaid) {
  EXPECT_EXIT(
      {
        platform::SetExitSteps({StepA});
        platform::RunError(101);
      },
      ExitedWithCode(101), "^\\[a 101\\][^\n]*: run-time error 101 \\(write error\\)\n$");
}

}  // namespace
