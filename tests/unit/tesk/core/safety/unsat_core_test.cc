// Unsat cores of validation properties, on contract models whose cores are
// known by construction.
#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/dumpers/CheckValidationPropDumper.h"
#include "tesk/core/dumpers/TeskOutputMgr.h"
#include "tesk/core/safety/TeskUnsatCore.h"
#include "tests/drivers/tesk_lib_env.h"
#include "tests/unit/tesk/core/tesk_compile_env.h"

namespace {

// The region engines need the extended checker's packages and options.
class UnsatCoreTest : public TeskCompileTest {
 protected:
  KorvuEnv_ptr create_env() override { return tesk_lib_env_create(); }
  void TearDown() override {
    if (state) {
      TeskCmdState_set_tesk(TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)), nullptr);
      TeskPkg_state_env_quit(env);
    }
    TeskCompileTest::TearDown();
  }
  bool read(const std::string& text) {
    if (compile(text) == nullptr) return false;
    TeskPkg_state_env_init(env);
    TeskCmdState_set_tesk(TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)), spec);
    state = true;
    return true;
  }
  // The cores of the system's validation property, as printed.
  std::string cores(const char* name) {
    TeskValidationProp_ptr prop = TeskSpec_get_first_validation_prop(spec, name);
    EXPECT_NE(prop, nullptr);
    TeskOutputMgr_ptr mgr = TeskOutputMgr_create(env, TESK_OUTPUT_FORMAT_TEXT);
    CheckValidationPropDumper_ptr writer = CheckValidationPropDumper_create(env, mgr, true, false);
    output();
    const bool fine = ok([&] {
      TeskComputeUnsatCore_on_validation_prop(
          spec, TeskSpec_get_component(spec, sym_intern(env, "system")), nullptr, nullptr, prop,
          writer);
    });
    CheckValidationPropDumper_destroy(writer);
    TeskOutputMgr_destroy(mgr);
    EXPECT_TRUE(fine) << errors();
    return output();
  }
  bool state = false;
};

TEST_F(UnsatCoreTest, ContradictoryPropertiesFormOneCoreWithoutTheUnrelatedOne) {
  ASSERT_TRUE(
      read("COMPONENT system\nINTERFACE\n"
           "  INPUT PORT p : boolean; INPUT PORT q : boolean;\n"
           "  CONTRACT a assume: true; guarantee: always p;\n"
           "  CONTRACT b assume: true; guarantee: always not p;\n"
           "  CONTRACT c assume: true; guarantee: always q;\n"
           "REFINEMENT SUB l : Leaf;\n"
           "  CONNECTION l.x := q;\n"
           "  CONSISTENCY NAME cons := a.GUARANTEE, b.GUARANTEE, c.GUARANTEE;\n"
           "COMPONENT Leaf\nINTERFACE INPUT PORT x : boolean;\n"))
      << errors();
  // Only a and b contradict each other: one core, without c.
  EXPECT_EQ(cores("cons"),
            "\nComputing unsat cores: \n\n[(C)]\n\nUnsat core 1: ( G p &  G !p)\n\n"
            "Subformula of 'a.GUARANTEE':  G p\nSubformula of 'b.GUARANTEE':  G !p\n");
}

TEST_F(UnsatCoreTest, AHoldingEntailmentKeepsTheNeededPremiseAndTheNegatedAssertion) {
  ASSERT_TRUE(
      read("COMPONENT system\nINTERFACE\n"
           "  INPUT PORT p : boolean; INPUT PORT q : boolean;\n"
           "  CONTRACT a assume: true; guarantee: always p;\n"
           "  CONTRACT c assume: true; guarantee: always q;\n"
           "REFINEMENT SUB l : Leaf;\n"
           "  CONNECTION l.x := q;\n"
           "  ENTAILMENT NAME e := always p BY c.GUARANTEE, a.GUARANTEE;\n"
           "COMPONENT Leaf\nINTERFACE INPUT PORT x : boolean;\n"))
      << errors();
  // c is not needed; the last line is the negated assertion's part.
  EXPECT_EQ(cores("e"),
            "\nComputing unsat cores: \n\n[(C)]\n\nUnsat core 1: ( G p & !( G p))\n\n"
            "Subformula of 'a.GUARANTEE':  G p\nSubformula of ' G p' (Assertion): !( G p)\n");
}

}  // namespace
