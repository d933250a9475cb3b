// SMT LTL bounded model checking against the BDD LTL checker on small
// finite models: with all loopbacks and a bound above the models' lasso
// lengths the verdicts are equal; with no loop or one loopback a
// counterexample is never found where the BDD checker proves the property.
// Counterexamples replay with the SMT trace executor.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/utils/st.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/bmcDump.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "tabri/core/quendle/bmc/bmcTableauLTLformula.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/exec/SMTTraceExecutor.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "unit/tabri/core/quendle/bmc/smt_ltl_test_env.h"
#include "unit/korvu/core/bmc/non_ltl_cases.h"
#include "unit/small_stack.h"
#include "korvu/core/node/node_env.h"

namespace {

class LtlBmcTest : public SmtLtlTestEnv {
 protected:
  Prop_ptr smt_check(const char* formula, int k, int loopback) {
    Prop_ptr p = property(formula, Prop_Ltl);
    Prop_set_status(p, Prop_Unchecked);
    EXPECT_EQ(Quendle_bmc_check_ltl(env, p, k, loopback, -1, false, BROX_BMC_DUMP_SMTLIB2, nullptr),
              0)
        << errors();
    return p;
  }
};

const char* const kFormulas[][3] = {
    // ring, choice, inputs
    {"G n < 3", "G s != done", "G !c"},
    {"G F n = 0", "G F s = idle", "G F !b"},
    {"F G n = 1", "F G s = idle", "F G !b"},
    {"G (n = 1 -> X n = 2)", "G (s = busy -> X s = done)", "G (b -> X c)"},
    {"(n < 2) U (n = 2)", "(s = idle) U (s = busy)", "!c U b"},
    {"(n != 3) V (n < 3)", "(s = done) V (s != busy)", "b V !c"},
    {"F n = 3", "F s = done", "F c"},
    {"X X n = 2", "X s = idle", "X !b"},
};

class LtlBmcAgreementTest : public LtlBmcTest, public ::testing::WithParamInterface<int> {};

TEST_P(LtlBmcAgreementTest, VerdictsOfTheBddChecker) {
  const int m = GetParam();
  ASSERT_NO_FATAL_FAILURE(setup(kLassoModels[m].text));
  for (const auto& row : kFormulas) {
    const char* formula = row[m];
    SCOPED_TRACE(formula);
    const Prop_Status expected = bdd_verdict(formula);
    ASSERT_TRUE(expected == Prop_True || expected == Prop_False);
    Prop_ptr all = smt_check(formula, 8, Bmc_Utils_GetAllLoopbacks());
    EXPECT_EQ(Prop_get_status(all), expected == Prop_False ? Prop_False : Prop_Unchecked);
    if (Prop_get_status(all) == Prop_False) {
      expect_executes(trace_of(all));
    }
    for (int loopback : {Bmc_Utils_GetNoLoopback(), -1}) {
      Prop_ptr p = smt_check(formula, 6, loopback);
      if (expected == Prop_True) {
        EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
      }
    }
    output();
  }
}

INSTANTIATE_TEST_SUITE_P(Models, LtlBmcAgreementTest, ::testing::Values(0, 1, 2),
                         [](const auto& info) {
                           return std::string(kLassoModels[info.param].name);
                         });

// Counts up to 3 and stays there.
const char* const kSaturating =
    "MODULE main\nVAR n : 0..3;\nASSIGN init(n) := 0;\nnext(n) := n < 3 ? n + 1 : 3;\n";

TEST_F(LtlBmcTest, BoundsLoopbacksAndMessages) {
  ASSERT_NO_FATAL_FAILURE(setup(kSaturating));
  // Loopback -1: bound 0 has no position to loop to and is skipped.
  Prop_ptr p = smt_check("G n < 3", 5, -1);
  EXPECT_NE(errors().find("\nWarning: problem with bound 0 and loopback -1 is not allowed: "
                          "skipped\n"),
            std::string::npos);
  std::string text = output();
  EXPECT_NE(text.find("-- no counterexample found with bound 1 and loop at -1\n"
                      "-- no counterexample found with bound 2 and loop at -1\n"),
            std::string::npos)
      << text;
  // The first violation is n = 3 at time 3; the lasso needs state 4 = 3.
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  EXPECT_NE(text.find("bound 3 and loop at -1\n-- "), std::string::npos) << text;
  EXPECT_EQ(Trace_get_length(trace_of(p)), 4u);
  EXPECT_NE(text.find("is false\n-- as demonstrated by the following execution sequence\n"),
            std::string::npos)
      << text;

  // Without a loop the violation at time 3 needs bound 3.
  Prop_ptr no_loop = smt_check("G n < 3", 5, Bmc_Utils_GetNoLoopback());
  EXPECT_EQ(Prop_get_status(no_loop), Prop_False);
  text = output();
  EXPECT_NE(text.find("-- no counterexample found with bound 2 and no loop\n-- "),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("bound 3 and no loop"), std::string::npos) << text;
  EXPECT_EQ(Trace_get_length(trace_of(no_loop)), 3u);

  // A liveness violation needs a loop: never found without one.
  Prop_ptr live = smt_check("F G n = 2", 6, Bmc_Utils_GetNoLoopback());
  EXPECT_EQ(Prop_get_status(live), Prop_Unchecked);
  output();

  // Without counterexamples the verdict stands and no trace is shown.
  unset_counter_examples(opts);
  Prop_ptr quiet = smt_check("G n < 3", 5, Bmc_Utils_GetAllLoopbacks());
  EXPECT_EQ(Prop_get_status(quiet), Prop_False);
  text = output();
  EXPECT_NE(text.find("is false\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("as demonstrated"), std::string::npos) << text;
}

TEST_F(LtlBmcTest, PastOperatorsAreRefused) {
  ASSERT_NO_FATAL_FAILURE(setup(kLassoModels[0].text));
  Prop_ptr p = property("G (n = 1 -> Y n = 0)", Prop_Ltl);
  Prop_set_status(p, Prop_Unchecked);
  clear_errors();
  EXPECT_EQ(Quendle_bmc_check_ltl(env, p, 3, Bmc_Utils_GetAllLoopbacks(), -1, false,
                                  BROX_BMC_DUMP_SMTLIB2, nullptr),
            1);
  const std::string text = errors();
  EXPECT_EQ(text.rfind("Error: past operators are currently unsupported by quendle LTL BMC.\n"
                       "Skipping property ",
                       0),
            0u)
      << text;
  EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
}

TEST_F(LtlBmcTest, TableauMemoOutlivesProblemsAndCanBeFreed) {
  ASSERT_NO_FATAL_FAILURE(setup(kLassoModels[0].text));
  BroxEnc_ptr enc = brox_bmc_new_encoder(bdd_enc());
  node_ptr f = Compile_FlattenSexp(
      st(), Compile_compile_spec_from_string(env, st(), "(n < 2) U (n = 2)", Prop_Ltl), nullptr);
  SexpFsm_ptr sexp = fsm_env_sexp_fsm(env);
  node_ptr first = BroxBmc_Tableau_GetLtlTableau(sexp, enc, f, 3, Bmc_Utils_GetAllLoopbacks());
  node_ptr again = BroxBmc_Tableau_GetLtlTableau(sexp, enc, f, 3, Bmc_Utils_GetAllLoopbacks());
  brox_bmc_quit_tableau_memoization(env);
  node_ptr fresh = BroxBmc_Tableau_GetLtlTableau(sexp, enc, f, 3, Bmc_Utils_GetAllLoopbacks());
  EXPECT_EQ(first, again);
  // Rebuilt from scratch it is the same expression.
  auto* printer = node_env_wff_printer(env);
  char* first_text = sprint_node(printer, first);
  char* fresh_text = sprint_node(printer, fresh);
  EXPECT_STREQ(first_text, fresh_text);
  free(first_text);
  free(fresh_text);
  // Bound 0 has no loop: X p and G p are false, F p is p now.
  const int all = Bmc_Utils_GetAllLoopbacks();
  auto at0 = [&](const char* text) {
    node_ptr g = Compile_FlattenSexp(
        st(), Compile_compile_spec_from_string(env, st(), text, Prop_Ltl), nullptr);
    return BroxBmc_Tableau_GetLtlTableau(sexp, enc, g, 0, all);
  };
  ExprMgr_ptr mgr = wff_env_expr_mgr(env);
  EXPECT_EQ(at0("X n = 1"), ExprMgr_false(mgr));
  EXPECT_EQ(at0("G n = 1"), ExprMgr_false(mgr));
  node_ptr now = Compile_FlattenSexp(
      st(), Compile_compile_spec_from_string(env, st(), "n = 1", Prop_Ltl), nullptr);
  char* f_text = sprint_node(printer, at0("F n = 1"));
  char* now_text = sprint_node(printer, ExprMgr_attime(mgr, now, 0, nullptr));
  EXPECT_STREQ(f_text, now_text);
  free(f_text);
  free(now_text);
  BroxEnc_destroy(enc);
}

// A second session beside the fixture's, as a contract check's
// sub-environment runs beside the main one.
class SideSession : public LtlBmcTest {
 public:
  void TestBody() override {}
  using LtlBmcTest::env;
  using LtlBmcTest::output;
  using LtlBmcTest::SetUp;
  using LtlBmcTest::setup;
  using LtlBmcTest::smt_check;
  using LtlBmcTest::TearDown;
};

int tableau_memo_size(KorvuEnv_ptr env) {
  return KorvuEnv_get_handled_hash_ptr(env, BROX_BMC_TABLEAU_LTL_MEMO)->num_entries;
}

// The same formulas in two environments, checked in turn: each verdict is
// its own model's, each memo holds only its environment's pieces, and one
// environment emptying its memo (as its shut-down does) leaves the other's.
TEST_F(LtlBmcTest, SideBySideEnvironmentsKeepTheirOwnTableauMemo) {
  ASSERT_NO_FATAL_FAILURE(setup(kSaturating));
  SideSession ring;
  ring.SetUp();
  ASSERT_NO_FATAL_FAILURE(ring.setup(kLassoModels[0].text));
  const int all = Bmc_Utils_GetAllLoopbacks();
  struct Row {
    const char* formula;
    Prop_Status saturating;
    Prop_Status ring;
  } rows[] = {{"G F n = 0", Prop_False, Prop_Unchecked},
              {"F G n = 3", Prop_Unchecked, Prop_False},
              {"G F n = 0", Prop_False, Prop_Unchecked}};
  int side_memo = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.formula);
    EXPECT_EQ(Prop_get_status(smt_check(row.formula, 6, all)), row.saturating);
    EXPECT_EQ(Prop_get_status(ring.smt_check(row.formula, 6, all)), row.ring);
    output();
    ring.output();
    side_memo = tableau_memo_size(ring.env);
    EXPECT_GT(side_memo, 0);
    EXPECT_GT(tableau_memo_size(env), 0);
  }
  const int main_memo = tableau_memo_size(env);
  brox_bmc_quit_tableau_memoization(ring.env);
  EXPECT_EQ(tableau_memo_size(ring.env), 0);
  EXPECT_EQ(tableau_memo_size(env), main_memo);
  // Both go on with the right verdicts; only the emptied memo refills.
  EXPECT_EQ(Prop_get_status(ring.smt_check("F G n = 3", 6, all)), Prop_False);
  EXPECT_EQ(Prop_get_status(smt_check("F G n = 3", 6, all)), Prop_Unchecked);
  EXPECT_EQ(tableau_memo_size(env), main_memo);
  EXPECT_GT(tableau_memo_size(ring.env), 0);
  EXPECT_LT(tableau_memo_size(ring.env), side_memo);
  ring.TearDown();
}

// Until and release at a bound deeper than a small stack could recurse, with
// and without a loop, are the nested disjunctions and conjunctions of the
// operands at each step, built here from the last step back.
TEST_F(LtlBmcTest, UntilAndReleaseAtBoundsDeeperThanTheStack) {
  ASSERT_NO_FATAL_FAILURE(setup("MODULE main\nVAR p : boolean; r : boolean;\n"));
  constexpr int kBound = 20000;
  BroxEnc_ptr enc = brox_bmc_new_encoder(bdd_enc());
  ExprMgr_ptr mgr = wff_env_expr_mgr(env);
  node_ptr until_f = Compile_FlattenSexp(
      st(), Compile_compile_spec_from_string(env, st(), "p U r", Prop_Ltl), nullptr);
  auto* nodes = node_env_node_mgr(env);
  node_ptr release_f = NodeMgr_find_node(nodes, V, car(until_f), cdr(until_f));
  auto at = [&](node_ptr v, int t) { return ExprMgr_attime(mgr, v, t, nullptr); };
  for (node_ptr f : {until_f, release_f}) {
    const bool until = f == until_f;
    for (const int loop : {Bmc_Utils_GetNoLoopback(), 0}) {
      SCOPED_TRACE(std::string(until ? "until" : "release") + (loop == 0 ? " looping to 0" : ""));
      const bool no_loop = Bmc_Utils_IsNoLoopback(loop);
      const int last = no_loop ? kBound : kBound - 1;
      node_ptr expected = at(cdr(f), last);
      if (!until && no_loop) expected = ExprMgr_and(mgr, at(car(f), last), expected);
      for (int t = last - 1; t >= 0; --t) {
        expected = until
                       ? ExprMgr_or(mgr, at(cdr(f), t), ExprMgr_and(mgr, at(car(f), t), expected))
                       : ExprMgr_and(mgr, at(cdr(f), t), ExprMgr_or(mgr, at(car(f), t), expected));
      }
      node_ptr tableau = nullptr;
      ASSERT_TRUE(run_on_small_stack(
          [&] { tableau = BroxBmcInt_Tableau_GetAtTime(enc, f, 0, kBound, loop); }));
      EXPECT_EQ(tableau, expected);
    }
  }
  BroxEnc_destroy(enc);
}

// Like the Boolean tableau, this one stops with an internal error on what
// no LTL tableau translates.
TEST_F(LtlBmcTest, NonLtlKindsAreInternalErrors) {
  ASSERT_NO_FATAL_FAILURE(setup("MODULE main\nVAR p : boolean; r : boolean;\n"));
  BroxEnc_ptr enc = brox_bmc_new_encoder(bdd_enc());
  node_ptr until_f = Compile_FlattenSexp(
      st(), Compile_compile_spec_from_string(env, st(), "p U r", Prop_Ltl), nullptr);
  for (const auto& c : non_ltl_cases(node_env_node_mgr(env), car(until_f), cdr(until_f))) {
    SCOPED_TRACE(c.message);
    clear_errors();
    EXPECT_FALSE(
        ErrorMgr_protect(errmgr(), [&] { BroxBmcInt_Tableau_GetAtTime(enc, c.f, 0, 3, 1); }));
    EXPECT_NE(errors().find("*** internal error *** \n" + c.message + "\n"), std::string::npos)
        << errors();
  }
  BroxEnc_destroy(enc);
}

}  // namespace
