// Parameter synthesis: for which values of a model's parameters (frozen
// variables) does a property hold? The entry point takes a problem of the
// problem database, checks what it asks for against what the engines
// support, corrects the engine where the property's kind needs it, runs
// the region computation and stores the region in the problem. A second
// operation re-checks a stored region against the property.
#ifndef TABRI_CORE_PSYNTH_PSYNTH_H
#define TABRI_CORE_PSYNTH_PSYNTH_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/Olist.h"
#include "tabri/core/psynth/PSynthOptions.h"
#include "tabri/core/psynth/param/ParamRegionConfig.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct PSynthProblem_TAG* PSynthProblem_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;

// 0 when the problem is solved (now or before), and also after refusing a
// problem with both enumerative and real parameters (no region then); 1
// when an unsupported feature or an error stopped it. The region is stored
// in the problem. options must be given; callbacks may be null (both
// borrowed).
int PSynth_resolve_problem(PSynthProblem_ptr problem, const PSynthOptions* options);
int PSynth_resolve_problem_w_callbacks(PSynthProblem_ptr problem, const PSynthOptions* options,
                                       const PSynthCallbacks* callbacks);

// The region of a universal problem with no name or context over the
// parameters, the monotonicity code and the property (taken over and
// destroyed), solved with the options; null when none was produced.
node_ptr PSynth_resolve_universal_region(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params,
                                         int monotonicity, const PSynthOptions* options);

// Prints its verdict on the output stream. -1 when the problem has no
// region; 0 when the region is proved correct, is false or the problem
// existential (neither can be checked); 1 when the region is wrong or the
// engine gave no proof.
int PSynth_validate_result(PSynthProblem_ptr problem, const PSynthOptions* options);

// The region of the property over the parameters by the config's engine,
// or null when none was produced. Errors of the engines are raised through
// the error manager.
node_ptr Param_compute_region(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params,
                              ParamRegionConfig config);

// True when every parameter is Boolean or enumerative (an empty list too).
bool all_params_are_boolean_or_enum(SymbTable_ptr st, Olist_ptr params);

// The region rebuilt through its BDD as a formula over exactly the given
// parameters, in negation normal form.
node_ptr bdd_simplification(KorvuEnv_ptr env, node_ptr region, Olist_ptr params);

#endif
