// A model with its BDD machine and SMT encoder (as in brox_enc_test_env.h),
// invariant properties, the BDD machine's shortest counterexample length,
// and the replay of SMT counterexamples.
#ifndef TESTS_UNIT_TABRI_CORE_QUENDLE_BMC_INVAR_TEST_ENV_H
#define TESTS_UNIT_TABRI_CORE_QUENDLE_BMC_INVAR_TEST_ENV_H

#include <string>
#include <vector>

#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/trace/trace_env.h"
#include "tabri/core/compile/TabriCompile.h"
#include "tabri/core/quendle/exec/SMTTraceExecutor.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

inline constexpr int kUnreached = -1;

class InvarTest : public BroxEncTest {
 protected:
  void TearDown() override {
    for (Prop_ptr p : props) Prop_destroy(p);
    props.clear();
    if (replay != nullptr) BroxEnc_destroy(replay);
    replay = nullptr;
    KorvuEnv_remove_value(env, ENV_SEXP_FSM);
    BroxEncTest::TearDown();
  }

  void setup(const std::string& model) {
    ASSERT_NO_FATAL_FAILURE(build(model));
    // Real values read back from the solver are typed by the extended
    // checkers.
    TabriCompilePkg_init(env);
    KorvuEnv_set_value(env, ENV_SEXP_FSM, sexp);
    set_counter_examples(opts);
  }

  Prop_ptr invariant(const char* text) {
    props.push_back(Prop_create_partial(env, parse(text), Prop_Invar));
    Prop_set_status(props.back(), Prop_Unchecked);
    return props.back();
  }

  // The length of the shortest path from an initial state to a state
  // violating the invariant, or kUnreached, by BDD images.
  int bdd_depth(const char* text) {
    BddFsm_ptr m = machine();
    bdd_ptr bad = keep(bdd_not(dd, expr(text)));
    bdd_ptr frontier = keep(BddFsm_get_init(m));
    bdd_ptr seen = keep(bdd_dup(frontier));
    for (int depth = 0;; ++depth) {
      bdd_ptr hit = keep(bdd_and(dd, frontier, bad));
      if (!bdd_is_false(dd, hit)) return depth;
      bdd_ptr next = keep(BddFsm_get_forward_image(m, frontier));
      frontier = keep(bdd_and(dd, next, keep(bdd_not(dd, seen))));
      if (bdd_is_false(dd, frontier)) return kUnreached;
      seen = keep(bdd_or(dd, seen, frontier));
    }
  }

  Trace_ptr trace_of(Prop_ptr p) {
    auto* traces = trace_env_trace_mgr(env);
    return TraceMgr_get_trace_at_index(traces, Prop_get_trace(p) - 1);
  }

  // The trace is a run of the model of length steps whose last state
  // violates the invariant.
  void expect_counterexample(Trace_ptr trace, int steps, const char* invariant_text) {
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(Trace_get_length(trace), static_cast<unsigned>(steps));
    CompleteTraceExecutor_ptr executor = SMTCompleteTraceExecutor_create(sexp, brox_replay());
    FILE* log = tmpfile();
    BaseTraceExecutor_set_output_stream(executor, log);
    BaseTraceExecutor_set_error_stream(executor, log);
    int executed = -1;
    EXPECT_TRUE(CompleteTraceExecutor_execute(executor, trace, &executed)) << read_all(log);
    EXPECT_EQ(executed, steps);
    fclose(log);
    BaseTraceExecutor_destroy(executor);
    // The last state, as an expression, and the invariant are incompatible.
    ExprMgr_ptr mgr = exprs();
    node_ptr last = ExprMgr_true(mgr);
    TraceIter it = Trace_last_iter(trace);
    NodeList_ptr symbols = Trace_get_symbols(trace);
    for (ListIter_ptr s = NodeList_get_first_iter(symbols); !ListIter_is_end(s);
         s = ListIter_get_next(s)) {
      node_ptr var = NodeList_get_elem_at(symbols, s);
      if (!SymbTable_is_symbol_state_var(st(), var)) continue;
      node_ptr value = Trace_step_get_value(trace, it, var);
      ASSERT_NE(value, nullptr);
      last = ExprMgr_and(mgr, last, ExprMgr_equal(mgr, var, value, st()));
    }
    BroxEnc_push_backtrack_point(brox_replay());
    BroxEnc_assert_expr(brox_replay(), BroxEnc_expr_to_timed_expr(brox_replay(), last, 0));
    BroxEnc_assert_expr(brox_replay(),
                        BroxEnc_expr_to_timed_expr(brox_replay(), parse(invariant_text), 0));
    EXPECT_EQ(BroxEnc_solve(brox_replay()), 0) << "the last state satisfies " << invariant_text;
    BroxEnc_pop_backtrack_point(brox_replay());
  }

  // An encoder of the test's own for replays and checks.
  BroxEnc_ptr brox_replay() {
    if (replay == nullptr) replay = brox_bmc_new_encoder(enc);
    return replay;
  }

  std::vector<Prop_ptr> props;
  BroxEnc_ptr replay = nullptr;
};

#endif
