// Fault trees as parameter regions: every fault gets a frozen Boolean
// parameter that, when true, forbids it; parameter synthesis computes the
// parameter values under which the property holds, and the complement of
// that region, read back over the faults, is the failure condition whose
// disjuncts are the cut sets.
//
// Expressions are nodes of the environment's node manager (hash-consed,
// never freed by the caller).
#ifndef FENK_CORE_SA_SAPARAM_H
#define FENK_CORE_SA_SAPARAM_H

#include <unordered_map>
#include <vector>

#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct FaultTree_TAG* FaultTree_ptr;

// Parameter -> its meaning: the negation of the fault for a "disabled"
// parameter, the fault itself for a "happened" one.
typedef std::unordered_map<node_ptr, node_ptr> SaParamMap;

// Progress callbacks of an incremental analysis: the region callback is
// called with the literals (a list) of each cube of parameter values under
// which the property fails, the layer callback with each finished number
// of faults; compute_param_region fills `map` before the search starts.
struct SaParamListener {
  bool (*region)(node_ptr literals, void* data) = nullptr;
  bool (*layer)(int layer, void* data) = nullptr;
  void* data = nullptr;
  const SaParamMap* map = nullptr;
  bool layer_called = false;
  // With layering, called when the engine reported no layer.
  void (*replay)(void* data) = nullptr;
};

#define SA_PARAM_LAYER "_sa_param_layer_"

// Declares the layer SA_PARAM_LAYER (class "Model Class") with, per fault in
// order, a frozen Boolean "sa_param_fault_disabled<n>" and, with happened,
// "sa_param_fault_happened<n>" after it; appends them to params (the
// caller's list) and maps each to its meaning. The layer is not committed
// to any encoding.
SymbLayer_ptr create_param_list(KorvuEnv_ptr env, const std::vector<node_ptr>& faults,
                                bool happened, Olist_ptr params, SaParamMap* map);
// Removes the layer from every encoding that has it and from the symbol
// table.
void remove_param_layer(KorvuEnv_ptr env, SymbLayer_ptr layer);

// A new property (the caller's) of the property's kind and machines:
// C -> !E, E the property's core, C the conjunction over the faults f with
// disabled parameter d of f -> !d (under G when temporal and the property
// is no invariant) and, with happened parameter h, h -> f and d xor h.
Prop_ptr create_tle_property(KorvuEnv_ptr env, Prop_ptr prop, bool temporal, bool happened,
                             const std::vector<node_ptr>& faults, Olist_ptr params);

// The complement of the region with every parameter replaced by its
// meaning, through negation normal form and the dual substitution. A node
// outside constants, parameters, !, & and | is an internal error.
node_ptr param_region_complement(KorvuEnv_ptr env, node_ptr region, const SaParamMap& map);
// The region with TRUE and FALSE swapped and every mapped name replaced by
// its meaning, the rest rebuilt with the same kinds.
node_ptr param_region_to_hvar(KorvuEnv_ptr env, node_ptr region, const SaParamMap& map);

// The failure condition over the faults (the complement of the region of
// the property's TLE form), or null when the engine found no region. The
// parameters live in a layer committed for the time of the search. The
// engine (over the Boolean encodings, or with smt over the SMT encoding):
// IC3 for invariants without layering, else bounded model checking
// completed by IC3 and k-liveness. With a listener the
// cubes are reported as found; with layering, the listener replays the
// layers when the engine reported none. bound limits the number of
// faults per cut set (-1: none).
node_ptr compute_param_region(KorvuEnv_ptr env, Prop_ptr prop, const std::vector<node_ptr>& faults,
                              bool happened, int bound, bool smt, bool layering,
                              bool synthesis_flag, SaParamListener* listener);
node_ptr ComputeFaultTreeAsRegion(KorvuEnv_ptr env, Prop_ptr prop,
                                  const std::vector<node_ptr>& faults, bool synthesis_flag,
                                  bool happened, int bound);

// The minimal cut sets of the failure formula (an LTL formula over the
// model) as FALSE, TRUE, or a disjunction of prime cubes over the faults:
// the variables of the formula the predicate accepts, or the given list
// when the formula reads the faults through the model. The algorithm: 7 bounded model checking up
// to the option bmc_length, 8 the same completed by k-liveness; the SMT algorithms (3, 5) are
// refused through the error manager. The parameter layer is removed before returning.
node_ptr ComputeFaultsDeps_DPARAM(KorvuEnv_ptr env, node_ptr formula, int bound,
                                  bool (*predicate)(KorvuEnv_ptr, const char*), int algorithm,
                                  const std::vector<node_ptr>* faults = nullptr);

// The prime implicants of the failure (the property's expression, the
// property of kind invariant or LTL) over the model's failure variables,
// found by parameter synthesis with disabled and happened parameters, so an
// implicant may also ask a fault to be absent: printed as the numbered
// report and its order statistics, on the file when one is given, else on
// the output stream. With traces, an example run per implicant by SAT (with
// smt, SMT) bounded model checking into generate_file_name(base, 0, n);
// with build_tree, the fault tree of the implicants in *tree (the
// caller's; none without task information). 0 on success; 1 when the
// engine found no region, the file cannot be opened or the report fails.
int ComputePrimeImplicantsParam(KorvuEnv_ptr env, Prop_ptr prop, bool build_tree, bool traces,
                                const char* file, const char* file_base, bool smt,
                                FaultTree_ptr* tree);

#endif
