// Analyses of timed and hybrid models encoded for the SMT engines (the
// environment's SMT encoder exists): the k-zeno check of an LTL property,
// which proves it on the time-divergent paths only, and the check the
// contract tool's commands make of a time variable.
//
// The checks keep no state: the layer a check adds to the symbol table and
// the encodings is removed before it returns, also when the engine failed.
#ifndef TABRI_CORE_HASDEL_HASDEL_H
#define TABRI_CORE_HASDEL_HASDEL_H

#include <cstdio>
#include <string>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node.h"

typedef struct Prop_TAG* Prop_ptr;
typedef struct MasterPrinter_TAG* MasterPrinter_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct st_table* hash_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;

// The options of every check, passed by value.
struct HasdelZenoOpts {
  bool compute_cex;            // ask the engine for a counterexample trace
  int verbosity;               // engine verbosity (one less when positive)
  int bmc_max_k;               // "bmc.max_k" when positive
  bool use_bmc_prover;         // engine in BMC mode instead of IC3
  node_ptr time_var;           // flattened time variable, or null: plain k-liveness
  node_ptr k_zeno_factor_var;  // printed only
  node_ptr kzeno_bound;        // printed only
  bool bmc_lockstep;           // "live.klive_use_bmc"
  int k_zeno_max_k;            // "live.klive_max_k" when not negative (0: no limit)
};

void HasdelZenoOpts_init(HasdelZenoOpts* opts, KorvuEnv_ptr env);
void HasdelZenoOpts_print(FILE* file, MasterPrinter_ptr printer, HasdelZenoOpts opts);

// The LTL property (its own machine, or the environment's) on the paths on
// which the time variable diverges: a fresh real "factor" fixed to the
// largest numeric constant of the model and the property (at least 1) is
// the engine's progress bound. 0 when the check ran (status and trace set
// on the property), non-zero when the engine failed. With bound, the bound
// expression is stored there.
int hasdel_check_ltl_property_kzeno(KorvuEnv_ptr env, Prop_ptr prop, node_ptr* bound,
                                    HasdelZenoOpts opts);
// The same; when the SMT IC3 engine itself fails, reason (the caller's)
// becomes its message on one line, as for Ic3_smt_check_property_with_reason.
int hasdel_check_ltl_property_kzeno_with_reason(KorvuEnv_ptr env, Prop_ptr prop, node_ptr* bound,
                                                HasdelZenoOpts opts, std::string* reason);
// The same, the engine told which variables may diverge along a lasso
// (diverging maps a variable name to a NodeList of conditions on it) and
// also counting frozen variables as bound candidates; the variables that
// diverge in the counterexample are appended to out, each once. The
// engine's reason for failing goes to reason (null for none) as above.
int hasdel_check_ltl_property_kzeno_diverging_vars(KorvuEnv_ptr env, Prop_ptr prop, node_ptr* bound,
                                                   hash_ptr diverging, NodeList_ptr out,
                                                   HasdelZenoOpts opts, std::string* reason);

// Verdicts of the zeno-state check.
enum HasdelZenoStateVerdict {
  HASDEL_STATE_UNREACHABLE = 1,
  HASDEL_STATE_ZENO = 2,      // reachable, no time-divergent path through it
  HASDEL_STATE_NON_ZENO = 3,  // a time-divergent path goes through it
  HASDEL_STATE_REACHABILITY_UNKNOWN = 4,
  HASDEL_STATE_ZENO_UNKNOWN = 5,  // reachable; bound: how far zeno-freedom was searched
};

// Allocated by the check, freed by the caller (delete).
struct HasdelZenoStateResult {
  int verdict;
  node_ptr bound;   // set with HASDEL_STATE_ZENO_UNKNOWN
  int trace_index;  // index in the trace manager of the trace to show, -1 when none
};

struct HasdelClockDivergenceResult {
  bool decided;
  bool bounded;
  node_ptr bound;  // the given bound when bounded
  int trace_index;
};

// Is the state reachable in the machine (by IC3 within bmc_max_k frames,
// no limit when not positive), and does a time-divergent path go through
// it (k-zeno on G !state, BMC in lockstep)? opts.time_var must be set.
// Null when the state is ill-formed, the time variable is not a state
// variable or the engine failed (said on the error stream at
// "verbose_level" above 1).
HasdelZenoStateResult* hasdel_check_zeno_state(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr state,
                                               HasdelZenoOpts opts);
// Does the clock stay at or below the bound on every reachable state?
// Synthesising a bound is not available: with synthesise the check says so
// and gives null, as on an engine failure.
HasdelClockDivergenceResult* hasdel_check_clock_divergence(KorvuEnv_ptr env, SexpFsm_ptr fsm,
                                                           node_ptr clock, node_ptr bound,
                                                           bool synthesise, int max_frames,
                                                           int verbosity);

// Start-up stubs of the package: they only log at "verbose_level" above 0.
void GR_init(KorvuEnv_ptr env);
void GR_quit(KorvuEnv_ptr env);
void Hasdel_init(KorvuEnv_ptr env);
void Hasdel_quit(KorvuEnv_ptr env);
void Hasdel_reset(KorvuEnv_ptr env);

// True when the flattened name is a declared state variable of the table;
// otherwise says why on the error stream and returns false.
bool hasdel_check_time_var(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr name);

#endif
