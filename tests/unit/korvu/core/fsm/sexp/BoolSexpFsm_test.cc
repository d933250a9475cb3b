#include <gtest/gtest.h>

#include <string>

#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"

namespace {

class BoolSexpFsmTest : public BddFsmTestEnv {};

TEST_F(BoolSexpFsmTest, MasksFirstAndFairnessReversed) {
  read(
      "MODULE main\n"
      "VAR x : 0..2; b : boolean;\n"
      "IVAR i : 0..2;\n"
      "INIT x = 0\n"
      "TRANS next(x) = i\n"
      "JUSTICE x = 1\n"
      "JUSTICE b\n");
  BoolSexpFsm_ptr fsm =
      FsmBuilder_create_boolean_sexp_fsm(builder, fh(), FlatHierarchy_get_vars(fh()), enc, nullptr);
  EXPECT_TRUE(SexpFsm_is_boolean(fsm));
  EXPECT_EQ(BoolSexpFsm_get_bool_enc(fsm), bool_enc);
  node_ptr invar = SexpFsm_get_invar(fsm);
  node_ptr trans = SexpFsm_get_trans(fsm);
  ASSERT_NE(invar, nullptr);
  ASSERT_NE(trans, nullptr);
  // The legal codes of the state variables, then of the inputs.
  EXPECT_EQ(keep(BddEnc_expr_to_bdd(enc, invar, nullptr)),
            keep(BddEnc_expr_to_bdd(enc, BoolEnc_get_var_mask(bool_enc, name("x")), nullptr)));
  bdd_ptr input_mask =
      keep(BddEnc_expr_to_bdd(enc, BoolEnc_get_var_mask(bool_enc, name("i")), nullptr));
  EXPECT_TRUE(bdd_entailed(dd, keep(BddEnc_expr_to_bdd(enc, trans, nullptr)), input_mask));
  // Built by prepending: the last justice constraint comes first.
  node_ptr justice = SexpFsm_get_justice(fsm);
  ASSERT_EQ(llength(justice), 2);
  EXPECT_EQ(print(car(justice)), "b");
  // The per-variable parts stay scalar.
  EXPECT_EQ(print(SexpFsm_get_var_trans(fsm, name("x"))), "next(x) = i");
  BoolSexpFsm_ptr copy = BoolSexpFsm_copy(fsm);
  EXPECT_TRUE(SexpFsm_is_boolean(copy));
  BoolSexpFsm_destroy(fsm);
  EXPECT_EQ(llength(SexpFsm_get_justice(copy)), 2);
  BoolSexpFsm_destroy(copy);
}

// An error met while booleanizing leaves no machine and nothing of the
// hierarchy the builder copied for it: the sanitizer build tells a leak.
TEST_F(BoolSexpFsmTest, ErrorInBooleanizationLeavesNothing) {
  read(
      "MODULE main\n"
      "VAR b : boolean;\n"
      "TRANS next(b) = (case FALSE : 0ud2_1; esac = 0ud2_1)\n");
  BoolSexpFsm_ptr fsm = nullptr;
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] {
    fsm = FsmBuilder_create_boolean_sexp_fsm(builder, fh(), FlatHierarchy_get_vars(fh()), enc,
                                             nullptr);
  }));
  EXPECT_EQ(fsm, nullptr);
  EXPECT_NE(errors().find("all conditions are false"), std::string::npos) << errors();
}

}  // namespace
