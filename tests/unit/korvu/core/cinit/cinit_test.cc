/*
 * Starts the whole core as a tool would and checks what a user meets: names derived from the tool
 * name, command line options, printed text, shell commands and the reading of a model. The fixture
 * sets up the core data and the tool name, creates the environment, runs the init functions and
 * then adds the command line options. It shuts down in reverse, the core before its environment.
 * Error output goes to a temporary file, from which the tests read the messages.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/shell/cmd/cmd.h"
#include "korvu/core/node/node_env.h"

namespace {

// Fills the quit column for the pairs that have nothing to undo here.
void no_quit(KorvuEnv_ptr) {}

// Each row pairs an init function with its quit function. The number of rows is passed by hand to
// KorvuCore_init, so a new row means changing the 3 in both places.
FP_V_E core_pairs[][2] = {
    {Cmd_init_cmd, Cmd_quit_cmd},
    {cinit_AddCmd, no_quit},
    {Opt_Cmd_init, no_quit},
};

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KorvuCore_init_data();
    KorvuCore_set_tool_name("TeSk");
    env = KorvuEnv_create();
    KorvuCore_init(env, core_pairs, 3);
    KorvuCore_init_cmd_options(env);
    opts = node_env_options(env);
    err = tmpfile();
    StreamMgr_set_error_stream(streams(), err);
  }
  void TearDown() override {
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
  }

  StreamMgr_ptr streams() { return node_env_streams(env); }

  // Rewinds and reads from the start, so each call returns all the errors written so far. The
  // character is held in an int because EOF lies outside the range of characters.
  std::string errors() {
    fflush(err);
    rewind(err);
    std::string text;
    for (int c; (c = fgetc(err)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  KorvuEnv_ptr env;
  OptsHandler_ptr opts;
  FILE* err;
};

TEST_F(CoreTest, ToolNameGivesRcFileAndLibraryVariable) {
  // The fixture's name "TeSk" is in mixed case to show both conversions: lower case for the rc
  // file, upper case for the variable.
  EXPECT_STREQ(KorvuCore_get_tool_rc_file_name(), ".teskrc");
  setenv("TESK_LIBRARY_PATH", "/some/lib", 1);
  char* lib = CInit_KorvuObtainLibrary();
  EXPECT_STREQ(lib, "/some/lib");
  free(lib);
  // The variable belongs to the whole process and would otherwise reach later tests.
  unsetenv("TESK_LIBRARY_PATH");
}

// The library hook stays installed after the core quits, when the tool
// data is gone: it must fall back to the default, not read a null name.
TEST(CoreQuit, LibraryHookAfterQuitGivesTheDefault) {
  // Starts the core by hand, since the fixture's TearDown would quit it a second time.
  KorvuCore_init_data();
  KorvuCore_set_tool_name("tesk");
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, core_pairs, 3);
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
  char* lib = CInit_KorvuObtainLibrary();
  ASSERT_NE(lib, nullptr);
  EXPECT_STRNE(lib, "");
  free(lib);
}

TEST_F(CoreTest, ARequiredFlagMustBeGiven) {
  // The bounded model checker registers these two; stand in for it until
  // it is linked in.
  OptsHandler_register_int_option(opts, "bmc_length", 10, true);
  OptsHandler_register_bool_option(opts, "bmc_mode", false, true);
  const char* argv[] = {"tesk", "-quiet", "-bmc_length", "5"};
  int status = 0;
  // A refused command line returns true with status -1. As status starts at 0, the -1 must come
  // from the call.
  EXPECT_TRUE(KorvuCore_main(env, 4, argv, &status));
  EXPECT_EQ(status, -1);
  EXPECT_EQ(errors(), "Option \"-bmc_length\" requires option \"-bmc\"\n");
}

TEST_F(CoreTest, AFlagOfALayerNotLinkedInIsRefused) {
  // The flag itself is known, but the option it should set was never registered, so the failure
  // comes when the flag is applied.
  KorvuCore_add_env_command_line_option("-later", "sets an option of a later layer", nullptr,
                                        "option_of_a_later_layer", true, false, nullptr, nullptr);
  const char* argv[] = {"tesk", "-later"};
  int status = 0;
  EXPECT_TRUE(KorvuCore_main(env, 2, argv, &status));
  EXPECT_EQ(status, -1);
  EXPECT_EQ(errors(), "An error occurred with option \"-later\"\n");
}

TEST_F(CoreTest, WordWrappingBreaksAfterSeventyColumns) {
  FILE* f = tmpfile();
  std::string seventy(64, 'x');  // with the indentation of 6: 70 columns
  korvu_core_print_string(f, (seventy + " next  word\n\nend ").c_str(), 6);
  korvu_core_print_string(f, "", 3);
  rewind(f);
  std::string text;
  for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
  fclose(f);
  // The break comes after the space that follows column 70. Repeated spaces and newlines shrink to
  // one, and an empty string still prints its indentation of 3.
  EXPECT_EQ(text, "      " + seventy + " \n      next word\n      end\n   ");
}

TEST_F(CoreTest, PreprocessorNamesAndLookup) {
  char* names = get_preprocessor_names(env);
  // A space follows every name, the last one too.
  EXPECT_STREQ(names, "cpp m4 ");
  free(names);
  EXPECT_EQ(get_preprocessors_num(env), 2);
  EXPECT_STREQ(get_preprocessor_filename(env, "m4"), "m4");
  EXPECT_EQ(get_preprocessor_call(env, "nosuch"), nullptr);
}

TEST_F(CoreTest, EnumValuesComeAsAtoms) {
  int count = -1;
  node_ptr list = OptsHandler_get_enum_option_values_as_node(opts, env, "vars_order_type", &count);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(llength(list), 6);
  // Listed from "topological_bi" to "inputs_before", each added at the front.
  EXPECT_EQ(car(list), sym_intern(env, "inputs_before"));
  free_list(node_env_node_mgr(env), list);
}

// "set dynamic_reorder 0" and "unset dynamic_reorder" switch automatic
// reordering off, as setting it to 1 switches it on; a reset keeps it.
TEST_F(CoreTest, DynamicReorderingFollowsTheOption) {
  auto reordering = [&] {
    int method = 0;
    // Asks the DD manager itself rather than the option, so the test sees the real effect. The
    // method is required by the call but not used.
    return dd_reordering_status(dd_env_dd_mgr(env), &method) != 0;
  };
  EXPECT_FALSE(reordering());
  EXPECT_EQ(Cmd_CommandExecute(env, "set dynamic_reorder 1"), 0);
  EXPECT_TRUE(reordering());
  EXPECT_EQ(Cmd_CommandExecute(env, "set dynamic_reorder 0"), 0);
  EXPECT_FALSE(reordering());
  EXPECT_EQ(Cmd_CommandExecute(env, "set dynamic_reorder 1"), 0);
  EXPECT_EQ(Cmd_CommandExecute(env, "unset dynamic_reorder"), 0);
  EXPECT_FALSE(reordering());
  EXPECT_EQ(Cmd_CommandExecute(env, "set dynamic_reorder 1; reset"), 0);
  EXPECT_TRUE(reordering());
}

// A model file whose name is full of shell syntax reaches the preprocessors
// as a plain argument: nothing of it is run.
TEST_F(CoreTest, ThePreprocessorChainRunsNoShell) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char dir[] = "/tmp/pp_chain_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char* cwd = getcwd(nullptr, 0);
  // Anything a shell created from the file name would land in this directory, where the test looks
  // for it.
  ASSERT_EQ(chdir(dir), 0);
  const char* name = "m; touch pwned; $(touch x) `touch y`.smv";
  FILE* model = fopen(name, "w");
  ASSERT_NE(model, nullptr);
  // TYPE becomes boolean only if m4 really runs, so a successful parse also shows that the chain
  // did its work.
  fputs("define(`TYPE', `boolean')dnl\nMODULE main VAR x : TYPE;\n", model);
  fclose(model);

  // Naming m4 twice makes a chain of two steps, the second reading what the first wrote.
  ASSERT_TRUE(set_pp_list(opts, "m4 m4", env));
  EXPECT_EQ(Parser_ReadSMVFromFile(env, name), 0);
  EXPECT_NE(Parser_get_parsed_tree(env), nullptr);
  for (const char* planted : {"pwned", "x", "y"}) EXPECT_NE(access(planted, F_OK), 0) << planted;
  // The directory must be empty, and no longer the current one, before it is removed.
  unlink(name);
  ASSERT_EQ(chdir(cwd), 0);
  free(cwd);
  rmdir(dir);
}

}  // namespace
