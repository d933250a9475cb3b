// A component's refinement problem flattened with one formula as its LTL
// property: the model a witness of a check on that component runs on.
#ifndef TESK_CORE_TESK_SPEC_FLAT_H
#define TESK_CORE_TESK_SPEC_FLAT_H

#include "korvu/core/compile/FlatHierarchy.h"
#include "tesk/core/TeskSpec.h"

// The flat hierarchy of the component's refinement problem whose single LTL
// specification is the formula, flattened in the context of the
// component's module instance (no context with "tesk_old_smv_format").
// The caller owns both the hierarchy and its symbol table
// (FlatHierarchy_get_symb_table, destroyed with TeskSymbTable_destroy
// after the hierarchy).
FlatHierarchy_ptr TeskSpec_build_flat_hierarchy(TeskSpec_ptr spec, TeskComponent_ptr component,
                                                node_ptr formula);

#endif
