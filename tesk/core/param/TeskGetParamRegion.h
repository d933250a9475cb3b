// The candidate parameter assignments for which a counterexample trace of a
// parametric proof obligation is a counterexample too.
#ifndef TESK_CORE_PARAM_TESK_GET_PARAM_REGION_H
#define TESK_CORE_PARAM_TESK_GET_PARAM_REGION_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"

typedef struct TeskSpec_TAG* TeskSpec_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;
typedef struct Trace_TAG* Trace_ptr;

// Adds to *out candidates (CONS lists of EQDEF(parameter, value), not
// owned) for which the trace is a counterexample too. On a looping trace
// of a discrete-time obligation (over the component's names) without past
// or hybrid operators: every candidate whose instance of the obligation
// holds on the trace, checked in the component's refinement problem. On
// any other trace: the first candidate whose every parameter has the same
// value among the frozen variables of the trace's first step; nothing when
// none does. 0, or 1 when the computation failed (its reason reported on
// the error stream); a check that could not be made refutes no candidate.
int TeskGetParamRegion_find_region(TeskSpec_ptr spec, TeskComponent_ptr component, Set_t candidates,
                                   Trace_ptr trace, node_ptr obligation, Set_t* out);

#endif
