/*
 * Decodes a SAT model into the steps of a trace. Each CNF literal is mapped to a BE literal, then
 * to a timed variable, then to a name and a step; booleans are stored directly, while the bits of
 * scalar variables are collected first and decoded once the whole model has been read. One path
 * fills a k-step counterexample and can complete it with default values, the other appends a
 * single simulation step that starts from defaults. The remaining functions wrap the first path
 * for a solver's model.
 */
#include "korvu/core/bmc/bmcTrace.h"

#include <map>
#include <utility>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

KorvuEnv_ptr env_of(SymbTable_ptr st) {
  return EnvObject_get_environment(ENV_OBJECT(st));
}

node_ptr bool_value(KorvuEnv_ptr env, bool value) {
  return value ? ExprMgr_true(wff_env_expr_mgr(env)) : ExprMgr_false(wff_env_expr_mgr(env));
}

// The value a scalar variable takes when all its bits are 0.
node_ptr zero_value(BoolEnc_ptr bool_enc, node_ptr var) {
  // The encoding decides which value the all-zero pattern denotes, so the result need not be the
  // number 0. The bit vector is temporary and is released before returning.
  BitValues_ptr bits = BitValues_create(bool_enc, var);
  for (unsigned i = 0; i < BitValues_get_size(bits); ++i) BitValues_set(bits, i, BIT_VALUE_FALSE);
  node_ptr value = BoolEnc_get_value_from_var_bits(bool_enc, bits);
  BitValues_destroy(bits);
  return value;
}

}  // namespace

// Walks all steps and gives FALSE or the all-zero value to variables still without one, so a
// partial model ends up as a full trace. Values already present are kept, which is why this has to
// run after the model has been written.
void bmc_trace_utils_complete_trace(Trace_ptr trace, const BoolEnc_ptr bool_enc) {
  SymbTable_ptr st = Trace_get_symb_table(trace);
  KorvuEnv_ptr env = env_of(st);
  TraceIter first = Trace_first_iter(trace);
  for (TraceIter step = first; !TraceIter_is_end(step); step = TraceIter_get_next(step)) {
    TraceSymbolsIter it;
    Trace_symbols_iter(&it, trace, TRACE_ITER_SF_VARS | TRACE_ITER_I_VARS);
    for (node_ptr var; Trace_symbols_iter_fetch(&it, &var);) {
      // The first step has no inputs: nothing leads into it.
      if (step == first && SymbTable_is_symbol_input_var(st, var)) continue;
      if (Trace_symbol_is_assigned(trace, step, var)) continue;
      node_ptr value = SymbTable_is_symbol_bool_var(st, var) ? bool_value(env, false)
                                                             : zero_value(bool_enc, var);
      Trace_step_put_value(trace, step, var, value);
    }
  }
}

// Fills the given trace and returns that same pointer. Literals that name no variable at a step
// from 0 to k, or whose variable is not in the trace's language, are dropped silently.
Trace_ptr Bmc_fill_trace_from_partial_cnf_model(const BeEnc_ptr be_enc, const Slist_ptr cnf_model,
                                                int k, Trace_ptr trace, bool complete) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
  KorvuEnv_ptr env = env_of(st);
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc));
  // steps[i] is the iterator for state i. The trace should arrive with its first step alone,
  // because k further steps are appended and must follow it directly for the indices to match the
  // times.
  std::vector<TraceIter> steps = {Trace_first_iter(trace)};
  for (int i = 1; i <= k; ++i) steps.push_back(Trace_append_step(trace));

  // Bits of scalar variables per (variable, step), decoded at the end.
  std::map<std::pair<node_ptr, int>, BitValues_ptr> scalars;
  SLIST_FOREACH(cnf_model, it) {
    // The list keeps the signed literal itself in the element pointer, not the address of one.
    const int cnf_lit = static_cast<int>(reinterpret_cast<intptr_t>(Siter_element(it)));
    const int be_lit = Be_CnfLiteral2BeLiteral(be, cnf_lit);
    // CNF conversion introduces variables of its own that stand for no BE variable; their literals
    // map to 0 and carry nothing for the trace.
    if (be_lit == 0) continue;
    const int index = Be_BeLiteral2BeIndex(be, be_lit);
    const int var_index = BeEnc_var_to_index(be_enc, Be_Index2Var(be, index));
    // An untimed variable belongs to no step. Frozen variables are the exception: they keep one
    // value along the path, which is stored at step 0 below.
    if (BeEnc_is_index_untimed(be_enc, var_index) &&
        !BeEnc_is_index_frozen_var(be_enc, var_index)) {
      continue;
    }
    const int untimed = BeEnc_index_to_untimed_index(be_enc, var_index);
    node_ptr name = BeEnc_index_to_name(be_enc, untimed);
    int step =
        BeEnc_is_index_frozen_var(be_enc, var_index) ? 0 : BeEnc_index_to_time(be_enc, var_index);
    // Inputs move to the step they lead into. With k = 2, an input at time 1 lands in step 2,
    // while one at time 2 would land in step 3 and is dropped by the range check.
    if (BeEnc_is_index_input_var(be_enc, var_index)) ++step;
    if (step < 0 || step > k) continue;
    const bool positive = Be_BeLiteral_IsSignPositive(be, be_lit);
    if (BoolEnc_is_var_bit(bool_enc, name)) {
      node_ptr scalar = BoolEnc_get_scalar_var_from_bit(bool_enc, name);
      // The reference matters: a new key starts as a null pointer, and the vector created next is
      // stored in the map through it. Later bits of the same variable and step then find that
      // vector, in whatever order the model lists them.
      BitValues_ptr& bits = scalars[{scalar, step}];
      if (bits == nullptr) bits = BitValues_create(bool_enc, scalar);
      BitValues_set(bits, BoolEnc_get_index_from_bit(bool_enc, name),
                    positive ? BIT_VALUE_TRUE : BIT_VALUE_FALSE);
    } else if (Trace_symbol_in_language(trace, name)) {
      Trace_step_put_value(trace, steps[step], name, bool_value(env, positive));
    }
  }
  for (auto& [key, bits] : scalars) {
    // The language check for scalars waits until here, and the bits are released whether or not
    // the variable belongs to the trace.
    if (Trace_symbol_in_language(trace, key.first)) {
      Trace_step_put_value(trace, steps[key.second], key.first,
                           BoolEnc_get_value_from_var_bits(bool_enc, bits));
    }
    BitValues_destroy(bits);
  }
  // Without completion, variables the model does not mention stay unassigned in the trace.
  if (complete) bmc_trace_utils_complete_trace(trace, bool_enc);
  return trace;
}

void bmc_trace_utils_append_input_state(Trace_ptr trace, const BeEnc_ptr be_enc,
                                        const Slist_ptr cnf_model) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(be_enc));
  KorvuEnv_ptr env = env_of(st);
  Be_Manager_ptr be = BeEnc_get_be_manager(be_enc);
  BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(be_enc));
  TraceIter step = Trace_append_step(trace);
  // Everything starts at FALSE or at all-zero bits; the model overrides.
  std::map<node_ptr, bool> bools;
  std::map<node_ptr, BitValues_ptr> scalars;
  TraceSymbolsIter sit;
  // Entering the variables before the model is read gives them their defaults and also fixes which
  // symbols this step will write.
  Trace_symbols_iter(&sit, trace, TRACE_ITER_S_VARS | TRACE_ITER_I_VARS);
  for (node_ptr var; Trace_symbols_iter_fetch(&sit, &var);) {
    if (SymbTable_is_symbol_bool_var(st, var)) {
      bools[var] = false;
    } else {
      BitValues_ptr bits = BitValues_create(bool_enc, var);
      for (unsigned i = 0; i < BitValues_get_size(bits); ++i)
        BitValues_set(bits, i, BIT_VALUE_FALSE);
      scalars[var] = bits;
    }
  }
  SLIST_FOREACH(cnf_model, it) {
    const int cnf_lit = static_cast<int>(reinterpret_cast<intptr_t>(Siter_element(it)));
    const int be_lit = Be_CnfLiteral2BeLiteral(be, cnf_lit);
    if (be_lit == 0) continue;
    const int index = Be_BeLiteral2BeIndex(be, be_lit);
    const int var_index = BeEnc_var_to_index(be_enc, Be_Index2Var(be, index));
    if (BeEnc_is_index_untimed(be_enc, var_index)) continue;
    const int time = BeEnc_index_to_time(be_enc, var_index);
    // The next state and the inputs that lead into it.
    const bool wanted = (BeEnc_is_index_state_var(be_enc, var_index) && time == 1) ||
                        (BeEnc_is_index_input_var(be_enc, var_index) && time == 0);
    if (!wanted) continue;
    node_ptr name = BeEnc_index_to_name(be_enc, BeEnc_index_to_untimed_index(be_enc, var_index));
    const bool positive = Be_BeLiteral_IsSignPositive(be, be_lit);
    if (BoolEnc_is_var_bit(bool_enc, name)) {
      // Looked up with find because operator[] would add a null entry for a variable outside the
      // trace, and the final loop decodes and destroys whatever the map holds.
      auto found = scalars.find(BoolEnc_get_scalar_var_from_bit(bool_enc, name));
      if (found != scalars.end()) {
        BitValues_set(found->second, BoolEnc_get_index_from_bit(bool_enc, name),
                      positive ? BIT_VALUE_TRUE : BIT_VALUE_FALSE);
      }
    } else {
      auto found = bools.find(name);
      if (found != bools.end()) found->second = positive;
    }
  }
  // Values are written once, after the model has been read, so a default never reaches the trace
  // where the model had a value.
  for (auto& [var, value] : bools) Trace_step_put_value(trace, step, var, bool_value(env, value));
  for (auto& [var, bits] : scalars) {
    Trace_step_put_value(trace, step, var, BoolEnc_get_value_from_var_bits(bool_enc, bits));
    BitValues_destroy(bits);
  }
}

Trace_ptr Bmc_fill_trace_from_cnf_model(const BeEnc_ptr be_enc, const Slist_ptr cnf_model, int k,
                                        Trace_ptr trace) {
  return Bmc_fill_trace_from_partial_cnf_model(be_enc, cnf_model, k, trace, true);
}

// The type arrives as a plain int and is cast unchecked, so it has to be a valid TraceType value.
// The new trace is filled with completion on.
Trace_ptr Bmc_create_trace_from_cnf_model(const BeEnc_ptr be_enc, const NodeList_ptr symbols,
                                          const char* desc, const int type,
                                          const Slist_ptr cnf_model, int k) {
  Trace_ptr trace = Trace_create(BaseEnc_get_symb_table(BASE_ENC(be_enc)), desc,
                                 static_cast<TraceType>(type), symbols, false);
  return Bmc_fill_trace_from_partial_cnf_model(be_enc, cnf_model, k, trace, true);
}

// Reads the model straight from the solver, so it must be called after a satisfiable answer and
// before the solver is used again. The problem itself is not consulted.
Trace_ptr Bmc_Utils_generate_cntexample(BeEnc_ptr be_enc, SatSolver_ptr solver, be_ptr /*be_prob*/,
                                        const int k, const char* trace_name, NodeList_ptr symbols) {
  return Bmc_create_trace_from_cnf_model(be_enc, symbols, trace_name, TRACE_TYPE_CNTEXAMPLE,
                                         SatSolver_get_model(solver), k);
}

Trace_ptr Bmc_Utils_generate_and_print_cntexample(BeEnc_ptr be_enc, TraceMgr_ptr tm,
                                                  SatSolver_ptr solver, be_ptr be_prob, const int k,
                                                  const char* trace_name, NodeList_ptr symbols) {
  Trace_ptr trace = Bmc_Utils_generate_cntexample(be_enc, solver, be_prob, k, trace_name, symbols);
  KorvuEnv_ptr env = env_of(BaseEnc_get_symb_table(BASE_ENC(be_enc)));
  StreamMgr_print_output(node_env_streams(env),
                         "-- as demonstrated by the following execution sequence\n");
  // The plugin call below names no trace, so the new one has to be registered with the manager
  // first. The returned pointer is that same registered trace.
  TraceMgr_register_trace(tm, trace);
  TraceMgr_execute_plugin(tm, nullptr, -1, -1);
  return trace;
}

// Unlike the generating function, this writes into a trace the caller already has, appending k
// steps to it.
Trace_ptr Bmc_Utils_fill_cntexample(BeEnc_ptr be_enc, SatSolver_ptr solver, const int k,
                                    Trace_ptr trace) {
  return Bmc_fill_trace_from_cnf_model(be_enc, SatSolver_get_model(solver), k, trace);
}
