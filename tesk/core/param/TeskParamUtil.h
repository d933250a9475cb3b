// Free functions over the parametric members of component types: the
// index variables that iteration ranges introduce, declared in a
// component's symbol table for the length of a check and removed after.
#ifndef TESK_CORE_PARAM_TESK_PARAM_UTIL_H
#define TESK_CORE_PARAM_TESK_PARAM_UTIL_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;

// An index variable is a DEFINE of the number 1, so that it resolves to an
// integer while it is declared; a collision is the layer's own error.
void TeskParamUtil_add_index_var_to_symbtable(SymbTable_ptr st, const char* layer_name,
                                              node_ptr index_var);
void TeskParamUtil_remove_index_var_from_symbtable(SymbTable_ptr st, const char* layer_name,
                                                   node_ptr index_var);
// A new set of the index variables of the component's parametric
// connections, contracts and refinements, each once.
Set_t TeskParamUtil_get_all_indexes_from_component(const TeskComponent_ptr component);
// Declare (remove) all of them in the component's internal layer.
void TeskParamUtil_add_all_indexes_to_component_symbtable(TeskComponent_ptr component);
void TeskParamUtil_remove_all_indexes_to_component_symbtable(TeskComponent_ptr component);

#endif
