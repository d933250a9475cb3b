// Solver queries decoded into expressions (checked by the solver against
// what was asserted), untyped properties that do not type-check, text
// patterns, private encoder stacks, the shared encodings of layer "model"
// and result traces.
#include "senvil/core/smt/senvilSmtUtils.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "smtsolver/api/quendle.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/enc/brox_compat.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

// Runs the SMT helpers on small models and lets the solver judge the results where text or
// pointers would not be enough. Most tests build a model, put formulas at time 0, assert them
// through an encoder and compare the answer, where 0 or BROX_UNSAT means that no assignment exists
// and 1 that one does. Encoders come in two forms: the fixture's brox and shared encodings kept in
// env, and private stacks that a test creates and must destroy itself. Later tests check which
// layers, trace files and printed output those helpers leave behind.
class SenvilSmtUtilsTest : public BroxEncTest {};

TEST_F(SenvilSmtUtilsTest, AssertedFormulasComeBackAsTheirConjunction) {
  build("MODULE main\nVAR x : real; b : boolean;\n");
  brox_env solver = BroxEnc_get_environment(brox);
  node_ptr first = at(parse("x < 1"), 0), second = at(parse("b"), 0);
  for (node_ptr f : {first, second}) {
    ASSERT_EQ(brox_assert_formula(solver, BroxEnc_expr_to_term(brox, f)), 0);
  }
  node_ptr got = sen_vil_utils_get_asserted_formulas(brox);
  // Nodes are compared by pointer here: both queries must return the very same node.
  EXPECT_EQ(got, sen_vil_utils_get_asserted_expr(brox));
  // Equivalent to what was asserted: its difference from it is unsatisfiable.
  ExprMgr_ptr em = exprs();
  node_ptr differ = ExprMgr_not(em, ExprMgr_iff(em, got, ExprMgr_and(em, first, second)));
  // The reset is needed for the proof. With x < 1 and b still asserted, a decoded formula that is
  // too weak, such as TRUE, would also make the difference unsatisfiable and pass unnoticed.
  ASSERT_EQ(brox_reset_env(solver), 0);
  ASSERT_EQ(brox_assert_formula(solver, BroxEnc_expr_to_term(brox, differ)), 0);
  EXPECT_EQ(brox_solve(solver), BROX_UNSAT);
}

TEST_F(SenvilSmtUtilsTest, UntypedPropertiesMustTypeCheck) {
  build("MODULE main\nVAR x : real; b : boolean;\n");
  auto* db = prob_env_prop_db(env);
  clear_errors();
  // x + b adds a real and a boolean, so it has no type. With Prop_NoType the function has to find
  // the kind of property from the expression, and it answers -1 when it cannot.
  EXPECT_EQ(senvil_utils_prop_db_create_and_add(env, db, st(), mk(PLUS, parse("x"), parse("b")),
                                                Prop_NoType),
            -1);
  EXPECT_NE(errors().find("\b\" is not correct or not well typed.\n"), std::string::npos);
  // A well-typed expression is added, and the result is an index, which may be 0.
  EXPECT_GE(senvil_utils_prop_db_create_and_add(env, db, st(), parse("b"), Prop_NoType), 0);
}

TEST_F(SenvilSmtUtilsTest, PatternsMatchAnywhereAndBadOnesAreInternalErrors) {
  build("MODULE main\nVAR b : boolean;\n");
  // The pattern is not anchored, so "a.c" finds "abc" in the middle; with ^ and $ the whole text
  // of seven characters would have to match.
  EXPECT_TRUE(sen_vil_match_pattern(env, "a.c", "xxabcxx"));
  EXPECT_FALSE(sen_vil_match_pattern(env, "^a.c$", "xxabcxx"));
  bool matched = true;
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env),
                                [&] { matched = sen_vil_match_pattern(env, "(", "x"); }));
  // matched started as true and is still true, which shows that the call left by an error before
  // it could return a value.
  EXPECT_TRUE(matched);
  EXPECT_NE(errors().find("processing regular expression: ("), std::string::npos);
}

// The stack answers on its own solver (a reset drops what was asserted);
// the table keeps its layers after the stack is gone.
TEST_F(SenvilSmtUtilsTest, PrivateStacksHoldTheModelLayersOnly) {
  build("MODULE main\nVAR x : 0..3; b : boolean;\n");
  BroxEnc_ptr own = sen_vil_utils_create_all_enc(st(), true, false, false, nullptr);
  BddEnc_ptr bdd = BroxEnc_get_bdd_enc(own);
  BaseEnc_ptr encoders[] = {BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd))),
                            BASE_ENC(bdd), BASE_ENC(own)};
  for (BaseEnc_ptr e : encoders) EXPECT_TRUE(BaseEnc_layer_occurs(e, "model"));
  // x ranges over 0..3, so x = 4 has no solution and the solver answers 0.
  ASSERT_EQ(BroxEnc_assert_expr(own, BroxEnc_expr_to_timed_expr(own, parse("b & x = 4"), 0)), 0);
  EXPECT_EQ(BroxEnc_solve(own), 0);
  // Without this reset x = 4 would stay asserted and the satisfiable x = 3 below would be answered
  // with 0 as well.
  sen_vil_utils_reset_menc(own);
  ASSERT_EQ(BroxEnc_assert_expr(own, BroxEnc_expr_to_timed_expr(own, parse("b & x = 3"), 0)), 0);
  EXPECT_EQ(BroxEnc_solve(own), 1);
  sen_vil_utils_destroy_all_enc(own);
  EXPECT_TRUE(SymbTable_has_layer(st(), "model"));
}

// A stack made with tracing writes its solver's calls to the named file; one
// made without it clears the name, so a name left behind reaches no later
// solver.
TEST_F(SenvilSmtUtilsTest, PrivateStacksTraceTheirSolverCallsOnlyWhenAsked) {
  build("MODULE main\nVAR x : 0..3; b : boolean;\n");
  const std::string traced = ::testing::TempDir() + "senvil_private_stack.smt2";
  const std::string stray = ::testing::TempDir() + "senvil_private_stack_stray.smt2";
  // Files left by an earlier run are removed first: an old trace could satisfy the text checks,
  // and an old stray file would fail the last one.
  std::remove(traced.c_str());
  std::remove(stray.c_str());
  BroxEnc_ptr own = sen_vil_utils_create_all_enc(st(), false, false, true, traced.c_str());
  ASSERT_EQ(BroxEnc_assert_expr(own, BroxEnc_expr_to_timed_expr(own, parse("b & x = 3"), 0)), 0);
  EXPECT_EQ(BroxEnc_solve(own), 1);
  // The stack is destroyed before the trace is read, so the check does not depend on output the
  // live solver may still be buffering.
  sen_vil_utils_destroy_all_enc(own);
  std::ifstream in(traced);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("(assert "), std::string::npos) << text;
  EXPECT_NE(text.find("(check-sat)"), std::string::npos) << text;

  // Sets the name by hand, as if an earlier stack had left it behind. The next stack is given the
  // same name but with tracing off, and has to clear it.
  brox_set_tracing_filename(env, stray.c_str());
  BroxEnc_ptr quiet = sen_vil_utils_create_all_enc(st(), false, false, false, stray.c_str());
  EXPECT_EQ(brox_get_tracing_filename(env), nullptr);
  ASSERT_EQ(BroxEnc_assert_expr(quiet, BroxEnc_expr_to_timed_expr(quiet, parse("b"), 0)), 0);
  EXPECT_EQ(BroxEnc_solve(quiet), 1);
  sen_vil_utils_destroy_all_enc(quiet);
  // The quiet solver has asserted and solved by now, so a trace would exist if the name had
  // reached it.
  EXPECT_FALSE(std::ifstream(stray).good());
  std::remove(traced.c_str());
}

TEST_F(SenvilSmtUtilsTest, SharedEncodingsTakeLayerModelInAndOut) {
  build("MODULE main\nVAR b : boolean;\n");
  senvil_utils_init_encodings(env);
  const char* keys[] = {ENV_BOOL_ENCODER, ENV_BDD_ENCODER, ENV_BROX_ENCODER};
  for (const char* k : keys) {
    ASSERT_TRUE(KorvuEnv_has_value(env, k)) << k;
    EXPECT_TRUE(BaseEnc_layer_occurs(BASE_ENC(KorvuEnv_get_value(env, k)), "model")) << k;
  }
  // Takes the layer out of the encoders but leaves the encoders in env, where the loop below still
  // finds them.
  senvil_utils_deinit_encodings(env);
  for (const char* k : keys)
    EXPECT_FALSE(BaseEnc_layer_occurs(BASE_ENC(KorvuEnv_get_value(env, k)), "model")) << k;
  // The evaluator reads the SMT encoding: it goes first.
  TraceMgr_register_evaluator(trace_env_trace_mgr(env), BaseEvaluator_create());
  Brox_quit_encodings(env);
}

TEST_F(SenvilSmtUtilsTest, ResultTracesPrintOnlyWithCounterExamples) {
  build("MODULE main\nVAR b : boolean;\n");
  auto* traces = trace_env_trace_mgr(env);
  NodeList_ptr symbols = NodeList_create();
  NodeList_append(symbols, name("b"));
  Trace_ptr t = Trace_create(st(), "result", TRACE_TYPE_CNTEXAMPLE, symbols, false);
  // The trace is used further on without this list, so it can be freed as soon as the trace
  // exists.
  NodeList_destroy(symbols);
  Trace_step_put_value(t, Trace_first_iter(t), name("b"), ExprMgr_true(exprs()));
  TraceMgr_register_trace(traces, t);
  // Drops what was printed so far, so that the empty string expected below concerns the result
  // trace alone.
  take_output();
  unset_counter_examples(opts);
  // With counterexamples switched off even the header is left out, not just the trace.
  senvil_utils_print_res_trace(env, node_env_streams(env), t, "HEADER\n");
  EXPECT_EQ(take_output(), "");
  set_counter_examples(opts);
  senvil_utils_print_res_trace(env, node_env_streams(env), t, "HEADER\n");
  const std::string text = take_output();
  EXPECT_EQ(text.rfind("HEADER\n", 0), 0u) << text;
  EXPECT_NE(text.find("b = TRUE"), std::string::npos) << text;
}

}  // namespace
