// One run of a program to its end with its input closed: what sysop
// commands and installed programs are tested with.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace e2e {

// What a run did: its exit code, standard output and standard error.
struct Outcome {
  std::optional<int> code;
  std::string out;
  std::string err;
};

inline Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& workdir) {
  harness::Options options;
  options.program = program;
  options.args = args;
  options.workdir = workdir;
  options.stdio = harness::Stdio::kLinePipes;
  options.lineInputClosed = true;
  harness::Process process(options);
  Outcome run;
  run.code = process.WaitExit();
  run.out = process.LineOutput();
  run.err = process.ErrorOutput();
  return run;
}

}  // namespace e2e
