/*
 * Runs small shell scripts through subprocess_popen and checks the status it returns and the text
 * the child prints. Echo is the callback that feeds and drains the child's pipes, and run_shell
 * wraps the call for scripts run by /bin/sh. The last two tests call subprocess_popen directly,
 * because they choose their own program, environment or path search.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "smtsolver/foundation/Subprocess.h"

namespace {

using brox::os::SubprocessOpts;

// Writes a text to the child's input, closes it, then reads the output to
// its end.
struct Echo : brox::os::SubprocessCommunicateFunc {
  explicit Echo(std::string in, int32_t r = 0) : input(std::move(in)), result(r) {}
  int32_t operator()(int in_fd, int out_fd, int err_fd) override {
    if (in_fd >= 0) {
      FILE* f = brox::os::open_fd(in_fd, "w");
      fputs(input.c_str(), f);
      // Closing the stream also closes in_fd, which gives a reader such as cat its end of file;
      // without it the read loop below would wait forever.
      fclose(f);
    }
    // Output is drained before errors, so the collected text has that order however the child
    // interleaves them. A negative descriptor is skipped.
    for (int fd : {out_fd, err_fd}) {
      if (fd < 0) continue;
      char buf[256];
      ssize_t n;
      while ((n = read(fd, buf, sizeof(buf))) > 0) output.append(buf, static_cast<size_t>(n));
      brox::os::close_fd(fd);
    }
    return result;
  }
  std::string input;
  int32_t result;
  std::string output;
};

int32_t run_shell(const char* script, brox::os::SubprocessCommunicateFunc& comm, int pipes) {
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script),
                  nullptr};
  SubprocessOpts opts;
  opts.pipes = pipes;
  return brox::os::subprocess_popen("/bin/sh", argv, comm, opts);
}

TEST(Subprocess, ExitStatusWithoutPipes) {
  Echo none("");
  EXPECT_EQ(run_shell("exit 0", none, 0), 0);
  EXPECT_EQ(run_shell("exit 3", none, 0), 3);
}

TEST(Subprocess, AChildKilledByASignalIsAFailure) {
  Echo none("");
  // The shell expands $$ to its own pid, so it kills itself; SIGKILL is 9, giving 137.
  EXPECT_EQ(run_shell("kill -KILL $$", none, 0), 128 + 9);
  EXPECT_EQ(run_shell("kill -TERM $$", none, 0), 128 + 15);
}

TEST(Subprocess, CopyingProgramEchoesItsInput) {
  Echo echo("hello\nworld\n");
  EXPECT_EQ(run_shell("cat; echo err >&2", echo, 1 | 2 | 4), 0);
  EXPECT_EQ(echo.output, "hello\nworld\nerr\n");
}

TEST(Subprocess, CommunicateResultTakesPrecedence) {
  Echo failing("", 5);
  EXPECT_EQ(run_shell("exit 3", failing, 0), 5);
  Echo fine("", 0);
  EXPECT_EQ(run_shell("exit 3", fine, 0), 3);
}

TEST(Subprocess, MissingProgramEndsTheChildOnly) {
  // A child that survived a failed exec would return here as a second test process, with a
  // different pid.
  const pid_t self = getpid();
  Echo echo("");
  char* argv[] = {const_cast<char*>("nothing"), nullptr};
  SubprocessOpts opts;
  opts.pipes = 2;
  const int32_t result = brox::os::subprocess_popen("/nonexistent/program", argv, echo, opts);
  EXPECT_NE(result, 0);
  EXPECT_EQ(getpid(), self);
  EXPECT_EQ(echo.output, "");
}

TEST(Subprocess, EnvironmentAndPathSearch) {
  Echo echo("");
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                  const_cast<char*>("echo $GREETING"), nullptr};
  char* envp[] = {const_cast<char*>("GREETING=hi"), const_cast<char*>("PATH=/bin:/usr/bin"),
                  nullptr};
  SubprocessOpts opts;
  opts.pipes = 2;
  opts.envp = envp;
  opts.search_path = true;
  EXPECT_EQ(brox::os::subprocess_popen("sh", argv, echo, opts), 0);
  EXPECT_EQ(echo.output, "hi\n");
}

}  // namespace
