// The road from the Boolean model to the Boolean IC3 library, in process:
// one invariant or LTL property and the property's Boolean machine become
// an AIGER circuit, the check's options become the library's option words,
// and the answer comes back as the property's status and, for a
// violation, a counterexample trace rebuilt from the literal witness.
#ifndef TABRI_CORE_IC3_IC3_QUORVEX_H
#define TABRI_CORE_IC3_IC3_QUORVEX_H

#include <string>
#include <utility>
#include <vector>

#include "korvu/core/prob/prop/Prop.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BoolEnc_TAG* BoolEnc_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct Trace_TAG* Trace_ptr;
typedef struct Smv2Aig_TAG* Smv2Aig_ptr;
struct quorvex_handle;

// The options of one check, the caller's (read only here).
struct Ic3QuorvexOpts {
  bool compute_cex;      // build and register a counterexample trace
  int preprocess_level;  // 0 none; 1 sequential simplification; 2 also decomposition
  bool mic_ctg;          // generalisation with counterexamples to generalisation
  int max_solvers;
  int unroll;
  int verbosity;          // library verbosity plus one; statistics when positive
  bool is_liveness;       // an LTL property, through the circuit's justice property
  bool use_abstraction;   // invariants without an algorithm: localisation abstraction
  bool klive_bmc;         // liveness: k-liveness complemented by BMC
  bool live_extract;      // liveness: extraction of stabilising constraints
  int live_extract_max;   // liveness: extraction candidates (0 unbounded)
  int klive_max;          // when positive: bound of k-liveness
  bool use_l2s;           // liveness without an algorithm: liveness to safety
  const char* algorithm;  // explicit algorithm, or null
  int max_depth;          // when positive: search depth bound
  bool reserved;
};

void Ic3_quorvex_opts_init_invar(Ic3QuorvexOpts* opts, KorvuEnv_ptr env);
void Ic3_quorvex_opts_init_ltl(Ic3QuorvexOpts* opts, KorvuEnv_ptr env);

// The option words a check sends, in order.
std::vector<std::pair<std::string, std::string>> Ic3_quorvex_option_words(
    const Ic3QuorvexOpts* opts);

// The setup callback runs after the handle is made and before the circuit
// is loaded; it may replace the handle. The result callback replaces all
// handling of the prove code (no status, trace or message).
typedef int (*Ic3QuorvexSetupCallback)(Smv2Aig_ptr converter, quorvex_handle** handle, int code,
                                       void* data);
typedef int (*Ic3QuorvexResultCallback)(Smv2Aig_ptr converter, quorvex_handle** handle, int code,
                                        void* data);

// The registered trace of a violation, or null.
Trace_ptr Ic3_aiger_check_invar_property_lib(KorvuEnv_ptr env, Prop_ptr prop,
                                             const Ic3QuorvexOpts* opts, BddEnc_ptr enc);
Trace_ptr Ic3_aiger_check_ltl_property_lib(KorvuEnv_ptr env, Prop_ptr prop,
                                           const Ic3QuorvexOpts* opts, BddEnc_ptr enc);
Trace_ptr Ic3_aiger_check_invar_property_lib_extended(KorvuEnv_ptr env, Prop_ptr prop,
                                                      const Ic3QuorvexOpts* opts, BddEnc_ptr enc,
                                                      Ic3QuorvexSetupCallback setup,
                                                      void* setup_data,
                                                      Ic3QuorvexResultCallback result,
                                                      void* result_data);

// Every Unchecked property of the list, in order; 0.
int Ic3_aiger_check_invar_properties_lib(KorvuEnv_ptr env, NodeList_ptr props,
                                         const Ic3QuorvexOpts* opts, BddEnc_ptr enc);
int Ic3_aiger_check_ltl_properties_lib(KorvuEnv_ptr env, NodeList_ptr props,
                                       const Ic3QuorvexOpts* opts, BddEnc_ptr enc);
// Invariants directly, LTL properties rewritten into invariants where
// they can be; 0.
int Ic3_check_properties_as_invar_lib(KorvuEnv_ptr env, NodeList_ptr props,
                                      const Ic3QuorvexOpts* opts, BddEnc_ptr enc);
// The same three through the portfolio program.
int Ic3_aiger_check_invar_properties_portfolio(KorvuEnv_ptr env, NodeList_ptr props,
                                               const Ic3QuorvexOpts* opts, BddEnc_ptr enc);
int Ic3_aiger_check_ltl_properties_portfolio(KorvuEnv_ptr env, NodeList_ptr props,
                                             const Ic3QuorvexOpts* opts, BddEnc_ptr enc);
int Ic3_check_properties_as_invar_portfolio(KorvuEnv_ptr env, NodeList_ptr props,
                                            const Ic3QuorvexOpts* opts, BddEnc_ptr enc);

// A new, unregistered trace of a literal witness.
Trace_ptr ic3_aiger_create_trace(KorvuEnv_ptr env, const int* witness, const Ic3QuorvexOpts* opts,
                                 bool reencoded, BoolEnc_ptr bool_enc, Smv2Aig_ptr converter);

#endif
