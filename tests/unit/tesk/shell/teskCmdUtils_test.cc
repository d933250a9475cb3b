// The steps the contract commands share: reading parameter assignments.
#include "korvu/core/utils/assoc.h"
#include "shell_test_env.h"
#include "tesk/core/param/TeskParamFileHandler.h"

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
