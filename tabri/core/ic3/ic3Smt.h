// The road from the model layers to the SMT IC3 engine: one invariant or
// LTL property of a flat model becomes a transition system of the engine
// (LTL through a tableau whose single justice condition is the liveness
// signal, decided by k-liveness or liveness to safety), is proved, and the
// answer comes back as the property's status, a registered counterexample
// trace and the engine's messages.
//
// Every check creates its own SMT encoder, engine and, for LTL, the layer
// "___LTLSPEC_LAYER___", and removes them before it returns. The caller's
// property changes only in its status and trace identifier; its trace
// belongs to the environment's trace manager. Errors raised while encoding
// or proving are caught: the check then returns 1. Internal errors (a
// witness that cannot be rebuilt, a solver that answers unknown while
// rebuilding function values) end the command through the error manager.
#ifndef TABRI_CORE_IC3_IC3_SMT_H
#define TABRI_CORE_IC3_IC3_SMT_H

#include <cstdio>
#include <string>

#include "ic3smt/ic3smt.h"
#include "korvu/core/prob/prop/Prop.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct OStream_TAG* OStream_ptr;

// The options of one check, the caller's (read only here).
struct Ic3BroxOpts {
  bool compute_cex;    // build, register and attach a counterexample trace
  int verbosity;       // above 0: engine verbosity one less, statistics printed
  int max_frames;      // "ic3core.max_frames" (0: no limit)
  int klive_max_k;     // "live.klive_max_k", LTL only (0: no limit)
  unsigned char mode;  // engine mode (0 concrete IC3, 1 implicit abstraction, ...)
  bool is_liveness;    // set by callers, read by nobody here
  bool klive_use_bmc;  // "live.klive_use_bmc", LTL only
  bool use_portfolio;  // property lists: run an external portfolio instead
  bool abstract_bool_vars;
  bool add_initial_reset;
  bool make_simple_property;
  bool use_l2s;  // LTL only: liveness to safety instead of k-liveness
};

// The setup callback runs after the options are set and before the engine
// is initialised; it may replace the engine through the reference. A
// result of 255 means it initialised the engine itself.
typedef int (*Ic3SmtSetupCallback)(brox_ic3* ic3, BroxEnc_ptr enc, int prop_idx, void* data);
// The result callback replaces the bridge's own handling of the prove code
// (no status, trace or message); its result is the check's.
typedef int (*Ic3SmtResultCallback)(brox_ic3* ic3, BroxEnc_ptr enc, int code, void* data);

// Register and unregister "ic3.portfolio_exe".
void Ic3_init(KorvuEnv_ptr env);
void Ic3_quit(KorvuEnv_ptr env);
// Package hooks with nothing to hold: the invariant generation pair logs at
// positive verbosity, the cone-of-influence pair does nothing.
void Invgen_init(KorvuEnv_ptr env);
void Invgen_reset(KorvuEnv_ptr env);
void Invgen_quit(KorvuEnv_ptr env);
void ICoiMc_init(KorvuEnv_ptr env);
void ICoiMc_quit(KorvuEnv_ptr env);

void Ic3_broxic3_opts_init_invar(Ic3BroxOpts* opts, KorvuEnv_ptr env);
void Ic3_broxic3_opts_init_ltl(Ic3BroxOpts* opts, KorvuEnv_ptr env);

// 0 when the engine gave an answer the bridge handles (holds, violated, a
// bound reached), 1 when the check did not take place or failed.
int Ic3_smt_check_invar_property(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts* opts,
                                 Ic3SmtSetupCallback setup, void* setup_data);
int Ic3_smt_check_invar_property_extended(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts* opts,
                                          Ic3SmtSetupCallback setup, void* setup_data,
                                          Ic3SmtResultCallback result, void* result_data);
int Ic3_smt_check_ltl_property(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts* opts,
                               Ic3SmtSetupCallback setup, void* setup_data);
// An invariant or LTL property checked as by the two above without
// callbacks. When the engine itself fails (an error of its own, a property
// it does not know, an engine it could not set up), reason (the caller's)
// becomes that failure's message on one line; otherwise it is left as it
// is. The message also goes to the output stream, as always.
int Ic3_smt_check_property_with_reason(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts* opts,
                                       std::string* reason);
// An LTL property checked as by Ic3_smt_check_ltl_property_diverging_vars,
// with reason as for Ic3_smt_check_property_with_reason.
int Ic3_smt_check_ltl_property_with_reason(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts* opts,
                                           Ic3SmtSetupCallback setup, void* setup_data,
                                           NodeList_ptr diverging, std::string* reason);
// The property handed to the portfolio program (see ic3Portfolio.h); 0.
// Only compute_cex of the record is read. Errors (no program, a program
// that fails or breaks the protocol) end the command through the error
// manager.
int Ic3_smt_check_property_portfolio(KorvuEnv_ptr env, Prop_ptr prop, const Ic3BroxOpts* opts);
// diverging (the caller's, or null) gains the variables that diverge along a
// liveness counterexample, each once.
int Ic3_smt_check_ltl_property_diverging_vars(KorvuEnv_ptr env, Prop_ptr prop,
                                              const Ic3BroxOpts* opts, Ic3SmtSetupCallback setup,
                                              void* setup_data, NodeList_ptr diverging);

// The unchecked properties of a list of Prop, in order; the first failed
// check's 1 is returned at once. The third loop checks LTL properties as
// invariants where they convert, and skips the others with a message.
int Ic3_smt_check_invar_properties(KorvuEnv_ptr env, NodeList_ptr props, const Ic3BroxOpts* opts);
int Ic3_smt_check_ltl_properties(KorvuEnv_ptr env, NodeList_ptr props, const Ic3BroxOpts* opts);
int Ic3_smt_check_properties_as_invar(KorvuEnv_ptr env, NodeList_ptr props,
                                      const Ic3BroxOpts* opts);

// Whether the engine takes the machine: in mode 0 when it uses only Boolean
// and linear real arithmetic, always in the other modes, whose engines
// answer for what they do not take (with report, the reason is printed
// when not).
bool Ic3_smt_check_theory_fsm_constraints(KorvuEnv_ptr env, SexpFsm_ptr fsm,
                                          const Ic3BroxOpts* opts, bool report);

// The transition system of the property (TRUE when null) as the engine
// writes it, on the stream's file. The setup callback's result is ignored.
void Ic3_smt_dump_model(KorvuEnv_ptr env, Prop_ptr prop, OStream_ptr out, Ic3SmtSetupCallback setup,
                        void* setup_data);
// Named SMT-LIB 2 formulas "init", "trans", "property" and "param1", ...
// for the frozen variables. Returns 0.
int Ic3_smt_dump_model_deprecated(KorvuEnv_ptr env, Prop_ptr prop, OStream_ptr out);

// "-- <property> is true|is false|  is unknown" with the trace of a false
// one; 1 for a property that is neither an invariant nor LTL.
int Ic3_print_verification_result(KorvuEnv_ptr env, Prop_ptr prop);

#endif
