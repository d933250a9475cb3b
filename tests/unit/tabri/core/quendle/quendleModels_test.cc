// Solver models read back: decoded leaves, and counterexample traces
// replayed on the BDD encoding of the same model.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/node/node_kinds.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/UStringMgr.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/models/quendleModels.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

// Reads solver answers back into model expressions and checks them against a second encoding of
// the same model. The leaf tests build single solver terms and decode them. The trace test unrolls
// the model, solves it, turns the answer into a trace and replays that trace step by step. For the
// replay, step_values makes one trace step into a formula and consistent asks the BDD encoder
// whether it can be satisfied. Each test calls build first, because the encoder and the name
// lookups work on the model it sets up.
class QuendleModelsTest : public BroxEncTest {
 protected:
  std::string text(node_ptr n) { return n == nullptr ? "<null>" : print(n); }
  brox_env solver() { return BroxEnc_get_environment(brox); }

  // The conjunction of symbol = value over the assignments of one step.
  node_ptr step_values(Trace_ptr trace, TraceIter step, TraceIteratorType which) {
    ExprMgr_ptr m = exprs();
    // True is the neutral start, so a step without assignments of the requested kind yields true
    // and constrains nothing.
    node_ptr res = ExprMgr_true(m);
    TraceStepIter it;
    Trace_step_iter(&it, trace, step, which);
    node_ptr sym, value;
    while (Trace_step_iter_fetch(&it, &sym, &value)) {
      res = ExprMgr_and(m, res, ExprMgr_equal(m, sym, value, st()));
    }
    return res;
  }
  // Tests satisfiability, not validity: one assignment that makes e true is enough.
  bool consistent(node_ptr e) {
    bdd_ptr b = keep(BddEnc_expr_to_bdd(enc, e, nullptr));
    return !bdd_is_false(dd, b);
  }
};

TEST_F(QuendleModelsTest, LeavesDecodeInBothModes) {
  build("MODULE main\nVAR x : boolean;\n");
  ExprMgr_ptr m = exprs();
  node_ptr x = name("x");
  // Time 1 is the value that separates the three readings: the timed one keeps the 1, the
  // optimized untimed one turns it into next, and the plain untimed one drops it.
  brox_term x1 = BroxEnc_term_from_timed_var(brox, x, 1);
  // Each mode keeps its own reading of the same term.
  EXPECT_EQ(BroxEnc_term_to_timed_expr(brox, x1), at(x, 1));
  EXPECT_EQ(BroxEnc_term_to_untimed_expr_optimized(brox, x1), mk(NEXT, x));
  // Untimed relative to the expression's own time: a lone x at 1 is x.
  EXPECT_EQ(BroxEnc_term_to_untimed_expr(brox, x1), x);
  EXPECT_EQ(BroxEnc_term_to_timed_expr(brox, brox_make_true(solver())), ExprMgr_true(m));

  // Whole numbers stay integers up to 2147483646 and down to -2147483647 here. -2147483648 would
  // still fit a 32-bit int, yet it is expected as a real with .0, like 3000000000. Fractions keep
  // their exact form, with the minus sign in front of the f' prefix.
  const struct {
    const char* number;
    const char* decoded;
  } numbers[] = {
      {"2147483646", "2147483646"},
      {"-2147483647", "-2147483647"},
      {"3000000000", "3000000000.0"},
      {"-2147483648", "-2147483648.0"},
      {"3/4", "f'3/4"},
      {"-3/4", "-f'3/4"},
  };
  for (const auto& c : numbers) {
    node_ptr d = BroxEnc_term_to_timed_expr(brox, brox_make_number(solver(), c.number));
    EXPECT_EQ(text(d), c.decoded) << c.number;
  }
  // The solver's word carries no sign, so the flag of the decoding call picks the node type for
  // the same term. The call without a flag reads it as unsigned: 200 in 8 bits prints as 0ud8_200.
  brox_term bv = brox_make_bv_number(solver(), "200", 8, 10);
  EXPECT_EQ(node_get_type(BroxEnc_term_to_timed_expr_with_sign(brox, bv, false)),
            NUMBER_UNSIGNED_WORD);
  EXPECT_EQ(node_get_type(BroxEnc_term_to_timed_expr_with_sign(brox, bv, true)),
            NUMBER_SIGNED_WORD);
  EXPECT_EQ(text(BroxEnc_term_to_timed_expr(brox, bv)), "0ud8_200");

  // Set after the encoder was built, so the option has to take effect at decoding time. -1/3 then
  // comes out with ten decimals instead of as an exact fraction.
  set_brox_dump_frac_as_float(opts);
  EXPECT_EQ(text(BroxEnc_term_to_timed_expr(brox, brox_make_number(solver(), "-1/3"))),
            "-0.3333333333");
}

TEST_F(QuendleModelsTest, UndecodableTermsAreErrors) {
  build("MODULE main\nVAR x : boolean; y : boolean;\n");
  brox_term x2 = BroxEnc_term_from_timed_var(brox, name("x"), 1);
  // The frames up to 2 are allocated before the term is fetched, so the refusal below is about its
  // time and not about an unknown variable. The optimized reading has words for two times: 0 is x
  // and 1 is next(x).
  BroxEnc_allocates_vars_upto_time(brox, 2);
  x2 = BroxEnc_term_from_timed_var(brox, name("x"), 2);
  EXPECT_NE(failure([&] {
              BroxEnc_term_to_untimed_expr_optimized(brox, x2);
            }).find("Invalid time variable (x)\nFound 2, expected 0 or 1"),
            std::string::npos);
  // Declared straight in the solver, past the encoder, so no model variable stands behind this
  // constant.
  brox_decl stranger = brox_declare_function(solver(), "stranger", brox_get_bool_type(solver()));
  brox_term s = brox_make_constant(solver(), stranger);
  EXPECT_NE(failure([&] {
              BroxEnc_term_to_timed_expr(brox, s);
            }).find("the solver constant 'stranger' is no variable of the model"),
            std::string::npos);
  // A quantifier has no model expression.
  brox_term q = brox_make_variable(solver(), "q", brox_get_bool_type(solver()));
  brox_term all = brox_make_forall(
      solver(), q, brox_make_and(solver(), q, BroxEnc_expr_to_term(brox, parse("x & y"))));
  // Makes sure the solver accepted the quantifier, so that the failure below comes from decoding
  // it and not from building it.
  ASSERT_FALSE(BROX_ERROR_TERM(all)) << brox_last_error_message(solver());
  EXPECT_NE(failure([&] { BroxEnc_term_to_timed_expr(brox, all); }).find("unsupported term"),
            std::string::npos);
}

// A counterexample read from the solver is a real path of the model: its
// first state is initial, each step is a transition with the inputs shown
// at the step it leads to, and its last state violates the property.
TEST_F(QuendleModelsTest, CounterexampleTraceReplaysOnTheBddEncoding) {
  build(
      "MODULE main\nVAR c : {r, g, y}; n : 0..3; b : boolean;\nIVAR go : boolean;\n"
      "ASSIGN init(c) := r; init(n) := 0;\n"
      "next(c) := go ? case c = r : g; c = g : y; TRUE : r; esac : c;\n"
      "next(n) := c = y ? (n + 1) mod 4 : n;\n"
      "next(b) := !b;\n");
  // n grows on a step that leaves c = y. With go held, c runs r, g, y, r, g, y, r over times 0 to
  // 6, so n becomes 1 at time 3 and 2 at time 6. No shorter path reaches n = 2, and one step
  // without go would already miss it at 6.
  node_ptr bad = parse("n = 2");
  const int k = 6;  // two full colour rounds with go held
  ASSERT_EQ(BroxEnc_assert_expr(brox, BroxBmc_Model_GetPathWithInit(brox, sexp, k)), 0);
  ASSERT_EQ(BroxEnc_assert_expr(brox, at(bad, k)), 0);
  // The trace and the variable values below are read from the model this call finds, so it must
  // report satisfiable (1) before any of them is asked for.
  ASSERT_EQ(BroxEnc_solve(brox), 1);

  // A copy, because the list is destroyed right after the trace is made while the machine's own
  // list is needed again for the second trace. The first trace is used long after that, so it must
  // not depend on the list it was given.
  NodeList_ptr vars = NodeList_copy(SexpFsm_get_vars_list(sexp));
  Trace_ptr trace = Brox_create_trace_from_brox_model(brox, vars, TRACE_TYPE_CNTEXAMPLE, "smt", k);
  NodeList_destroy(vars);
  ASSERT_NE(trace, nullptr);
  // The length counts transitions, not states: 6 here, for seven states.
  ASSERT_EQ(Trace_get_length(trace), static_cast<unsigned>(k));
  ExprMgr_ptr m = exprs();
  node_ptr go = name("go");
  EXPECT_FALSE(Trace_symbol_is_assigned(trace, Trace_first_iter(trace), go));

  node_ptr trans = SexpFsm_get_trans(sexp);
  TraceIter step = Trace_first_iter(trace);
  node_ptr state = step_values(trace, step, TRACE_ITER_SF_VARS);
  EXPECT_TRUE(consistent(ExprMgr_and(m, SexpFsm_get_init(sexp), state))) << text(state);
  for (int i = 0; i < k; ++i) {
    TraceIter next = TraceIter_get_next(step);
    ASSERT_TRUE(Trace_symbol_is_assigned(trace, next, go)) << "step " << i + 1;
    node_ptr inputs = step_values(trace, next, TRACE_ITER_I_VARS);
    node_ptr successor = step_values(trace, next, TRACE_ITER_SF_VARS);
    // The successor's values are wrapped in next so that they can stand beside the current state
    // and inputs in one formula over the transition relation.
    node_ptr move = ExprMgr_and(m, ExprMgr_and(m, state, inputs), ExprMgr_next(m, successor, st()));
    EXPECT_TRUE(consistent(ExprMgr_and(m, trans, move))) << "step " << i << ": " << text(move);
    // The target of this transition becomes the source of the following one, which ties the
    // separate checks together into a single path.
    step = next;
    state = successor;
  }
  EXPECT_TRUE(consistent(ExprMgr_and(m, bad, state))) << text(state);
  Trace_destroy(trace);

  // Without transitions: one step of states, no inputs.
  Trace_ptr one = Brox_create_trace_from_brox_model(brox, SexpFsm_get_vars_list(sexp),
                                                    TRACE_TYPE_CNTEXAMPLE, "smt", 0);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(Trace_get_length(one), 0U);
  EXPECT_TRUE(Trace_symbol_is_assigned(one, Trace_first_iter(one), name("c")));
  EXPECT_FALSE(Trace_symbol_is_assigned(one, Trace_first_iter(one), go));
  Trace_destroy(one);

  EXPECT_EQ(Brox_get_timed_var_value(brox, name("n"), k), ExprMgr_number(m, 2));
  // next(n) at time 5 speaks of n at time 6, so both lookups must give the same 2.
  EXPECT_EQ(Brox_get_timed_var_value(brox, mk(NEXT, name("n")), k - 1), ExprMgr_number(m, 2));
  // The length is refused before the null trace can matter.
  EXPECT_NE(failure([&] {
              Brox_fill_trace_from_brox_model(brox, -1, nullptr);
            }).find("Negative counter-example length not allowed (-1)"),
            std::string::npos);
}

}  // namespace
