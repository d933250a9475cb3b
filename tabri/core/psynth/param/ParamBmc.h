// Parameter regions by bounded model checking: paths that violate the
// property are searched bound by bound; the parameter values of each path
// found become a cube that is added to the bad region and blocked for the
// following searches. The region is the complement of the bad region, and
// holds for the paths up to the bound only.
#ifndef TABRI_CORE_PSYNTH_PARAM_PARAM_BMC_H
#define TABRI_CORE_PSYNTH_PARAM_PARAM_BMC_H

#include <functional>
#include <vector>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/assoc.h"
#include "tabri/core/psynth/param/ParamRegionConfig.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;

// The cube of one path's parameter values by the monotonicity: every value
// (0), the true parameters (1) or the negations of the false ones (2).
// value_of gives a parameter's value on the path, null when it has none.
node_ptr param_cube_of_values(KorvuEnv_ptr env, Olist_ptr params, int monotonicity,
                              const std::function<node_ptr(node_ptr)>& value_of);

// The union of the cubes found on the SAT engine from bound lower to k (the
// constant false when none). blocked (the caller's) holds negated cubes:
// all of it is asserted, and each new cube's negation is appended, unless
// stop_at_first, which returns at the first cube. Solver failures are
// raised through the error manager.
node_ptr param_bmc_incr(KorvuEnv_ptr env, Prop_ptr prop, int monotonicity, int lower, int k,
                        NodeList_ptr blocked, Olist_ptr params, bool stop_at_first);

// The same searches over the caller's SMT encoder, whose assertions are
// left as they were found. The invariant form searches the bounds lower to
// k; the LTL form bounds 0 to *k by simple bounded model checking and, when
// limited, stops after ten bounds without a cube once one was found,
// writing the bound it reached into *k. A property that is not Unchecked
// gives false at once.
// The solver's current model as a new table (the caller's, free_assoc)
// from untimed expressions to their values; printed on the output stream
// when "verbose_level" exceeds 1.
hash_ptr BroxEnc_model_get_map(KorvuEnv_ptr env, BroxEnc_ptr enc);

node_ptr param_brox_bmc_invar(KorvuEnv_ptr env, BroxEnc_ptr enc, NodeList_ptr blocked,
                              Prop_ptr prop, int monotonicity, int lower, int k, Olist_ptr params,
                              bool stop_at_first);
node_ptr param_brox_sbmc_zigzag_incr(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop,
                                     int monotonicity, int* k, NodeList_ptr blocked,
                                     bool stop_at_first, bool limited, Olist_ptr params);

// The sorting network of Boolean literals: entry j of the result holds
// when at least j+1 of them are true.
std::vector<node_ptr> sorting_network(KorvuEnv_ptr env, Olist_ptr literals);

// The cardinality constraint on the parameters whose sorting network is
// sorted: at most (at_most) or at least n parameters true for monotonicity
// 1, n parameters false for monotonicity 2; null (no constraint) for
// monotonicity 0. A negative n gives false for at most and true for at
// least; an n beyond the parameters true for at most and false for at least.
node_ptr get_cardinality_sexp(KorvuEnv_ptr env, int n, bool at_most, int monotonicity,
                              const std::vector<node_ptr>& sorted);

// The region up to the bound k0 on the SAT engine or, with use_smt, on the
// environment's SMT encoder; the problem must be universal with BMC
// allowed. The k-liveness form then checks with IC3
// that no bad value is left outside the bad region and, while one is,
// searches again with the bound raised by 3; "bmc_length" is set to the
// final bound. With monotonic layering (or an early completeness check) in
// the config, the search runs in layers by the number of parameters a cube
// may set, up to the config's limit.
node_ptr param_compute_region_bmc_ltl(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params, int k0,
                                      bool use_smt, ParamRegionConfig config);
node_ptr param_compute_region_bmc_klive_ltl(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params,
                                            int k0, bool use_smt, ParamRegionConfig config);

#endif
