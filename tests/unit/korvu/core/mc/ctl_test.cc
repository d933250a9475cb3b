// CTL checking under fairness, with counterexamples re-executed.

#include <string>
#include <vector>

#include "korvu/core/mc/mc.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/probPkg.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "tests/unit/korvu/core/mc/mc_test_env.h"

namespace {

// Puts CTL formulas through the checker on two small models, the saturating counter and the
// arbiter, and compares verdicts, report text and trace lengths. Each test builds one machine and
// hands that same machine to ctl(), which makes the property, and to check(), which decides it.
// When a check leaves a trace, check() also replays it and keeps the result in executed_ok for the
// expectation that follows.
const char* const kCtlCounter = kMcCounter;
// With the fairness constraint the arbiter serves infinitely often.
const std::string kCtlArbiter = kMcArbiter;

class CtlTest : public McTestEnv {
 protected:
  Prop_ptr ctl(const char* text, BddFsm_ptr fsm) { return property(text, Prop_Ctl, fsm); }

  // Checks, then re-executes the counterexample when there is one.
  Prop_Status check(Prop_ptr p, BddFsm_ptr fsm) {
    Prop_verify(p);
    // Trace numbers start at 1 and 0 means no trace. A check without a trace leaves executed_ok as
    // the previous check set it.
    if (Prop_get_trace(p) > 0) executed_ok = executes(p, fsm);
    return Prop_get_status(p);
  }
  unsigned trace_length(Prop_ptr p) { return Trace_get_length(trace_of(p)); }

  bool executed_ok = false;
};

TEST_F(CtlTest, CounterVerdictsAndARealCounterexample) {
  read(kCtlCounter);
  BddFsm_ptr fsm = machine();
  struct Case {
    const char* text;
    Prop_Status status;
  } cases[] = {
      {"AG TRUE", Prop_True},
      {"AG x <= 5", Prop_True},
      {"AF x = 5", Prop_True},
      {"EF x = 3", Prop_True},
      {"AG (x = 5 -> AX x = 5)", Prop_True},
      {"AX x = 2", Prop_False},
      {"EG x < 5", Prop_False},
      {"A [x < 5 U x = 5]", Prop_True},
  };
  for (const Case& c : cases) EXPECT_EQ(check(ctl(c.text, fsm), fsm), c.status) << c.text;
  std::string out = output();
  EXPECT_NE(out.find("-- specification AG TRUE  is true\n"), std::string::npos) << out;

  Prop_ptr p = ctl("AG x < 3", fsm);
  EXPECT_EQ(check(p, fsm), Prop_False);
  // The length counts transitions, not states: the run 0, 1, 2, 3 first breaks x < 3 at its fourth
  // state, after three steps.
  EXPECT_EQ(trace_length(p), 3u);
  EXPECT_TRUE(executed_ok) << executed;
  EXPECT_STREQ(Trace_get_desc(TraceMgr_get_trace_at_index(tmgr, Prop_get_trace(p) - 1)),
               "CTL Counterexample");
  out = output();
  EXPECT_NE(out.find("-- specification AG x < 3  is false\n"
                     "-- as demonstrated by the following execution sequence\n"),
            std::string::npos)
      << out;
}

TEST_F(CtlTest, BoundedOperatorsWithAnEmptyRange) {
  read(kCtlCounter);
  BddFsm_ptr fsm = machine();
  bdd_ptr p = expr("x = 1");
  // The window 2..1 holds no step, so "some step satisfies p" is false in every state and "every
  // step satisfies p" is true in every state.
  EXPECT_TRUE(bdd_is_false(dd, keep(ebf(fsm, p, 2, 1))));
  EXPECT_TRUE(bdd_is_true(dd, keep(ebg(fsm, p, 2, 1))));
  // The window 1..1 means exactly one step, and only x = 0 steps to x = 1.
  EXPECT_EQ(keep(ebf(fsm, p, 1, 1)), expr("x = 0"));
}

TEST_F(CtlTest, FairnessDecidesStarvation) {
  read(kCtlArbiter);
  BddFsm_ptr unfair = machine();
  Prop_ptr starve = ctl("AG (req -> AF gnt)", unfair);
  EXPECT_EQ(check(starve, unfair), Prop_False);
  // The flag starts out false in a fresh fixture, so a true value here also proves that a trace
  // was produced.
  EXPECT_TRUE(executed_ok) << executed;
  // The starving run loops: its last state repeats an earlier one.
  Trace_ptr t = trace_of(starve);
  EXPECT_TRUE(Trace_has_loopback(t));
}

TEST_F(CtlTest, FairnessRulesOutStarvation) {
  read(kCtlArbiter + "FAIRNESS serve\n");
  BddFsm_ptr fair = machine();
  // While req waits, serve must hold again and again, and the first such step sets gnt. Since req
  // holds initially, no fair run can avoid gnt forever, which also refutes EG !gnt.
  EXPECT_EQ(check(ctl("AG (req -> AF gnt)", fair), fair), Prop_True);
  EXPECT_EQ(check(ctl("EG !gnt", fair), fair), Prop_False);
}

}  // namespace
