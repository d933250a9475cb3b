// Appending one simulation step from the model of a SAT problem.

#include <cstdint>

#include "korvu/core/trace/Trace.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tests/unit/korvu/core/bmc/bmc_test_env.h"
#include "korvu/core/bmc/bmcTrace.h"

namespace {

class BmcTraceAppendTest : public BmcTestEnv {};

TEST_F(BmcTraceAppendTest, TheNextStateAndTheInputsLeadingIntoIt) {
  TestModel m;
  m.smv =
      "MODULE main\n"
      "VAR a : boolean; s : 0..3;\n"
      "IVAR i : boolean;\n";
  build(m);
  // Values at other times must not leak into the step: a at 0 and i at 1
  // contradict what is expected.
  be_ptr f = Be_And(be, Be_And(be, at("a", 1), at("i", 0)),
                    Be_And(be, Be_Not(be, at("a", 0)), Be_Not(be, at("i", 1))));
  Be_Cnf_ptr cnf = Be_ConvertToCnf(be, f, 1, get_rbc2cnf_algorithm(opts));
  Slist_ptr model = Slist_create();
  auto lit = [&](be_ptr v, bool positive) {
    const int cnf_var = Be_BeIndex2CnfLiteral(be, Be_Var2Index(be, v));
    ASSERT_NE(cnf_var, 0);
    Slist_push(model,
               reinterpret_cast<void*>(static_cast<intptr_t>(positive ? cnf_var : -cnf_var)));
  };
  lit(at("a", 1), true);
  lit(at("i", 0), true);
  lit(at("a", 0), false);
  lit(at("i", 1), false);
  Trace_ptr t =
      Trace_create(st(), "sim", TRACE_TYPE_SIMULATION, SexpFsm_get_symbols_list(sexp), false);
  bmc_trace_utils_append_input_state(t, enc, model);
  EXPECT_EQ(Trace_get_length(t), 1u);
  TraceIter step = Trace_last_iter(t);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  EXPECT_EQ(Trace_step_get_value(t, step, name("a")), ExprMgr_true(exprs));
  EXPECT_EQ(Trace_step_get_value(t, step, name("i")), ExprMgr_true(exprs));
  // A scalar the model leaves open decodes from all-zero bits.
  EXPECT_EQ(Trace_step_get_value(t, step, name("s")), ExprMgr_number(exprs, 0));
  Trace_destroy(t);
  Slist_destroy(model);
  Be_Cnf_Delete(cnf);
}

}  // namespace
