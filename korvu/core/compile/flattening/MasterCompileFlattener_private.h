// The flattener records and the routines derived walkers chain to.
#ifndef KORVU_CORE_COMPILE_FLATTENING_MASTER_COMPILE_FLATTENER_PRIVATE_H
#define KORVU_CORE_COMPILE_FLATTENING_MASTER_COMPILE_FLATTENER_PRIVATE_H

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/node/NodeWalker_private.h"
#include "korvu/core/utils/Slist.h"

typedef node_ptr (*FlattenerFlattenFun)(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash,
                                        node_ptr sexp, node_ptr context, int mode);

struct FlattenerBase_TAG {
  NodeWalker_TAG __parent__;
  FlattenerFlattenFun flatten;
  // The walker's result depends on the expression, its context and the
  // mode alone (the core rules, and walkers built on them that keep to
  // that), so the master may reuse it for a node met again.
  bool pure;
};

struct FlattenerCore_TAG {
  FlattenerBase_TAG __parent__;
};

struct MasterCompileFlattener_TAG {
  MasterNodeWalker_TAG __parent__;
  // The element blocks of the array structures built by flattening; they
  // live as long as the flattener.
  Slist_ptr array_blocks;
  // The flattened form of each core expression met in the outermost
  // flattening under way (see master_compile_flattener_flatten); emptied
  // when it returns.
  struct FlattenMemo* memo;
  int depth;
};

void flattener_base_init(FlattenerBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num, bool can_handle_null);
void flattener_base_deinit(FlattenerBase_ptr self);
node_ptr flattener_base_throw_flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash,
                                      node_ptr sexp, node_ptr context, int mode);
void flattener_core_init(FlattenerCore_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num, bool can_handle_null);
void flattener_core_deinit(FlattenerCore_ptr self);
node_ptr flattener_core_flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash,
                                node_ptr sexp, node_ptr context, int mode);

void master_compile_flattener_init(MasterCompileFlattener_ptr self, KorvuEnv_ptr env);
node_ptr master_compile_flattener_flatten(MasterCompileFlattener_ptr self, SymbTable_ptr st,
                                          hash_ptr def_hash, node_ptr sexp, node_ptr context,
                                          int mode);
hash_ptr master_compile_flattener_get_def_hash(MasterCompileFlattener_ptr self, SymbTable_ptr st);

#endif
