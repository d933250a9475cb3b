// The base of the walkers that replace parts of a property by monitor state
// variables: the flat hierarchy and layer the monitors go to, and the
// ranges of the model's variables that give a monitor its type.
#ifndef TABRI_CORE_TIME_REWRITERS_BASE_REWRITER_H
#define TABRI_CORE_TIME_REWRITERS_BASE_REWRITER_H

#include "tabri/core/time/BaseNodeWalker.h"

typedef struct BaseRewriter_TAG* BaseRewriter_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
#define BASE_REWRITER(x) (reinterpret_cast<BaseRewriter_ptr>(x))

// The caller owns the rewriter; the flat hierarchy and the layer stay the
// caller's.
BaseRewriter_ptr BaseRewriter_create(KorvuEnv_ptr env, const char* name);
void BaseRewriter_destroy(BaseRewriter_ptr self);

// Each returns the previous one. A change recomputes the variable ranges.
FlatHierarchy_ptr base_rewriter_set_flat_hierarchy(BaseRewriter_ptr self, FlatHierarchy_ptr fh);
FlatHierarchy_ptr base_rewriter_get_flat_hierarchy(BaseRewriter_ptr self);
SymbTable_ptr base_rewriter_get_symb_table(BaseRewriter_ptr self);
SymbLayer_ptr base_rewriter_set_symb_layer(BaseRewriter_ptr self, SymbLayer_ptr layer);
SymbLayer_ptr base_rewriter_get_symb_layer(BaseRewriter_ptr self);

// Declares the monitor as a state variable of the layer (and of the flat
// hierarchy) whose type holds the values of expr; true when it was declared
// now, false when it already was. A type that cannot be computed, or an
// infinite one in a finite model, fails the command (status 1).
bool base_rewriter_declare_state_var_monitor_for_expr(BaseRewriter_ptr self, node_ptr monitor,
                                                      node_ptr expr);

#endif
