// Cones of influence: the variables (and functions) that can influence a
// set of variables through a flat hierarchy's assignments and constraints,
// and the bit count of a list of variables.
#ifndef KORVU_CORE_COMPILE_COMPILE_CONE_H
#define KORVU_CORE_COMPILE_COMPILE_CONE_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/NodeList.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct OStream_TAG* OStream_ptr;

// A new set: the given variables and their cones in the hierarchy.
Set_t ComputeCOI(SymbTable_ptr st, FlatHierarchy_ptr fh, Set_t vars);
// The cone of the expression's dependencies after at most steps expansion
// steps (-1: complete). *reached_fixpoint (when given) tells whether the
// expansion stopped because nothing new was found.
Set_t ComputeCOIFixpoint(SymbTable_ptr st, FlatHierarchy_ptr fh, node_ptr expr, int steps,
                         bool* reached_fixpoint);
// The listing of one group of properties and their common cone.
void Compile_write_coi_prop(KorvuEnv_ptr env, Set_t cone, Set_t props, OStream_ptr out);
// The model restricted to the cone, with the given properties, as SMV text.
void Compile_write_coi_prop_fsm(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy, Set_t cone,
                                Set_t props, OStream_ptr out);
// The model restricted to the union of the cones of every property of the
// type (Prop_NoType: all), with those properties.
void Compile_write_global_coi_fsm(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy, int prop_type,
                                  OStream_ptr out);
// One output per group of properties of the given type (Prop_NoType: all)
// sharing the same cone, as a listing or as the restricted model: the output
// stream, or with a prefix the files "prefix.0", "prefix.1", ... numbered
// over the written groups. Returns 0, or 1 when a file cannot be opened.
int Compile_write_properties_coi(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy, int prop_type,
                                 bool only_dependencies, const char* prefix);

// The sum of the bits of the types of the named variables.
int Compile_get_bits(SymbTable_ptr st, NodeList_ptr names);

#endif
