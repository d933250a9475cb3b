// Unsat cores of validation properties, on contract models whose cores are
// known by construction.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskCompile.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/dumpers/CheckValidationPropDumper.h"
#include "tesk/core/dumpers/TeskOutputMgr.h"
#include "tesk/core/parser/TeskParser.h"
#include "tesk/core/safety/TeskUnsatCore.h"
#include "tests/drivers/tesk_lib_env.h"

namespace {

class UnsatCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/teskcores_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    env = tesk_lib_env_create();
    out = tmpfile();
    err = tmpfile();
    StreamMgr_set_output_stream(node_env_streams(env), out);
    StreamMgr_set_error_stream(node_env_streams(env), err);
    OptsHandler_set_bool_option_value(node_env_options(env), TESK_DISCRETE_TIME, true);
  }
  void TearDown() override {
    if (spec != nullptr) {
      TeskCmdState_set_tesk(TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)), nullptr);
      TeskPkg_state_env_quit(env);
      TeskSpec_destroy(spec);
    }
    tesk_lib_env_destroy(env);
    remove((dir + "/" TESK_LOG_FILE_NAME).c_str());
    EXPECT_EQ(chdir(cwd), 0);
    rmdir(dir.c_str());
  }
  static std::string drain(FILE* file) {
    fflush(file);
    rewind(file);
    std::string text;
    for (int c; (c = fgetc(file)) != EOF;) text += static_cast<char>(c);
    rewind(file);
    EXPECT_EQ(ftruncate(fileno(file), 0), 0);
    return text;
  }
  bool compile(const std::string& text) {
    node_ptr parsed = nullptr;
    int status = 1;
    if (!ErrorMgr_protect(
            node_env_error_mgr(env),
            [&] { status = TeskParser_ReadKYVFromString(env, text.c_str(), false, &parsed); }) ||
        status != 0) {
      return false;
    }
    spec = TeskCompile_compile(TeskSpec_create(env), parsed);
    if (spec == nullptr) return false;
    TeskPkg_state_env_init(env);
    TeskCmdState_set_tesk(TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)), spec);
    return true;
  }
  // The cores of the system's validation property, as printed.
  std::string cores(const char* name) {
    TeskValidationProp_ptr prop = TeskSpec_get_first_validation_prop(spec, name);
    EXPECT_NE(prop, nullptr);
    TeskOutputMgr_ptr mgr = TeskOutputMgr_create(env, TESK_OUTPUT_FORMAT_TEXT);
    CheckValidationPropDumper_ptr writer = CheckValidationPropDumper_create(env, mgr, true, false);
    drain(out);
    const bool fine = ErrorMgr_protect(node_env_error_mgr(env), [&] {
      TeskComputeUnsatCore_on_validation_prop(
          spec, TeskSpec_get_component(spec, sym_intern(env, "system")), nullptr, nullptr, prop,
          writer);
    });
    CheckValidationPropDumper_destroy(writer);
    TeskOutputMgr_destroy(mgr);
    EXPECT_TRUE(fine) << drain(err);
    return drain(out);
  }

  KorvuEnv_ptr env = nullptr;
  TeskSpec_ptr spec = nullptr;
  FILE* out = nullptr;
  FILE* err = nullptr;
  std::string dir;
  char cwd[4096] = {};
};

TEST_F(UnsatCoreTest, ContradictoryPropertiesFormOneCoreWithoutTheUnrelatedOne) {
  ASSERT_TRUE(
      compile("COMPONENT system\nINTERFACE\n"
              "  INPUT PORT p : boolean; INPUT PORT q : boolean;\n"
              "  CONTRACT a assume: true; guarantee: always p;\n"
              "  CONTRACT b assume: true; guarantee: always not p;\n"
              "  CONTRACT c assume: true; guarantee: always q;\n"
              "REFINEMENT SUB l : Leaf;\n"
              "  CONNECTION l.x := q;\n"
              "  CONSISTENCY NAME cons := a.GUARANTEE, b.GUARANTEE, c.GUARANTEE;\n"
              "COMPONENT Leaf\nINTERFACE INPUT PORT x : boolean;\n"))
      << drain(err);
  // Only a and b contradict each other: one core, without c.
  EXPECT_EQ(cores("cons"),
            "\nComputing unsat cores: \n\n[(C)]\n\nUnsat core 1: ( G p &  G !p)\n\n"
            "Subformula of 'a.GUARANTEE':  G p\nSubformula of 'b.GUARANTEE':  G !p\n");
}

TEST_F(UnsatCoreTest, AHoldingEntailmentKeepsTheNeededPremiseAndTheNegatedAssertion) {
  ASSERT_TRUE(
      compile("COMPONENT system\nINTERFACE\n"
              "  INPUT PORT p : boolean; INPUT PORT q : boolean;\n"
              "  CONTRACT a assume: true; guarantee: always p;\n"
              "  CONTRACT c assume: true; guarantee: always q;\n"
              "REFINEMENT SUB l : Leaf;\n"
              "  CONNECTION l.x := q;\n"
              "  ENTAILMENT NAME e := always p BY c.GUARANTEE, a.GUARANTEE;\n"
              "COMPONENT Leaf\nINTERFACE INPUT PORT x : boolean;\n"))
      << drain(err);
  // c is not needed; the last line is the negated assertion's part.
  EXPECT_EQ(cores("e"),
            "\nComputing unsat cores: \n\n[(C)]\n\nUnsat core 1: ( G p & !( G p))\n\n"
            "Subformula of 'a.GUARANTEE':  G p\nSubformula of ' G p' (Assertion): !( G p)\n");
}

}  // namespace
