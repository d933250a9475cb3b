// Parameter regions in one run of an IC3 engine that supports parameters:
// the Boolean IC3 library over the model's circuit, or the SMT IC3 engine
// over its SMT encoding. Both are reached through the IC3 bridge, whose
// setup and result hooks declare the parameters and read the engine's
// witness back as a region over them.
//
// The region returned is an expression of the node manager (hash-consed,
// not to be freed); null when the engine gave no answer (an error, an
// undecided run, or a forwarded callback that stopped the search).
#ifndef TABRI_CORE_PSYNTH_PARAM_PARAM_IC3_H
#define TABRI_CORE_PSYNTH_PARAM_PARAM_IC3_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Olist.h"
#include "tabri/core/psynth/param/ParamRegionConfig.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;

// The Boolean route with the algorithm "paramic3" or "parambmcic3".
node_ptr param_ic3_compute_region(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params,
                                  ParamRegionConfig config);
node_ptr param_bmc_ic3_compute_region(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params,
                                      ParamRegionConfig config);
node_ptr param_ic3_do_compute_region(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params,
                                     const char* algorithm, ParamRegionConfig config);
// Needs the environment's SMT encoder.
node_ptr param_ic3_smt_compute_region(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params,
                                      ParamRegionConfig config);

// The property the engine checks: the property itself for universal
// problems, else a new property (the caller's) of the negated expression
// over copies of the property's state machines.
Prop_ptr get_prop_tocheck(KorvuEnv_ptr env, Prop_ptr prop, const ParamRegionConfig* config);

#endif
