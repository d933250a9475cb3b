// The candidate parameter assignments for which a counterexample trace of a
// parametric proof obligation is a counterexample too.
#ifndef TESK_CORE_PARAM_TESK_GET_PARAM_REGION_H
#define TESK_CORE_PARAM_TESK_GET_PARAM_REGION_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"

typedef struct TeskSpec_TAG* TeskSpec_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;
typedef struct Trace_TAG* Trace_ptr;

// Adds to *out the candidates (CONS lists of EQDEF(parameter, value)) whose
// every parameter has the same value among the frozen variables of the
// trace's first step, where the refinement problem of the component holds
// its parameters; only the first such candidate, as parameters are frozen.
// Nothing is added when the trace matches no candidate. 0, or 1 when the
// computation failed.
int TeskGetParamRegion_find_region(TeskSpec_ptr spec, TeskComponent_ptr component, Set_t candidates,
                                   Trace_ptr trace, node_ptr obligation, Set_t* out);

#endif
