// pz-run as a process for the tests: run in a folder of its own with a
// private TMPDIR, its output and status captured.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace pz::test {

struct ProcessResult {
  int status = -1;
  std::string out, err;
};

// Runs pz-run in `work` with `args` (quoted for the shell; they may redirect
// standard input) and the environment settings `env` before it. Its TMPDIR is
// `tmp`, which must be empty again afterwards: the private store is removed.
inline ProcessResult RunPzRun(const TempFolder& work, const TempFolder& tmp, const std::string& args,
                              const std::string& env = "LC_ALL=C") {
  std::string command = "cd '" + work.Path() + "' && env " + env + " TMPDIR='" + tmp.Path() + "' '" PZ_RUN "' " +
                        args + " >out.txt 2>err.txt";
  int raw = std::system(command.c_str());
  ProcessResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, work.Read("out.txt"), work.Read("err.txt")};
  EXPECT_TRUE(std::filesystem::is_empty(tmp.Path())) << "the private store was left behind";
  return r;
}

}  // namespace pz::test
