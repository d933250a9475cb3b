// The FlattenerTesk record and the routines subclasses chain to.
#ifndef TESK_CORE_WALKERS_FLATTENER_TESK_PRIVATE_H
#define TESK_CORE_WALKERS_FLATTENER_TESK_PRIVATE_H

#include "korvu/core/compile/flattening/MasterCompileFlattener_private.h"
#include "tesk/core/walkers/FlattenerTesk.h"

// With the base record as first member, one pointer serves as object, base flattener and this
// type, which the cast macros depend on.
struct FlattenerTesk_TAG {
  FlattenerBase_TAG __parent__;
};

void flattener_tesk_init(FlattenerTesk_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num);
// Leaves the record allocated, so a subclass can call it from its own clean-up.
void flattener_tesk_deinit(FlattenerTesk_ptr self);
node_ptr flattener_tesk_flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash,
                                node_ptr sexp, node_ptr context, int mode);

#endif
