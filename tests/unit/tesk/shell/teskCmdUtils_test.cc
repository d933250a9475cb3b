// The steps the contract commands share: reading parameter assignments.
#include "korvu/core/utils/assoc.h"
#include "shell_test_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/param/TeskParamFileHandler.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"
#include "tesk/core/teskInt.h"

namespace {

class TeskCmdUtilsTest : public ShellTest {
 protected:
  // The handler of the command's words; null when the step ended it.
  TeskParamFileHandler_ptr read(const std::vector<std::string>& words, bool from_file) {
    std::vector<std::string> line = {"tesk_instantiate_parametric_arch"};
    line.insert(line.end(), words.begin(), words.end());
    Words w(line);
    TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, line[0].c_str());
    TeskParamFileHandler_ptr handler = nullptr;
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      if (TeskCmdOpts_get_opts(opts, w.argc(), w.argv()) != 0) return;
      handler = from_file ? tesk_cmd_parse_param_assignment_file(opts)
                          : tesk_cmd_parse_param_assignment_from_string(opts);
    });
    TeskCmdOpts_destroy(opts);
    return handler;
  }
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
  TeskParamFileHandler_ptr handler = read({"-p", "n = 2, s[0..1].m = 3"}, false);
  ASSERT_NE(handler, nullptr) << errors();
  EXPECT_EQ(assignments(handler), "n = 2, s[0].m = 3, s[1].m = 3");
  write_file("values.csv", "k = 1");
  handler = read({"-I", "values.csv"}, true);
  ASSERT_NE(handler, nullptr) << errors();
  EXPECT_EQ(assignments(handler), "k = 1");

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
  char* text = sprint_node(tesk_printer(env), Prop_get_name(TeskProp_get_prop(prop)));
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
    const int index = tesk_cmd_get_prop_index(env, spec, name);
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(prop_name_at(env, index), name);
  }
  EXPECT_EQ(tesk_cmd_get_prop_index(env, spec, "v"),
            tesk_cmd_get_prop_index(env, spec, "system.v"));
  EXPECT_EQ(tesk_cmd_get_prop_index(env, spec, "system.c"), -1);
}

}  // namespace
