// The HRELTL discretizer: an HRELTL specification (event clocks already
// rewritten) as a discrete module with LTL properties. Steps alternate
// between time points (discrete steps of duration 0) and open intervals
// (continuous steps of positive duration delta_time); continuous variables
// become reals, derivative predicates relations between a variable's
// change over a step and the step's duration, predicates over continuous
// variables named definitions whose values are tied across continuous
// steps, and discrete state variables keep their values in continuous
// steps.
#ifndef SENVIL_CORE_HRELTL_HRELTL_DISCRETIZER_H
#define SENVIL_CORE_HRELTL_HRELTL_DISCRETIZER_H

#include "korvu/core/hrc/HrcNode.h"
#include "senvil/core/hreltl/Hreltl.h"

typedef struct HreltlDiscretizer_TAG* HreltlDiscretizer_ptr;

// The source stays the caller's and must outlive the discretizer.
HreltlDiscretizer_ptr HreltlDiscretizer_create(Hreltl_ptr hreltl);
void HreltlDiscretizer_destroy(HreltlDiscretizer_ptr self);
void HreltlDiscretizer_set_delta_time(HreltlDiscretizer_ptr self, node_ptr identifier);
void HreltlDiscretizer_set_time_point(HreltlDiscretizer_ptr self, node_ptr identifier);
// A new module, the caller's; once per discretizer. A time_until left in
// the specification fails through the error manager.
HrcNode_ptr HreltlDiscretizer_discretize(HreltlDiscretizer_ptr self);

// The layer that receives the symbols of HRELTL problems.
#define HRELTL_PROBLEM_LAYER "___HE_RELTL_LAYER_PROBLEM__"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;

// Declares the module's symbols in the problem layer of st (created when
// missing; symbols already there are updated). With whole, also flattens
// the module and returns its flat hierarchy (the caller's), else null.
FlatHierarchy_ptr hreltl_declare_symbols(HrcNode_ptr module, SymbTable_ptr st, bool whole);
// The same in the named layer.
FlatHierarchy_ptr hreltl_declare_symbols_in_layer(HrcNode_ptr module, SymbTable_ptr st,
                                                  const char* layer_name, bool whole);

#endif
