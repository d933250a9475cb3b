// Complete traces replayed by the SAT executor over the BE machine.

#include <string>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/utils/NodeList.h"
#include "tests/unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"

// Replays fully assigned traces of a two-variable model through the SAT executor and checks the
// verdict, the step count and the printed text. build() must come before run(), which needs the
// encoder and the machine it sets up. Each run() makes its own trace and executor and overwrites
// the text kept from the run before.
class SatExecTest : public BddFsmTestEnv {
 protected:
  void TearDown() override {
    // The machine goes before the base environment whose expression machine it was built from; the
    // null test covers a test that never called build().
    if (be_fsm != nullptr) BeFsm_destroy(be_fsm);
    BddFsmTestEnv::TearDown();
  }
  void build() {
    read(
        "MODULE main\nVAR a : boolean; b : boolean;\n"
        "INIT !a & !b\nTRANS next(a) = TRUE & next(b) = a\n");
    Enc_init_be_encoding(env);
    Bmc_Utils_install_hooks();
    be_enc = enc_env_be_encoder(env);
    array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
    // The layers are committed before the machine is created, so that a and b are already encoded
    // when its formulas are built.
    for (int k = 0; k < array_n(layers); ++k)
      BaseEnc_commit_layer(BASE_ENC(be_enc), array_fetch(char*, layers, k));
    be_fsm = BeFsm_create_from_sexp_fsm(be_enc, sexp);
  }
  // Runs a trace of (a, b) states through the executor; its output is kept.
  bool run(std::initializer_list<std::pair<bool, bool>> states, int* steps) {
    NodeMgr_ptr nm = node_env_node_mgr(env);
    auto val = [&](bool v) { return NodeMgr_find_node(nm, v ? TRUE : FALSE, nullptr, nullptr); };
    NodeList_ptr lang = NodeList_create();
    NodeList_append(lang, name("a"));
    NodeList_append(lang, name("b"));
    Trace_ptr t = Trace_create(st(), "t", TRACE_TYPE_SIMULATION, lang, false);
    bool first = true;
    for (auto [a, b] : states) {
      // A new trace already has its first step, so three pairs append two steps and give two
      // transitions.
      TraceIter s = first ? Trace_first_iter(t) : Trace_append_step(t);
      first = false;
      Trace_step_put_value(t, s, name("a"), val(a));
      Trace_step_put_value(t, s, name("b"), val(b));
    }
    CompleteTraceExecutor_ptr exec = SATCompleteTraceExecutor_create(be_fsm, be_enc, enc);
    FILE* f = tmpfile();
    BaseTraceExecutor_set_output_stream(exec, f);
    BaseTraceExecutor_set_error_stream(exec, f);
    const bool ok = CompleteTraceExecutor_execute(exec, t, steps);
    // Read before fclose, which deletes the temporary file.
    executed = read_all(f);
    fclose(f);
    SATCompleteTraceExecutor_destroy(exec);
    Trace_destroy(t);
    NodeList_destroy(lang);
    return ok;
  }
  BeEnc_ptr be_enc = nullptr;
  BeFsm_ptr be_fsm = nullptr;
  std::string executed;
};

TEST_F(SatExecTest, ReplaysARunAndRejectsWrongSteps) {
  build();
  int steps = 0;
  // From (0,0) the next state needs a = 1 and b = 0, and from (1,0) it needs b = 1, so both
  // transitions hold.
  EXPECT_TRUE(run({{false, false}, {true, false}, {true, true}}, &steps)) << executed;
  EXPECT_EQ(steps, 2);
  EXPECT_NE(executed.find("execution completed successfully.\n2 steps performed.\n"),
            std::string::npos)
      << executed;

  // b must follow a: the second step is not a transition.
  EXPECT_FALSE(run({{false, false}, {true, false}, {true, false}}, &steps));
  // The count is of the transitions that held before the failure, here the first one.
  EXPECT_EQ(steps, 1);
  EXPECT_NE(executed.find("Trace execution failed!\n"), std::string::npos) << executed;

  EXPECT_FALSE(run({{true, false}, {true, true}}, &steps));
  // The start breaks !a, though (1,0) to (1,1) is a valid transition; -1 tells this apart from a
  // run that fails after 0 steps.
  EXPECT_EQ(steps, -1);
  EXPECT_NE(executed.find("Error: starting state is not initial state\n"), std::string::npos)
      << executed;
}
