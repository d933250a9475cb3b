// The BDD checks of the model-checking core and the traces they build.
#ifndef KORVU_CORE_MC_MC_H
#define KORVU_CORE_MC_MC_H

#include "korvu/core/trace/Trace.h"

typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct Prop_TAG* Prop_ptr;

// Traces from paths of the BDD engines: a CONS list of BDDs, oldest first,
// alternating state and input and ending with a state.
Trace_ptr Mc_create_trace_from_bdd_state_input_list(BddEnc_ptr enc, NodeList_ptr symbols,
                                                    const char* desc, TraceType type,
                                                    node_ptr path);
Trace_ptr Mc_fill_trace_from_bdd_state_input_list(BddEnc_ptr enc, Trace_ptr trace, node_ptr path);
void Mc_trace_step_put_state_from_bdd(Trace_ptr trace, TraceIter step, BddEnc_ptr enc, bdd_ptr bdd);
void Mc_trace_step_put_input_from_bdd(Trace_ptr trace, TraceIter step, BddEnc_ptr enc, bdd_ptr bdd);

// Invariant checking.
typedef struct McCheckInvarOpts_TAG {
  int strategy;
  int fb_heuristic;
  int bddbmc_heuristic;
  int bddbmc_threshold;
  int bmc_length;
} McCheckInvarOpts;

#define FORWARD 0
#define BACKWARD 1
#define FORWARD_BACKWARD 2
#define BDD_BMC 3

int Mc_CheckInvar(KorvuEnv_ptr env, Prop_ptr prop);
int Mc_CheckInvar_With_Strategy(KorvuEnv_ptr env, Prop_ptr prop, int strategy, Trace_ptr* trace,
                                bool silent);
int Mc_CheckInvar_With_Strategy_And_Symbols(KorvuEnv_ptr env, Prop_ptr prop, int strategy,
                                            Trace_ptr* trace, bool silent, NodeList_ptr symbols);
int Mc_CheckInvarSilently(KorvuEnv_ptr env, Prop_ptr prop, Trace_ptr* trace);
int Mc_check_invar(KorvuEnv_ptr env, Prop_ptr prop, McCheckInvarOpts* options);
void McCheckInvarOpts_init(McCheckInvarOpts* options, KorvuEnv_ptr env);
void McCheckInvarOpts_init_invalid(McCheckInvarOpts* options);
bool McCheckInvarOpts_is_valid(const McCheckInvarOpts* options);
void print_invar(OStream_ptr stream, Prop_ptr prop, int method);

// AG-only checking: properties AG p, possibly under contexts, decided on the
// reachable states with a shortest counterexample.
void Mc_CheckAGOnlySpec(KorvuEnv_ptr env, Prop_ptr prop);
bool check_AG_only(BddFsm_ptr fsm, BddEnc_ptr enc, Prop_ptr prop, node_ptr formula,
                   node_ptr context, NodeList_ptr symbols, Trace_ptr* trace);
// A shortest path, oldest first (state, input, ..., state), from an initial
// state into `bad`; null when no bad state is reachable.
node_ptr make_AG_counterexample(BddFsm_ptr fsm, bdd_ptr bad);
// Counts the AG nodes met in *ag_count, shared by the whole walk.
bool is_AG_only_formula_recur(node_ptr n, int* ag_count);

// PSL properties through the property layer, once the model is built:
// 0 when verified, 1 otherwise.
int Mc_check_psl_property(KorvuEnv_ptr env, Prop_ptr prop);
int Mc_check_psl_spec(KorvuEnv_ptr env, int index);

// COMPUTE: shortest (MIN) or longest (MAX) fair distances. Results are a
// step count, -1 for infinity or, for MAX only, -2 for undefined.
void Mc_CheckCompute(KorvuEnv_ptr env, Prop_ptr prop);
int eval_compute(BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr n, node_ptr context);
int minu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g);
int maxu(BddFsm_ptr fsm, bdd_ptr f, bdd_ptr g);
void print_compute(OStream_ptr stream, Prop_ptr prop, int method);

// Installs the checkers of this package in the property dispatcher.
void Mc_install_checkers();

#endif
