// Turns a module hierarchy built by another layer into declared symbols and
// a flat hierarchy.
#ifndef KORVU_CORE_HRC_HRC_FLATTENER_H
#define KORVU_CORE_HRC_HRC_FLATTENER_H

#include <cstdio>

#include "korvu/core/hrc/HrcNode.h"

// Declares the steps for flattening a module tree: create a flattener, run
// HrcFlattener_flatten_hierarchy, fetch the result, then destroy the flattener. The result has to
// be fetched before the destroy call, which frees the handle but not the hierarchy.
typedef struct HrcFlattener_TAG* HrcFlattener_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;

HrcFlattener_ptr HrcFlattener_create(KorvuEnv_ptr env, HrcNode_ptr root, SymbTable_ptr st,
                                     SymbLayer_ptr layer);
void HrcFlattener_destroy(HrcFlattener_ptr self);
void HrcFlattener_flatten_hierarchy(HrcFlattener_ptr self);
void HrcFlattener_populate_symbol_table(HrcFlattener_ptr self);
void HrcFlattener_allow_symb_table_update(HrcFlattener_ptr self);
FlatHierarchy_ptr HrcFlattener_get_flat_hierarchy(HrcFlattener_ptr self);
SymbTable_ptr HrcFlattener_get_symbol_table(HrcFlattener_ptr self);
SymbLayer_ptr HrcFlattener_get_symbol_layer(HrcFlattener_ptr self);
void HrcFlattener_write_flatten_model(HrcFlattener_ptr self, FILE* out);

typedef struct SexpFsm_TAG* SexpFsm_ptr;

// Flattens the tree and builds a machine from it in one call; the intermediate hierarchy is
// destroyed inside.
SexpFsm_ptr HrcToSexpFsm(KorvuEnv_ptr env, HrcNode_ptr root, SymbTable_ptr st, SymbLayer_ptr layer);
FlatHierarchy_ptr HrcToFlatHierarchy(KorvuEnv_ptr env, HrcNode_ptr root, SymbTable_ptr st,
                                     SymbLayer_ptr layer);

#endif
