// The flattener walker of the contract-language kinds. Contract
// declarations and iterators are compiled or expanded before any model is
// flattened, so one reaching the flattener is a broken invariant.
#ifndef TESK_CORE_WALKERS_FLATTENER_TESK_H
#define TESK_CORE_WALKERS_FLATTENER_TESK_H

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"

typedef struct FlattenerTesk_TAG* FlattenerTesk_ptr;

#define FLATTENER_TESK(x) (reinterpret_cast<FlattenerTesk_ptr>(x))

FlattenerTesk_ptr FlattenerTesk_create(KorvuEnv_ptr env);
void FlattenerTesk_destroy(FlattenerTesk_ptr self);

#endif
