/*
 * Runs shell commands in a fresh environment and compares the exact text they leave behind. The
 * fixture points output and error at temporary files, which contents() reads back. Most tests
 * drive the shell with Cmd_CommandExecute, and the history tests first record lines by sourcing a
 * script with -i. Signals, environment variables, standard input and the loaded-model hook belong
 * to the whole process, so whatever changes them has to put them back.
 */
#include "korvu/shell/cmd/cmd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"

namespace {

// Fills the quit slot for the entries below that have nothing to undo.
void no_quit(KorvuEnv_ptr) {}

// Pairs of start and stop functions. The number of rows is passed to KorvuCore_init by hand, so a
// new row has to be counted there too.
FP_V_E core_pairs[][2] = {
    {Cmd_init_cmd, Cmd_quit_cmd},
    {cinit_AddCmd, no_quit},
    {Opt_Cmd_init, no_quit},
};

// A command that is interrupted while it runs and never polls itself.
int raise_interrupt(KorvuEnv_ptr, int, char**) {
  // raise() returns only after the handler has run, so this command still ends with 0. The shell
  // itself has to notice the interrupt afterwards.
  raise(SIGINT);
  return 0;
}

// A command whose long loop polls for interrupts.
int interrupted_loop(KorvuEnv_ptr env, int, char**) {
  raise(SIGINT);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  // The first poll is expected to leave the command, so the return value below does not decide the
  // outcome.
  for (int i = 0; i < 1000; ++i) ErrorMgr_check_interrupt(errors);
  return 0;
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KorvuCore_init_data();
    // The tool name also appears in the messages, in TESK_LIBRARY_PATH and in master.teskrc, which
    // the tests spell out.
    KorvuCore_set_tool_name("tesk");
    env = KorvuEnv_create();
    KorvuCore_init(env, core_pairs, 3);
    opts = node_env_options(env);
    unset_batch(opts);
    out = tmpfile();
    err = tmpfile();
    StreamMgr_set_output_stream(streams(), out);
    StreamMgr_set_error_stream(streams(), err);
  }
  void TearDown() override {
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
    // The handler is process-wide, so the default is put back for whatever runs next.
    signal(SIGINT, SIG_DFL);
  }

  StreamMgr_ptr streams() { return node_env_streams(env); }

  static std::string contents(FILE* f) {
    // Flushing brings buffered output into the file before it is read from the start. Reading on
    // to the end of file also allows the stream to be written to again.
    fflush(f);
    rewind(f);
    std::string text;
    for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  KorvuEnv_ptr env;
  OptsHandler_ptr opts;
  FILE* out;
  FILE* err;
};

TEST_F(ShellTest, AnInterruptEndsTheCommandAndTheShellGoesOn) {
  // The last argument makes the difference in the error text: two commands are interrupted, but
  // only _loop, registered with false, leads to the warning about a possibly inconsistent status.
  Cmd_CommandAdd(env, "_raise", raise_interrupt, 0, true);
  Cmd_CommandAdd(env, "_loop", interrupted_loop, 0, false);
  // The interrupt drops the rest of the line, so the echo after the semicolon does not run. The
  // next call starts afresh and returns 0.
  EXPECT_EQ(Cmd_CommandExecute(env, "_raise; echo not run"), 1);
  EXPECT_EQ(Cmd_CommandExecute(env, "echo after"), 0);
  EXPECT_EQ(Cmd_CommandExecute(env, "_loop"), 1);
  EXPECT_EQ(Cmd_CommandExecute(env, "echo again"), 0);
  // echo writes a blank after each word, hence the space before each newline.
  EXPECT_EQ(contents(out), "Interrupt\nafter \nInterrupt\nagain \n");
  EXPECT_EQ(contents(err),
            "Warning: tesk status may be not consistent. Use 'reset' command if needed.\n");
}

TEST_F(ShellTest, AnInterruptInANestedScriptAbortsEveryLevel) {
  Cmd_CommandAdd(env, "_raise", raise_interrupt, 0, true);
  char name[] = "/tmp/cmd_test_XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  std::string script = "echo in the script\n_raise\necho not run\n";
  ASSERT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  close(fd);
  // The interrupt ends the script as well as the command: its third line does not run, source
  // returns 1, and the error text names the source command that was aborted.
  EXPECT_EQ(Cmd_CommandExecute(env, (std::string("source ") + name).c_str()), 1);
  unlink(name);
  EXPECT_EQ(contents(out), "in the script \nInterrupt\n");
  EXPECT_EQ(contents(err), std::string("aborting 'source ") + name + "'\n");
}

TEST_F(ShellTest, HistorySubstitutionSelectsEventsAndWords) {
  // The history holds event 1, "ls a b", and event 2, "echo x". So %% is the latest event, %-2 and
  // %1 are both the first, and %l finds it by its first letter. %:1 is word 1 of the latest event,
  // counted from 0, and %:2 is past its end. ^x^y edits the latest event, and fails if the text to
  // replace is absent.
  struct Case {
    const char* line;
    const char* result;  // null: refused
  } cases[] = {
      {"%%", "echo x"},  {"%$", "x"},          {"%:0", "echo"},  {"%:1", "x"},
      {"%:2", nullptr},  {"%-2", "ls a b"},    {"%1", "ls a b"}, {"%3", nullptr},
      {"%l", "ls a b"},  {"%z", nullptr},      {"\\%", "%"},     {"^x^y", "echo y"},
      {"^q^r", nullptr}, {"  plain", "plain"},
  };
  // Two events, as if typed at the prompt: `source -i` records its lines.
  char name[] = "/tmp/cmd_hist_XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  std::string lines = "ls a b\necho x\n";
  ASSERT_EQ(write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  close(fd);
  // Sourcing also runs the lines, so ls has to be a known command. The history keeps the line as
  // typed, not the expanded alias.
  Cmd_CommandExecute(env, "alias ls echo");
  int code = Cmd_CommandExecute(env, (std::string("source -i ") + name).c_str());
  unlink(name);
  EXPECT_EQ(code, -1);  // repeated end of input from an interactive source
  for (const Case& c : cases) {
    int changed = 0;
    char* result = CmdHistorySubstitution(env, c.line, &changed);
    if (c.result == nullptr) {
      EXPECT_EQ(result, nullptr) << c.line;
    } else {
      ASSERT_NE(result, nullptr) << c.line;
      EXPECT_EQ(std::string(result), c.result) << c.line;
    }
  }
}

TEST_F(ShellTest, OverlongSubstitutionIsRefusedNotOverflowed) {
  char name[] = "/tmp/cmd_long_XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  // The recorded event has 40005 characters. "%% %%" asks for it twice with a blank between, 80011
  // in all, which has to be refused.
  std::string line = "echo " + std::string(40000, 'a') + "\n";
  ASSERT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  close(fd);
  Cmd_CommandExecute(env, (std::string("source -i ") + name).c_str());
  unlink(name);
  int changed = 0;
  EXPECT_EQ(CmdHistorySubstitution(env, "%% %%", &changed), nullptr);
  EXPECT_NE(contents(err).find("Line too long after history substitution\n"), std::string::npos);
}

// The master rc file is read whatever characters its directory's path
// holds: blanks, ";", "#", both kinds of quotes and "$" words that name
// options.
TEST_F(ShellTest, TheMasterRcFileIsReadFromAnyLibraryDirectory) {
  char base[] = "/tmp/cmd_rc_XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  const char* previous_lib = getenv("TESK_LIBRARY_PATH");
  // The value is copied because setenv may invalidate the pointer from getenv. The pointer is
  // later used only to tell an unset variable from an empty one.
  const std::string saved_lib = previous_lib != nullptr ? previous_lib : "";
  const char* previous_home = getenv("HOME");
  const std::string saved_home = previous_home != nullptr ? previous_home : "";
  // This directory does not exist, so no rc file from the user's home can add to the output.
  setenv("HOME", (std::string(base) + "/no home").c_str(), 1);
  for (const char* dir :
       {"plain", "a b;c#d", "single'quote", "both'and\"quotes", "$verbose_level"}) {
    SCOPED_TRACE(dir);
    const std::string lib = std::string(base) + "/" + dir;
    ASSERT_EQ(mkdir(lib.c_str(), 0755), 0);
    const std::string rc = lib + "/master.teskrc";
    FILE* f = fopen(rc.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("echo master read\n", f);
    fclose(f);
    setenv("TESK_LIBRARY_PATH", lib.c_str(), 1);
    // New streams for each directory, so that each comparison sees the output of its own round
    // only.
    out = tmpfile();
    err = tmpfile();
    StreamMgr_set_output_stream(streams(), out);
    StreamMgr_set_error_stream(streams(), err);
    Cmd_Misc_KorvurcSource(env);
    EXPECT_EQ(contents(out), "master read \n");
    EXPECT_EQ(contents(err), "");
    unlink(rc.c_str());
    rmdir(lib.c_str());
  }
  // rmdir removes only an empty directory, which is why each round deletes its file and
  // subdirectory first.
  rmdir(base);
  if (previous_lib != nullptr) {
    setenv("TESK_LIBRARY_PATH", saved_lib.c_str(), 1);
  } else {
    unsetenv("TESK_LIBRARY_PATH");
  }
  if (previous_home != nullptr) {
    setenv("HOME", saved_home.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

TEST_F(ShellTest, EndOfInputOnAClosedTerminalDoesNotSpin) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // O_NOCTTY keeps this from becoming the controlling terminal, so closing the other end does not
  // hang up the test process.
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  int saved_stdin = dup(STDIN_FILENO);
  dup2(slave, STDIN_FILENO);
  // Standard input now holds the terminal open, so the extra descriptor can go. Closing the master
  // then makes reads from standard input fail or report the end.
  close(slave);
  close(master);  // the terminal is gone
  char buf[64];
  // The call has to give up with null; retrying on a dead terminal would never finish.
  char* line = CmdFgetsFilec(env, buf, sizeof(buf), stdin, "");
  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
  // The end-of-file or error mark stays on stdin even after the descriptor is restored, and would
  // spoil later reads.
  clearerr(stdin);
  EXPECT_EQ(line, nullptr);
}

TEST_F(ShellTest, SplitLineHonoursQuotesSemicolonsAndComments) {
  int argc;
  char** argv;
  const char* text = "a \"b;  c\" 'd#e' ; rest # comment";
  // Returns the text after the semicolon, which is passed back in to get the next command. Every
  // successful split hands out a new argument vector, so the old one is freed before the variables
  // are reused.
  const char* next = split_line(env, text, &argc, &argv);
  ASSERT_EQ(argc, 3);
  EXPECT_STREQ(argv[0], "a");
  // The quotes protect the semicolon, but a run of blanks inside them still shrinks to one.
  EXPECT_STREQ(argv[1], "b; c");
  EXPECT_STREQ(argv[2], "d#e");
  CmdFreeArgv(argc, argv);
  next = split_line(env, next, &argc, &argv);
  ASSERT_EQ(argc, 1);
  EXPECT_STREQ(argv[0], "rest");
  // The comment is consumed along with the last command, so nothing is left to split.
  EXPECT_STREQ(next, "");
  CmdFreeArgv(argc, argv);
  // A quote after an "f" inside a word is a plain character; a quoted text
  // ending in "f" still closes.
  split_line(env, "elf's 'half' x", &argc, &argv);
  ASSERT_EQ(argc, 3);
  EXPECT_STREQ(argv[0], "elf's");
  EXPECT_STREQ(argv[1], "half");
  CmdFreeArgv(argc, argv);
}

TEST_F(ShellTest, GlobalOutputGoesToAFileAndComesBack) {
  char name[] = "/tmp/cmd_out_XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  FILE* previous = nullptr;
  ASSERT_EQ(Cmd_Misc_set_global_out_stream(env, name, &previous), 0);
  EXPECT_EQ(previous, out);
  Cmd_CommandExecute(env, "echo into the file");
  // The file is opened again by name just below, so its text has to have reached it by the time
  // this returns.
  Cmd_Misc_restore_global_out_stream(env, true, previous);
  Cmd_CommandExecute(env, "echo back");
  FILE* f = fopen(name, "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(contents(f), "into the file \n");
  fclose(f);
  unlink(name);
  EXPECT_EQ(contents(out), "back \n");
  // On failure the call returns 1 and clears previous, so the caller has no stream to restore.
  EXPECT_EQ(Cmd_Misc_set_global_out_stream(env, "/no/such/dir/x", &previous), 1);
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(contents(err), "Unable to open file \"/no/such/dir/x\".\n");
}

TEST_F(ShellTest, TheFirstTimeReportsEqualElapsedAndTotal) {
  ASSERT_EQ(Cmd_CommandExecute(env, "time"), 0);
  ASSERT_EQ(Cmd_CommandExecute(env, "time"), 0);
  double elapse1, total1, elapse2, total2;
  // All four numbers have to be read, or the comparisons below would use unset variables.
  ASSERT_EQ(sscanf(contents(out).c_str(),
                   "elapse: %lf seconds, total: %lf seconds\n"
                   "elapse: %lf seconds, total: %lf seconds\n",
                   &elapse1, &total1, &elapse2, &total2),
            4);
  // Before the first time command there is no earlier one to measure from, so both figures cover
  // the same span. Exact equality works because both are read back from printed text.
  EXPECT_EQ(elapse1, total1);
  EXPECT_GE(total2, total1);
  EXPECT_LE(elapse2, total2);
}

TEST_F(ShellTest, ALoadedModelKeepsItsInputFile) {
  ASSERT_EQ(Cmd_CommandExecute(env, "set input_file a.smv"), 0);
  // The hook is a global function pointer, and null means that no model counts as loaded. It has
  // to be cleared again, or later tests would find the option locked.
  Cmd_model_is_read = [](KorvuEnv_ptr) { return true; };
  EXPECT_EQ(Cmd_CommandExecute(env, "set input_file b.smv"), 1);
  Cmd_model_is_read = nullptr;
  EXPECT_STREQ(get_input_file(opts), "a.smv");
  // Outside `set` the option is not guarded.
  Cmd_model_is_read = [](KorvuEnv_ptr) { return true; };
  EXPECT_TRUE(set_input_file(opts, "c.smv"));
  Cmd_model_is_read = nullptr;
  // The warning appears once, from the refused set command; the direct call to set_input_file adds
  // nothing.
  EXPECT_EQ(contents(out),
            "***** Warning: a model is already loaded -- input_file not changed.\n"
            "***** The model should be reset (e.g., using command \"reset\")\n"
            "***** before the input_file can be changed.\n");
  EXPECT_EQ(contents(err), "Cannot assign value \"b.smv\" to option \"input_file\"\n");
}

TEST_F(ShellTest, APagerThatQuitsEarlyLeavesTheToolRunning) {
  const char* saved = getenv("PAGER");
  std::string previous = saved != nullptr ? saved : "";
  // One that exits without reading, one that cannot be started at all.
  for (const char* pager : {"true", "exec /no/such/pager 2>/dev/null"}) {
    SCOPED_TRACE(pager);
    setenv("PAGER", pager, 1);
    FILE* pipe = CmdOpenPipe(env, 1);
    ASSERT_NE(pipe, nullptr);
    // More than a pipe holds, so the write meets the closed reading end.
    std::string page(1 << 20, 'x');
    // The result is ignored because a short write is expected. Under the default action SIGPIPE
    // would end the test process here, so the signal has to be held off while the pipe is open.
    fwrite(page.data(), 1, page.size(), pipe);
    CmdClosePipe(pipe);
    struct sigaction now;
    // With a null new action this only reads the current one. After the pipe is closed, the
    // default handling of SIGPIPE has to be back.
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
  }
  if (saved != nullptr) {
    setenv("PAGER", previous.c_str(), 1);
  } else {
    unsetenv("PAGER");
  }
}

}  // namespace
