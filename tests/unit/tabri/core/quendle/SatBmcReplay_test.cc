// Counterexamples of the core's SAT bounded model checker execute with the
// SMT complete executor; with one value flipped they fail at that step; with
// only their states kept, both SMT partial executors complete them into
// runs that the complete executor accepts.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcCheck.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/fsm/be/BeFsm.h"
#include "korvu/core/fsm/sexp/BoolSexpFsm.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/trace/trace_env.h"
#include "tabri/core/quendle/exec/SMTTraceExecutor.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

// One row of the parameterised test: a model, an invariant it breaks, and what the replay should
// see. The length must stay within the bound of 8 given to the checker. The variable to flip must
// be boolean or have a list of values, as the test looks for its replacement there.
struct ReplayCase {
  const char* model;
  const char* invariant;
  const char* flipped;  // a state variable whose value is changed at step 1
  int steps;            // length of the shortest counterexample
};

// Holds what the test adds to the base fixture for the SAT engine: an encoder, a booleanized
// machine with its layer, and the machine built from both. They are kept as members so that
// TearDown can release them when an assertion ends the test early.
class SatBmcReplayTest : public BroxEncTest, public ::testing::WithParamInterface<ReplayCase> {
 protected:
  void TearDown() override {
    if (prop != nullptr) Prop_destroy(prop);
    if (executor != nullptr) BaseTraceExecutor_destroy(executor);
    // be_fsm is the last of the four to be made, so when it is set the encoder, the boolean
    // machine and the layer exist too.
    if (be_fsm != nullptr) {
      // The environment's entries go before the objects they point to. sexp is only unregistered
      // here, not destroyed.
      KorvuEnv_remove_value(env, ENV_BE_FSM);
      KorvuEnv_remove_value(env, ENV_SEXP_FSM);
      KorvuEnv_remove_value(env, ENV_BOOL_FSM);
      KorvuEnv_remove_value(env, ENV_BE_ENCODER);
      // Users go before what they were built from: the machine, its encoder, the boolean machine,
      // and last the layer that machine was created with.
      BeFsm_destroy(be_fsm);
      BeEnc_destroy(be_enc);
      BoolSexpFsm_destroy(bool_sexp);
      SymbTable_remove_layer(st(), det_layer);
    }
    BroxEncTest::TearDown();
  }

  SymbLayer_ptr det_layer = nullptr;
  BoolSexpFsm_ptr bool_sexp = nullptr;
  BeEnc_ptr be_enc = nullptr;
  BeFsm_ptr be_fsm = nullptr;
  Prop_ptr prop = nullptr;
  CompleteTraceExecutor_ptr executor = nullptr;
};

TEST_P(SatBmcReplayTest, SatCounterexampleExecutes) {
  const ReplayCase& c = GetParam();
  // A fatal failure inside build() would only leave build(); this wrapper ends the test as well.
  ASSERT_NO_FATAL_FAILURE(build(c.model));
  Bmc_init_opt(env);
  be_enc = BeEnc_create(st(), bool_enc);
  array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
  // The model's layers must be in the encoder before a machine is built on it. The determinization
  // layer is created later and so is not among these.
  for (int i = 0; i < array_n(layers); ++i) {
    BaseEnc_commit_layer(BASE_ENC(be_enc), array_fetch(char*, layers, i));
  }
  FlatHierarchy_calculate_vars_constraints(fh());
  // The SAT engine works on the booleanized machine.
  det_layer = SymbTable_create_layer(st(), "sat_replay_det", SYMB_LAYER_POS_DEFAULT);
  bool_sexp = BoolSexpFsm_create_from_scalar_fsm(sexp, enc, det_layer);
  be_fsm = BeFsm_create_from_sexp_fsm(be_enc, SEXP_FSM(bool_sexp));
  // The checker below is handed no machine or encoder, only the environment, so these must be
  // registered before the call.
  KorvuEnv_set_value(env, ENV_BE_ENCODER, be_enc);
  KorvuEnv_set_value(env, ENV_SEXP_FSM, sexp);
  KorvuEnv_set_value(env, ENV_BOOL_FSM, bool_sexp);
  KorvuEnv_set_value(env, ENV_BE_FSM, be_fsm);

  prop = Prop_create_partial(env, parse(c.invariant), Prop_Invar);
  ASSERT_EQ(Bmc_GenSolveInvar_EenSorensson(env, prop, 8, BMC_DUMP_NONE, nullptr, false), 0);
  ASSERT_EQ(Prop_get_status(prop), Prop_False);
  auto* traces = trace_env_trace_mgr(env);
  // Trace numbers in a property start at 1 and the manager's indices at 0: trace 1 is found at
  // index 0.
  Trace_ptr cex = TraceMgr_get_trace_at_index(traces, Prop_get_trace(prop) - 1);
  ASSERT_NE(cex, nullptr);
  ASSERT_EQ(Trace_get_length(cex), static_cast<unsigned>(c.steps));

  executor = SMTCompleteTraceExecutor_create(sexp, brox);
  FILE* log = tmpfile();
  BaseTraceExecutor_set_output_stream(executor, log);
  BaseTraceExecutor_set_error_stream(executor, log);
  BaseTraceExecutor_set_verbosity(executor, 1);
  int steps = 0;
  EXPECT_TRUE(CompleteTraceExecutor_execute(executor, cex, &steps)) << read_all(log);
  EXPECT_EQ(steps, c.steps);

  // A copy with the first transition's target changed fails at step 1.
  Trace_ptr flipped = Trace_copy(cex, nullptr, false);
  TraceIter second = TraceIter_get_next(Trace_first_iter(flipped));
  node_ptr var = name(c.flipped);
  node_ptr value = Trace_step_get_value(flipped, second, var);
  node_ptr other = nullptr;
  SymbType_ptr type = SymbTable_get_var_type(st(), var);
  if (SymbType_is_boolean(type)) {
    other = ExprMgr_not(exprs(), value);
  } else {
    // Takes the first listed value that differs. For the colour model, g at step 1 becomes r or y,
    // and neither follows r while go holds.
    for (node_ptr v = SymbType_get_enum_type_values(type); v != nullptr && other == nullptr;
         v = cdr(v)) {
      if (car(v) != value) other = car(v);
    }
  }
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(Trace_step_put_value(flipped, second, var, other));
  EXPECT_FALSE(CompleteTraceExecutor_execute(executor, flipped, &steps));
  // The first state still holds, so the result is 0 and not -1.
  EXPECT_EQ(steps, 0);
  const std::string text = read_all(log);
  EXPECT_NE(text.find("-- executing step 1 ... failed!\n"), std::string::npos) << text;
  Trace_destroy(flipped);

  // The states alone: the executors find the inputs.
  Trace_ptr partial =
      Trace_create(st(), "partial", TRACE_TYPE_CNTEXAMPLE, Trace_get_symbols(cex), false);
  TraceIter to = Trace_first_iter(partial);
  for (TraceIter from = Trace_first_iter(cex); !TraceIter_is_end(from);
       from = TraceIter_get_next(from)) {
    // A new trace already has its first step, so one is appended only from the second state on;
    // this keeps both iterators at the same step.
    if (from != Trace_first_iter(cex)) to = Trace_append_step(partial);
    NodeList_ptr symbols = Trace_get_symbols(cex);
    for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      node_ptr sym = NodeList_get_elem_at(symbols, it);
      node_ptr v = Trace_step_get_value(cex, from, sym);
      // Inputs are left out, as are symbols without a value at this step. A model with no IVAR
      // thus yields a partial trace that already has its variables.
      if (v != nullptr && SymbTable_is_symbol_state_var(st(), sym)) {
        Trace_step_put_value(partial, to, sym, v);
      }
    }
  }
  // The full variable list, inputs included, so a completion must also supply the values dropped
  // above.
  NodeList_ptr language = SexpFsm_get_vars_list(sexp);
  for (bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "smt_r" : "smt");
    PartialTraceExecutor_ptr completer = SMTPartialTraceExecutor_create(sexp, brox, restart);
    BaseTraceExecutor_set_output_stream(completer, log);
    BaseTraceExecutor_set_error_stream(completer, log);
    BaseTraceExecutor_set_verbosity(completer, 1);
    Trace_ptr completed = PartialTraceExecutor_execute(completer, partial, language, &steps);
    const std::string said = read_all(log);
    ASSERT_NE(completed, nullptr) << said;
    EXPECT_EQ(steps, c.steps);
    EXPECT_NE(said.find(restart ? "-- Trace was succesfully completed.\n"
                                : "-- Trace was successfully completed.\n"),
              std::string::npos)
        << said;
    EXPECT_TRUE(Trace_is_complete(completed, language, false));
    // The chosen inputs are judged by replaying them, not by comparing them with those of the
    // counterexample.
    EXPECT_TRUE(CompleteTraceExecutor_execute(executor, completed, &steps)) << read_all(log);
    EXPECT_EQ(steps, c.steps);
    Trace_destroy(completed);
    BaseTraceExecutor_destroy(completer);
  }
  Trace_destroy(partial);
  fclose(log);
}

// The shortest runs, by hand. In the first, (a, b) goes (0,0), (1,0), (0,1), (1,1): three steps.
// The second goes r, g, y: two. The third counts from 0 to 4: four. In the last, w goes 1, 3, 5
// with i true: two, while p alternates and so gives a boolean to flip.
const ReplayCase replay_cases[] = {
    {"MODULE main\nVAR a : boolean; b : boolean;\nINIT !a & !b\n"
     "TRANS next(a) = !a & next(b) = (b xor a)\n",
     "!(a & b)", "a", 3},
    {"MODULE main\nVAR c : {r, g, y};\nIVAR go : boolean;\nASSIGN init(c) := r;\n"
     "next(c) := go ? case c = r : g; c = g : y; TRUE : r; esac : c;\n",
     "c != y", "c", 2},
    {"MODULE main\nVAR n : 0..5;\nASSIGN init(n) := 0;\nnext(n) := n < 5 ? n + 1 : 0;\n", "n < 4",
     "n", 4},
    {"MODULE main\nVAR w : unsigned word[3]; p : boolean;\nIVAR i : boolean;\n"
     "ASSIGN init(w) := 0ud3_1; init(p) := FALSE;\n"
     "next(w) := i ? w + 0ud3_2 : w; next(p) := !p;\n",
     "w != 0ud3_5", "p", 2},
};

INSTANTIATE_TEST_SUITE_P(Models, SatBmcReplayTest, ::testing::ValuesIn(replay_cases));

}  // namespace
