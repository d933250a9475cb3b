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
#include "unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"

namespace {

// x counts from 0 to 5 and stays there.
const char* const kCounter =
    "MODULE main\n"
    "VAR x : 0..7;\n"
    "INIT x = 0\n"
    "TRANS next(x) = case x < 5 : x + 1; TRUE : x; esac\n";

// The arbiter may serve or starve a pending request; with the fairness
// constraint it serves infinitely often.
const std::string kArbiter =
    "MODULE main\n"
    "VAR req : boolean; gnt : boolean; serve : boolean;\n"
    "INIT !gnt & req\n"
    "TRANS next(req) = (req & !gnt)\n"
    "TRANS next(gnt) = (req & serve)\n";

class CtlTest : public BddFsmTestEnv {
 protected:
  void SetUp() override {
    BddFsmTestEnv::SetUp();
    if (!KorvuEnv_has_value(env, ENV_PROBLEM_DB)) ProbPkg_init(env);
    if (!KorvuEnv_has_value(env, ENV_TRACE_MGR)) TracePkg_init(env);
    tmgr = TRACE_MGR(KorvuEnv_get_value(env, ENV_TRACE_MGR));
    Mc_install_checkers();
  }
  void TearDown() override {
    for (Prop_ptr p : props) Prop_destroy(p);
    BddFsmTestEnv::TearDown();
  }

  Prop_ptr ctl(const char* text, BddFsm_ptr fsm) {
    node_ptr e = Compile_compile_spec_from_string(env, st(), text, Prop_Ctl);
    EXPECT_NE(e, nullptr) << text;
    NodeMgr_ptr nodes = NODE_MGR(KorvuEnv_get_value(env, ENV_NODE_MGR));
    Prop_ptr p = Prop_create_partial(env, NodeMgr_find_node(nodes, CONTEXT, nullptr, e), Prop_Ctl);
    Prop_set_bdd_fsm(p, fsm);
    Prop_set_scalar_sexp_fsm(p, sexp);
    props.push_back(p);
    return p;
  }

  // Checks, then re-executes the counterexample when there is one.
  Prop_Status check(Prop_ptr p, BddFsm_ptr fsm) {
    Prop_verify(p);
    if (Prop_get_trace(p) > 0) {
      CompleteTraceExecutor_ptr exec = BDDCompleteTraceExecutor_create(fsm, enc);
      Trace_ptr t = TraceMgr_get_trace_at_index(tmgr, Prop_get_trace(p) - 1);
      FILE* f = tmpfile();
      BaseTraceExecutor_set_output_stream(exec, f);
      executed_ok = CompleteTraceExecutor_execute(exec, t, nullptr);
      executed = read_all(f);
      fclose(f);
      BaseTraceExecutor_destroy(exec);
    }
    return Prop_get_status(p);
  }
  unsigned trace_length(Prop_ptr p) {
    return Trace_get_length(TraceMgr_get_trace_at_index(tmgr, Prop_get_trace(p) - 1));
  }

  TraceMgr_ptr tmgr = nullptr;
  std::vector<Prop_ptr> props;
  bool executed_ok = false;
  std::string executed;
};

TEST_F(CtlTest, CounterVerdictsAndARealCounterexample) {
  read(kCounter);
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
  read(kCounter);
  BddFsm_ptr fsm = machine();
  bdd_ptr p = expr("x = 1");
  EXPECT_TRUE(bdd_is_false(dd, keep(ebf(fsm, p, 2, 1))));
  EXPECT_TRUE(bdd_is_true(dd, keep(ebg(fsm, p, 2, 1))));
  EXPECT_EQ(keep(ebf(fsm, p, 1, 1)), expr("x = 0"));
}

TEST_F(CtlTest, FairnessDecidesStarvation) {
  read(kArbiter);
  BddFsm_ptr unfair = machine();
  Prop_ptr starve = ctl("AG (req -> AF gnt)", unfair);
  EXPECT_EQ(check(starve, unfair), Prop_False);
  EXPECT_TRUE(executed_ok) << executed;
  // The starving run loops: its last state repeats an earlier one.
  Trace_ptr t = TraceMgr_get_trace_at_index(tmgr, Prop_get_trace(starve) - 1);
  EXPECT_TRUE(Trace_has_loopback(t));
}

TEST_F(CtlTest, FairnessRulesOutStarvation) {
  read(kArbiter + "FAIRNESS serve\n");
  BddFsm_ptr fair = machine();
  EXPECT_EQ(check(ctl("AG (req -> AF gnt)", fair), fair), Prop_True);
  EXPECT_EQ(check(ctl("EG !gnt", fair), fair), Prop_False);
}

}  // namespace
