// A model taken through the model-building commands and the BMC set-up, as
// a user's session does: the environment owns the encodings, the machines
// and the SAT executors, and the core's shut-down frees them.
#ifndef TESTS_UNIT_KORVU_CORE_BMC_BMC_SETUP_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_BMC_BMC_SETUP_TEST_ENV_H

#include <string>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/OStream.h"
#include "unit/korvu/core/compile/compile_test_env.h"
#include "korvu/core/node/node_env.h"

// Replays the trace with the executor registered as "sat" in the trace
// manager; what the executor says lands in executed.
inline bool bmc_sat_executes(TraceMgr_ptr traces, Trace_ptr trace, std::string* executed) {
  BaseTraceExecutor_ptr exec = TraceMgr_get_complete_trace_executor(traces, "sat");
  EXPECT_NE(exec, nullptr);
  if (exec == nullptr) return false;
  FILE* f = tmpfile();
  BaseTraceExecutor_set_output_stream(exec, f);
  BaseTraceExecutor_set_error_stream(exec, f);
  const bool ok = CompleteTraceExecutor_execute(exec, trace, nullptr);
  fflush(f);
  rewind(f);
  executed->clear();
  for (int c; (c = fgetc(f)) != EOF;) executed->push_back(static_cast<char>(c));
  BaseTraceExecutor_set_output_stream(exec, nullptr);
  BaseTraceExecutor_set_error_stream(exec, nullptr);
  fclose(f);
  return ok;
}

class BmcSetupTestEnv : public CompileTest {
 protected:
  void TearDown() override {
    for (Prop_ptr p : props) Prop_destroy(p);
    CompileTest::TearDown();
  }

  // A fresh environment for the next model.
  void rebuild() {
    TearDown();
    props.clear();
    model_path.clear();
    SetUp();
  }

  void build(const std::string& model) {
    ASSERT_TRUE(load(model)) << errors();
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    ASSERT_EQ(Compile_build_model(env, -1), 0) << errors();
    ASSERT_EQ(Compile_create_boolean_model(env), 0) << errors();
    ASSERT_EQ(Bmc_Pkg_bmc_setup(env, false), 0) << errors();
    set_counter_examples(opts);
  }

  NodeMgr_ptr nodes() { return node_env_node_mgr(env); }
  TraceMgr_ptr traces() { return trace_env_trace_mgr(env); }
  BddEnc_ptr bdd_enc() { return enc_env_bdd_encoder(env); }
  BeEnc_ptr be_enc() { return enc_env_be_encoder(env); }

  // A property of the main module, owned by the test.
  Prop_ptr property(const char* text, Prop_Type type) {
    node_ptr e = Compile_compile_spec_from_string(env, st(), text, type);
    EXPECT_NE(e, nullptr) << text;
    props.push_back(
        Prop_create_partial(env, NodeMgr_find_node(nodes(), CONTEXT, nullptr, e), type));
    return props.back();
  }

  // The output so far; the stream starts empty again.
  std::string output() {
    std::string text = read_all(out);
    if (ftruncate(fileno(out), 0) == 0) rewind(out);
    return text;
  }

  // "-- ", the invariant as the checks print it, and the tail.
  std::string verdict(Prop_ptr p, const char* tail) {
    FILE* f = tmpfile();
    OStream_ptr stream = OStream_create(f);
    print_invar(stream, p, get_prop_print_method(opts));
    OStream_destroy_safe(stream);
    const std::string text = "-- " + read_all(f) + tail;
    fclose(f);
    return text;
  }

  Trace_ptr trace_of(Prop_ptr p) {
    return TraceMgr_get_trace_at_index(traces(), Prop_get_trace(p) - 1);
  }

  // Replays the trace with the executor registered as "sat".
  bool sat_executes(Trace_ptr trace) { return bmc_sat_executes(traces(), trace, &executed); }

  // Whether the state of the step satisfies the expression (SMV text).
  bool holds_at(Trace_ptr trace, TraceIter step, const char* text) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(bdd_enc());
    node_ptr e =
        Compile_FlattenSexp(st(), Compile_compile_nextwff_from_string(env, st(), text), nullptr);
    bdd_ptr p = BddEnc_expr_to_bdd(bdd_enc(), e, nullptr);
    bdd_ptr state = TraceUtils_fetch_as_bdd(trace, step, TRACE_ITER_SF_SYMBOLS, bdd_enc());
    const bool holds = bdd_entailed(dd, state, p);
    bdd_free(dd, state);
    bdd_free(dd, p);
    return holds;
  }

  std::vector<Prop_ptr> props;
  std::string executed;
};

#endif
