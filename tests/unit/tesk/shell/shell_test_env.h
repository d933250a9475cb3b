// An environment started like the program's, with the contract package and
// the contract commands, in a scratch working directory; both streams are
// captured.
#ifndef TESTS_UNIT_TESK_SHELL_SHELL_TEST_ENV_H
#define TESTS_UNIT_TESK_SHELL_SHELL_TEST_ENV_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/cinit/cinitInt.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/shell/cmd/cmd.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/shell/teskCmd.h"
#include "unit/drain_stream.h"

// Gives each test its own KorvuEnv whose error and output streams go to temporary files, read back
// piecewise by errors() and output(). SetUp enters a fresh directory before starting the
// environment, so relative names in commands and in write_file land there; TearDown stops the
// environment, returns to the saved directory and deletes the scratch one. A test usually writes a
// specification, calls run() for the status and then drains the streams. Words supplies argc and
// argv to tests that parse options without the interpreter.
class ShellTest : public ::testing::Test {
 protected:
  static void no_quit(KorvuEnv_ptr) {}
  static void cmd_quit(KorvuEnv_ptr env) { Tesk_Cmd_quit(env); }

  void SetUp() override {
    // mkdtemp replaces the X's in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/teskshell_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    KorvuCore_init_data();
    env = KorvuEnv_create();
    // Each row pairs an init with its quit; the 5 passed below must match the number of rows.
    static FP_V_E funs[][2] = {{TeskPkg_Init, TeskPkg_Quit},
                               {Cmd_init_cmd, Cmd_quit_cmd},
                               {cinit_AddCmd, no_quit},
                               {Opt_Cmd_init, no_quit},
                               {Tesk_Cmd_init, cmd_quit}};
    KorvuCore_init(env, funs, 5);
    // Interactive, as the program starts: readers report errors and return.
    unset_batch(opts());
    err = tmpfile();
    out = tmpfile();
    StreamMgr_set_error_stream(node_env_streams(env), err);
    StreamMgr_set_output_stream(node_env_streams(env), out);
  }

  void TearDown() override {
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
    EXPECT_EQ(chdir(cwd), 0);
    EXPECT_EQ(system(("rm -rf " + dir).c_str()), 0);
  }

  OptsHandler_ptr opts() { return node_env_options(env); }
  int run(const std::string& command) { return Cmd_CommandExecute(env, command.c_str()); }
  // Both options are cleared first, so at most the given one is on; nullptr leaves both off.
  void set_time(const char* option) {
    OptsHandler_set_bool_option_value(opts(), TESK_DISCRETE_TIME, false);
    OptsHandler_set_bool_option_value(opts(), TESK_TIMED, false);
    if (option != nullptr) OptsHandler_set_bool_option_value(opts(), option, true);
  }

  // What a stream received since the last call.
  static std::string drain(FILE* file) { return drain_stream(file); }
  std::string errors() { return drain(err); }
  std::string output() { return drain(out); }

  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // command reads it.
  static void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
  }
  static std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  KorvuEnv_ptr env = nullptr;
  FILE* err = nullptr;
  FILE* out = nullptr;
  std::string dir;
  char cwd[PATH_MAX] = {};
};

// The words of a command line, as the interpreter hands them over.
class Words {
 public:
  // argv_ points into storage_, so the pointers last only as long as this object.
  explicit Words(const std::vector<std::string>& words) : storage_(words) {
    for (std::string& w : storage_) argv_.push_back(w.data());
  }
  int argc() const { return static_cast<int>(argv_.size()); }
  char** argv() { return argv_.data(); }

 private:
  std::vector<std::string> storage_;
  std::vector<char*> argv_;
};

#endif
