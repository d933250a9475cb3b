// The steps the contract commands share: reading parameter assignments,
// finding properties, the time port and writing instantiations.
#include <sys/stat.h>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/assoc.h"
#include "shell_test_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamFileHandler.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"
#include "tesk/core/teskInt.h"

namespace {

// Calls the helper steps of the contract commands directly, with option sets parsed from word
// lists, instead of judging them through a whole command. Where a step needs a loaded
// specification, go_tesk or the instantiation step runs first and the test takes the TeskSpec from
// the command state in the environment. Steps that may raise an error run inside ErrorMgr_protect,
// which turns the error into a false result, and the message is then read from the captured error
// stream. Option sets, handlers and instantiators obtained here are destroyed by the tests or
// their helpers.
class TeskCmdUtilsTest : public ShellTest {
 protected:
  // The handler of the command's words; null when the step ended it.
  TeskParamFileHandler_ptr read(const std::vector<std::string>& words, bool from_file) {
    // The command name goes first, as argv[0], and also selects the option set created below.
    std::vector<std::string> line = {"tesk_instantiate_parametric_arch"};
    line.insert(line.end(), words.begin(), words.end());
    Words w(line);
    TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, line[0].c_str());
    TeskParamFileHandler_ptr handler = nullptr;
    // opts and handler are declared outside the protected step, so after an error the options are
    // still destroyed and the handler is still null.
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      if (TeskCmdOpts_get_opts(opts, w.argc(), w.argv()) != 0) return;
      handler = from_file ? tesk_cmd_parse_param_assignment_file(opts)
                          : tesk_cmd_parse_param_assignment_from_string(opts);
    });
    TeskCmdOpts_destroy(opts);
    return handler;
  }
  // Uses the handler up: it is destroyed after printing, so each handler can be passed here only
  // once.
  std::string assignments(TeskParamFileHandler_ptr handler) {
    FILE* file = tmpfile();
    TeskParamFileHandler_print_assignments(handler, file);
    std::string text = drain(file);
    fclose(file);
    TeskParamFileHandler_destroy(handler);
    return text;
  }
};

TEST_F(TeskCmdUtilsTest, ParameterAssignmentsFromTextOrFile) {
  // The range 0..1 is expanded into one assignment per index, so two entries in the text give
  // three in the result.
  TeskParamFileHandler_ptr handler = read({"-p", "n = 2, s[0..1].m = 3"}, false);
  ASSERT_NE(handler, nullptr) << errors();
  EXPECT_EQ(assignments(handler), "n = 2, s[0].m = 3, s[1].m = 3");
  write_file("values.csv", "k = 1");
  handler = read({"-I", "values.csv"}, true);
  ASSERT_NE(handler, nullptr) << errors();
  EXPECT_EQ(assignments(handler), "k = 1");

  // One faulty input lacks the value and the other, below, lacks the name. The message has the
  // same form for both sources, so the text given with -p appears where a file name would.
  write_file("bad.csv", "k = ");
  EXPECT_EQ(read({"-I", "bad.csv"}, true), nullptr);
  EXPECT_NE(errors().find("Error: unable to read properly bad.csv file.\n"), std::string::npos);
  EXPECT_EQ(read({"-p", "= 1"}, false), nullptr);
  EXPECT_NE(errors().find("Error: unable to read properly = 1 file.\n"), std::string::npos);
}

}  // namespace

namespace {

std::string prop_name_at(KorvuEnv_ptr env, int index) {
  TeskProp_ptr prop = TeskPropDbAccessor_get_prop_at_index(TeskPropDbAccessor_of(env), index);
  if (prop == nullptr) return "<none>";
  // sprint_node hands over an allocated string, which is copied into name before it is freed.
  char* text = sprint_node(node_env_wff_printer(env), Prop_get_name(TeskProp_get_prop(prop)));
  std::string name(text);
  FREE(text);
  return name;
}

TEST_F(TeskCmdUtilsTest, PropertiesAreFoundByPrintedName) {
  write_file("spec.kyv",
             "COMPONENT system\n INTERFACE\n  INPUT PORT i : boolean;\n"
             "  CONTRACT c assume: always i; guarantee: TRUE;\n"
             " REFINEMENT\n  CONSISTENCY NAME v := c.ASSUMPTION;\n");
  ASSERT_EQ(run("go_tesk -i spec.kyv"), 0) << errors();
  TeskSpec_ptr spec =
      TeskCmdState_get_tesk(TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)));
  // A validation property is sought under its component's name.
  for (const char* name : {"system.c.GUARANTEE", "system.c.ASSUMPTION", "system.v"}) {
    // The index is turned back into a printed name, so finding the wrong property fails as well as
    // finding none.
    const int index = tesk_cmd_get_prop_index(env, spec, name);
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(prop_name_at(env, index), name);
  }
  EXPECT_EQ(tesk_cmd_get_prop_index(env, spec, "v"),
            tesk_cmd_get_prop_index(env, spec, "system.v"));
  // A contract's name alone is only the front part of its properties' names and matches none of
  // them.
  EXPECT_EQ(tesk_cmd_get_prop_index(env, spec, "system.c"), -1);
}

}  // namespace

namespace {

// The -t name of kzeno in discrete time must be a state variable of every
// component; other algorithms and time domains leave the time port alone.
TEST_F(TeskCmdUtilsTest, TimePortOfKzenoInDiscreteTime) {
  write_file("spec.kyv",
             "COMPONENT system\n INTERFACE\n  INPUT PORT t : real; OUTPUT PORT o : boolean;\n"
             " REFINEMENT\n  SUB a : A; SUB b : B;\n  CONNECTION a.t := t; CONNECTION b.t := t;\n"
             "  CONNECTION o := a.y;\n  DEFINE d := t > 0;\n"
             "COMPONENT A\n INTERFACE\n  INPUT PORT t : real; OUTPUT PORT y : boolean;\n"
             "COMPONENT B\n INTERFACE\n  INPUT PORT t : real; INPUT PORT y : boolean;\n");
  // The fixture leaves the time domain alone, so this test chooses it before the specification is
  // read.
  OptsHandler_set_bool_option_value(opts(), TESK_DISCRETE_TIME, true);
  ASSERT_EQ(run("go_tesk -i spec.kyv"), 0) << errors();
  errors();
  TeskSpec_ptr spec =
      TeskCmdState_get_tesk(TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)));
  // t is a port of all three components and is accepted. y is declared in A and B but not in
  // system, and o only in system, so both count as undeclared. d is a DEFINE of system and gets a
  // different message. With bmc the name is not looked up at all, so "nothing" passes.
  const struct {
    const char* algorithm;
    const char* port;
    int status;
    const char* time_port;
    const char* message;
  } cases[] = {
      {"bmc", "nothing", 0, "<none>", ""},
      {"kzeno", "3 +", 1, "<none>",
       "\nfile <command-line>: line 1: at token \"3\": syntax error\n"
       "Error parsing the time variable name 3 +\n"},
      {"kzeno", "y", 1, "<none>", "Error: time variable y is not declared.\n"},
      {"kzeno", "o", 1, "<none>", "Error: time variable o is not declared.\n"},
      {"kzeno", "d", 1, "<none>", "Error: time variable d is not a state variable.\n"},
      {"kzeno", "t", 0, "t", ""},
  };
  for (const auto& c : cases) {
    // Clears the port a previous case may have set, so a time port found afterwards comes from
    // this case.
    TeskSpec_set_time_port(spec, nullptr);
    Words w({"tesk_check_refinement", "-a", c.algorithm, "-t", c.port});
    TeskCmdOpts_ptr options = tesk_cmd_opts_create(env, "tesk_check_refinement");
    // Option parsing accepts even "3 +"; the name is judged only by the time port step below.
    ASSERT_EQ(TeskCmdOpts_get_opts(options, w.argc(), w.argv()), 0) << errors();
    errors();
    EXPECT_EQ(tesk_cmd_parse_and_set_time_port(env, spec, TeskCmdOpts_get_handler(options)),
              c.status)
        << c.algorithm << " " << c.port;
    node_ptr port = TeskSpec_get_time_port(spec);
    char* text = port != nullptr ? sprint_node(node_env_wff_printer(env), port) : nullptr;
    EXPECT_EQ(text != nullptr ? std::string(text) : "<none>", c.time_port) << c.port;
    FREE(text);
    EXPECT_EQ(errors(), c.message) << c.port;
    TeskCmdOpts_destroy(options);
  }
  // Hybrid time: -t is not looked at here.
  TeskSpec_set_time_port(spec, nullptr);
  OptsHandler_set_bool_option_value(opts(), TESK_DISCRETE_TIME, false);
  Words w({"tesk_check_refinement", "-a", "kzeno", "-t", "3 +"});
  TeskCmdOpts_ptr options = tesk_cmd_opts_create(env, "tesk_check_refinement");
  OptsHandler_set_enum_option_value(TeskCmdOpts_get_handler(options), "a", "kzeno");
  EXPECT_EQ(tesk_cmd_parse_and_set_time_port(env, spec, TeskCmdOpts_get_handler(options)), 0);
  EXPECT_EQ(TeskSpec_get_time_port(spec), nullptr);
  TeskCmdOpts_destroy(options);
}

// Each instantiated configuration goes to <prefix>_<n>.kyv with its
// assignments beside it in <prefix>_<n>.csv.
TEST_F(TeskCmdUtilsTest, InstantiationWritesTheModelAndItsAssignments) {
  write_file("p.kyv",
             "COMPONENT system\n INTERFACE\n  PARAMETER n : integer;\n"
             "  OUTPUT PORT v : array 0..n of boolean;\n");
  Words w({"tesk_instantiate_parametric_arch", "-i", "p.kyv", "-p", "n = 2"});
  TeskCmdOpts_ptr options = tesk_cmd_opts_create(env, "tesk_instantiate_parametric_arch");
  TeskInstantiator_ptr instantiator = nullptr;
  // Reading the options and instantiating share one protected step, so an error raised in either
  // fails the test with its message.
  ASSERT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    ASSERT_EQ(TeskCmdOpts_get_opts(options, w.argc(), w.argv()), 0);
    instantiator = tesk_cmd_instantiate_tesk(options);
  })) << errors();
  TeskCmdOpts_destroy(options);
  TeskSpec_ptr spec =
      TeskCmdState_get_tesk(TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)));
  TeskInstantiator_set_tesk_spec(instantiator, spec);
  // The number becomes the suffix, so prefix "instantiated" and 3 give instantiated_3.kyv and
  // instantiated_3.csv.
  tesk_cmd_print_instantiation_func(instantiator, "instantiated", 3);
  EXPECT_EQ(read_file("instantiated_3.csv"), "n = 2");
  // The expected model text is printed from the same specification, so the test does not depend on
  // the printer's layout.
  FILE* printed = tmpfile();
  TeskSpec_print(spec, printed);
  EXPECT_EQ(read_file("instantiated_3.kyv"), drain(printed));
  fclose(printed);

  // A directory with the name of the assignments file makes opening that file for writing fail,
  // while busy_0.kyv can still be created. With nodir/x the directory is missing, and the error
  // names the .kyv file.
  ASSERT_EQ(mkdir("busy_0.csv", 0700), 0);
  for (const char* prefix : {"nodir/x", "busy"}) {
    const std::string kind = std::string(prefix) == "busy" ? ".csv" : ".kyv";
    EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
      tesk_cmd_print_instantiation_func(instantiator, prefix, 0);
    }));
    EXPECT_EQ(errors(),
              "Error: could not write in file " + std::string(prefix) + "_0" + kind + "\n");
  }
  // The specification was taken from the command state, so it is detached before the instantiator
  // is destroyed.
  TeskInstantiator_set_tesk_spec(instantiator, nullptr);
  TeskInstantiator_destroy(instantiator);
}

}  // namespace
