// The contract commands' registration, help texts and command state across
// reset and quit.
#include "korvu/core/cinit/KorvuEnv.h"
#include "shell_test_env.h"
#include "tesk/core/TeskCmdState.h"

namespace {

// These two are kept apart from the tesk_cmd_descr table because they must be reentrant, while
// each command in the table must not be. Quit has to remove both groups.
const char* const receptiveness_commands[] = {"_recept_edit_uncontrollables",
                                              "_recept_check_receptiveness"};

class TeskCmdTest : public ShellTest {
 protected:
  // Looks the state up in the environment on each call, so a test that runs reset gets the object
  // registered now and not a pointer taken earlier.
  TeskCmdState_ptr state() { return TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)); }
};

TEST_F(TeskCmdTest, InitRegistersCommandsHelpAndState) {
  // The literal count gives the loop below its force: bounded by tesk_cmd_count() alone, it would
  // also pass on an empty or shortened table. Adding or removing a table entry means changing 28
  // here, and a help text 27 further down.
  ASSERT_EQ(tesk_cmd_count(), 28);
  for (int i = 0; i < tesk_cmd_count(); ++i) {
    const CommandDescr_t* command = Cmd_CommandGet(env, tesk_cmd_descr(i)->name);
    // Has to be an ASSERT, since the next checks dereference the pointer.
    ASSERT_NE(command, nullptr) << tesk_cmd_descr(i)->name;
    EXPECT_FALSE(command->reentrant) << command->name;
    EXPECT_EQ(command->changes_hmgr, 0);
  }
  for (const char* name : receptiveness_commands) {
    ASSERT_TRUE(Cmd_CommandDefined(env, name));
    EXPECT_TRUE(Cmd_CommandGet(env, name)->reentrant);
  }
  ASSERT_EQ(tesk_cmd_help_count(), 27);
  for (int i = 0; i < tesk_cmd_help_count(); ++i) {
    EXPECT_EQ(cmd_help_get(env, tesk_cmd_help_key(i)), tesk_cmd_help_text(i));
  }
  ASSERT_NE(state(), nullptr);
  EXPECT_FALSE(TeskCmdState_is_tesk_built(state()));
}

TEST_F(TeskCmdTest, HelpFindsTextsByKey) {
  EXPECT_EQ(run("help -p tesk_check_syntax"), 0);
  EXPECT_EQ(output(),
            "COMMAND= tesk_check_syntax   parse a model and type check it\n"
            "usage: tesk_check_syntax (-i <file> | -p <string>) [-Q]\n"
            "Command options:\n"
            "-h\n\n    Print the command usage.\n\n"
            "-i file\n\n    Read the specification from the specified file [default=stdin].\n\n"
            "-p string\n\n    Read the specification from a string as an assertion.\n\n"
            "-Q\n\n    Skip instantiation check\n\n"
            "Side Effects: \n");
  // Internal commands have their text under the name without "_", or none.
  for (const char* name : {"_tesk_print_info", "_tesk_split_contracts"}) {
    EXPECT_EQ(run(std::string("help -p ") + name), 1);
    EXPECT_EQ(errors(), std::string("Unfound help for command: ") + name + ".\n");
  }
  EXPECT_EQ(run("help -p tesk_print_info"), 0);
  // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
  // test and the rest of the help text may change freely.
  EXPECT_EQ(output().rfind("COMMAND= tesk_print_info   parse a model", 0), 0u);
}

TEST_F(TeskCmdTest, ResetStartsFromAnEmptyState) {
  // Both fields get values that differ from the ones expected after reset, so the checks cannot
  // pass on a state that reset left untouched.
  TeskCmdState_set_is_tesk_built(state(), true);
  TeskCmdState_set_kyv_model(state(), "spec.kyv");
  ASSERT_EQ(run("reset"), 0);
  EXPECT_FALSE(TeskCmdState_is_tesk_built(state()));
  EXPECT_EQ(TeskCmdState_get_kyv_model(state()), nullptr);
  // Reset clears the state but must leave commands and help registered.
  EXPECT_TRUE(Cmd_CommandDefined(env, "go_tesk"));
  EXPECT_NE(cmd_help_get(env, "go_tesk"), nullptr);
}

TEST_F(TeskCmdTest, QuitRemovesEverythingButTheCommandLineOptions) {
  EXPECT_TRUE(Tesk_Cmd_quit(env));
  for (int i = 0; i < tesk_cmd_count(); ++i) {
    EXPECT_FALSE(Cmd_CommandDefined(env, tesk_cmd_descr(i)->name));
  }
  for (const char* name : receptiveness_commands) EXPECT_FALSE(Cmd_CommandDefined(env, name));
  for (int i = 0; i < tesk_cmd_help_count(); ++i) {
    EXPECT_EQ(cmd_help_get(env, tesk_cmd_help_key(i)), nullptr);
  }
  // Asks for the key itself, as state() would try to read a value that quit has removed.
  EXPECT_FALSE(KorvuEnv_has_value(env, TESK_CMD_STATE_KEY));
  // The core's shut-down runs the quit once more, on nothing.
  Tesk_Cmd_init(env);
}

TEST_F(TeskCmdTest, CommandsParseTheirOptionsFirst) {
  // The tightening command answers -h with 2, the script writers with 1.
  EXPECT_EQ(run("tesk_tighten_contract_refinement -h"), 2);
  // Usage goes to the error stream. The prefix tests here hold only if errors() covers the latest
  // run alone, because earlier usage text would otherwise come first.
  EXPECT_EQ(errors().rfind("usage: tesk_tighten_contract_refinement -C <string>", 0), 0u);
  EXPECT_EQ(run("_tesk_generate_tighten_script -h"), 1);
  EXPECT_EQ(errors().rfind("usage: _tesk_generate_tighten_script [-h]", 0), 0u);
  EXPECT_EQ(run("_tesk_write_constraint_2_behaviour_model -h"), 1);
  EXPECT_EQ(errors().rfind("usage: _tesk_write_constraint_2_behaviour_model [-h]", 0), 0u);
  // "three" is not an integer, so the command fails with 1 while reading its options.
  EXPECT_EQ(run("tesk_compute_fault_tree -k three"), 1);
  EXPECT_EQ(errors(), "Error: int option k cannot be set to \"three\".\n");
  EXPECT_EQ(run("tesk_print_proof_obligations -h"), 2);
  EXPECT_EQ(errors().rfind("usage: tesk_print_proof_obligations [-h]", 0), 0u);
}

}  // namespace
