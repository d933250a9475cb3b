// Flattening: expressions written in a module instance become expressions of
// the flat model. A master ("+=_flattener") dispatches to registered walkers;
// the core walker handles the core kinds.
#ifndef KORVU_CORE_COMPILE_FLATTENING_MASTER_COMPILE_FLATTENER_H
#define KORVU_CORE_COMPILE_FLATTENING_MASTER_COMPILE_FLATTENER_H

#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/utils/assoc.h"

// Declares flattening behind opaque handles: a caller gives a symbol table, an expression and the
// instance context it was written in, and gets back a node. The master keeps state between calls,
// notably the element blocks of the array structures it builds. Those blocks live as long as the
// master, so an array structure must not be read after its master is destroyed.
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct MasterCompileFlattener_TAG* MasterCompileFlattener_ptr;
typedef struct FlattenerBase_TAG* FlattenerBase_ptr;
typedef struct FlattenerCore_TAG* FlattenerCore_ptr;

// Both casts are unchecked. They work because each flattener record starts with its parent record,
// so one address serves for both.
#define MASTER_COMPILE_FLATTENER(x) (reinterpret_cast<MasterCompileFlattener_ptr>(x))
#define FLATTENER_BASE(x) (reinterpret_cast<FlattenerBase_ptr>(x))

// Expansion modes: defines kept as names, or replaced by their bodies.
enum MasterCompileFlattener_def_mode { Flattener_Get_Def_Mode = 0, Flattener_Expand_Def_Mode = 1 };

// The marker of a define whose body is being flattened.
#define FLATTENER_BUILDING_MARK (reinterpret_cast<node_ptr>(static_cast<intptr_t>(-11)))

void FlatteningPkg_init(KorvuEnv_ptr env);
void FlatteningPkg_quit(KorvuEnv_ptr env);

MasterCompileFlattener_ptr MasterCompileFlattener_create(KorvuEnv_ptr env);
void MasterCompileFlattener_destroy(MasterCompileFlattener_ptr self);
// During one outermost call the master may reuse the result of a walker marked pure when it meets
// the same node again, so such a walker must depend on nothing but expression, context and mode.
node_ptr MasterCompileFlattener_flatten(MasterCompileFlattener_ptr self, SymbTable_ptr st,
                                        node_ptr sexp, node_ptr context);
node_ptr MasterCompileFlattener_flatten_expand_define(MasterCompileFlattener_ptr self,
                                                      SymbTable_ptr st, node_ptr sexp,
                                                      node_ptr context);
// The mode is a plain int that takes the values of MasterCompileFlattener_def_mode.
node_ptr MasterCompileFlattener_get_definition(MasterCompileFlattener_ptr self, SymbTable_ptr st,
                                               node_ptr name, int mode);
void MasterCompileFlattener_remove_define_info(MasterCompileFlattener_ptr self, SymbTable_ptr st,
                                               node_ptr name);

FlattenerBase_ptr FlattenerBase_create(KorvuEnv_ptr env, const char* name, int low, size_t num);
node_ptr FlattenerBase_flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash,
                               node_ptr sexp, node_ptr context, int mode);
// Takes no low and num, unlike FlattenerBase_create, so the caller has no say in the range of
// kinds.
FlattenerCore_ptr FlattenerCore_create(KorvuEnv_ptr env, const char* name);

node_ptr Compile_FlattenSexp(SymbTable_ptr st, node_ptr sexp, node_ptr context);
node_ptr Compile_FlattenSexpExpandDefine(SymbTable_ptr st, node_ptr sexp, node_ptr context);
node_ptr Flatten_GetDefinition(SymbTable_ptr st, node_ptr name, bool expand);
void Flatten_remove_symbol_info(KorvuEnv_ptr env, node_ptr name);

// The INTERNAL_ARRAY_STRUCT accessors.
int Compile_get_internal_array_lower_bound(node_ptr array_struct);
int Compile_get_internal_array_upper_bound(node_ptr array_struct);
void* Compile_get_internal_array_subtype(node_ptr array_struct);
// The elements belong to the master's array blocks, so the caller must not free them.
node_ptr* Compile_get_internal_array_local_array(node_ptr array_struct);
int Compile_get_internal_array_local_array_size(node_ptr array_struct);

#endif
