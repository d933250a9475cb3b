// A model read from SMV text with the property and trace packages, for the
// tests of the checkers: properties over the model's machines, and the
// re-execution of their counterexamples.
#ifndef TESTS_UNIT_KORVU_CORE_MC_MC_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_MC_MC_TEST_ENV_H

#include <string>
#include <vector>

#include "korvu/core/mc/mc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/probPkg.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/Logger.h"
#include "unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"

// x counts from 0 to 5 and stays there.
inline const char* const kMcCounter =
    "MODULE main\n"
    "VAR x : 0..7;\n"
    "INIT x = 0\n"
    "TRANS next(x) = case x < 5 : x + 1; TRUE : x; esac\n";

// The arbiter may serve or starve a pending request.
inline const std::string kMcArbiter =
    "MODULE main\n"
    "VAR req : boolean; gnt : boolean; serve : boolean;\n"
    "INIT !gnt & req\n"
    "TRANS next(req) = (req & !gnt)\n"
    "TRANS next(gnt) = (req & serve)\n";

class McTestEnv : public BddFsmTestEnv {
 protected:
  void SetUp() override {
    BddFsmTestEnv::SetUp();
    if (!KorvuEnv_has_value(env, ENV_PROBLEM_DB)) ProbPkg_init(env);
    if (!KorvuEnv_has_value(env, ENV_TRACE_MGR)) TracePkg_init(env);
    tmgr = trace_env_trace_mgr(env);
  }
  void TearDown() override {
    for (Prop_ptr p : props) Prop_destroy(p);
    BddFsmTestEnv::TearDown();
  }

  // A property of the main module over the machine, owned by the test.
  Prop_ptr property(const char* text, Prop_Type type, BddFsm_ptr fsm) {
    node_ptr e = Compile_compile_spec_from_string(env, st(), text, type);
    EXPECT_NE(e, nullptr) << text;
    NodeMgr_ptr nodes = node_env_node_mgr(env);
    Prop_ptr p = Prop_create_partial(env, NodeMgr_find_node(nodes, CONTEXT, nullptr, e), type);
    Prop_set_bdd_fsm(p, fsm);
    Prop_set_scalar_sexp_fsm(p, sexp);
    props.push_back(p);
    return p;
  }

  Trace_ptr trace_of(Prop_ptr p) {
    return TraceMgr_get_trace_at_index(tmgr, Prop_get_trace(p) - 1);
  }

  // Runs the property's counterexample through the BDD executor; the
  // executor's output lands in `executed`.
  bool executes(Prop_ptr p, BddFsm_ptr fsm) {
    CompleteTraceExecutor_ptr exec = BDDCompleteTraceExecutor_create(fsm, enc);
    FILE* f = tmpfile();
    BaseTraceExecutor_set_output_stream(exec, f);
    const bool ok = CompleteTraceExecutor_execute(exec, trace_of(p), nullptr);
    executed = read_all(f);
    fclose(f);
    BaseTraceExecutor_destroy(exec);
    return ok;
  }

  // Sends the log to a file until logged() collects it and puts the
  // previous logger back.
  void capture_log() {
    log_file = tmpfile();
    saved_logger = static_cast<Logger_ptr>(KorvuEnv_remove_value(env, ENV_LOGGER));
    KorvuEnv_set_value(env, ENV_LOGGER, Logger_create(log_file));
  }
  std::string logged() {
    const std::string text = read_all(log_file);
    // The logger closes its file.
    Logger_destroy(static_cast<Logger_ptr>(KorvuEnv_remove_value(env, ENV_LOGGER)));
    KorvuEnv_set_value(env, ENV_LOGGER, saved_logger);
    return text;
  }

  TraceMgr_ptr tmgr = nullptr;
  FILE* log_file = nullptr;
  Logger_ptr saved_logger = nullptr;
  std::vector<Prop_ptr> props;
  std::string executed;
};

#endif
