// The base of dependency walkers, and the protocol derived walkers follow.
#ifndef KORVU_CORE_COMPILE_DEPENDENCY_DEPENDENCY_BASE_H
#define KORVU_CORE_COMPILE_DEPENDENCY_DEPENDENCY_BASE_H

#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/utils/Tuples.h"

// Declares one base walker and two derived ones, for core and PSL formulas, which collect the
// variables a formula depends on through a memo table the caller passes in.
typedef struct DependencyBase_TAG* DependencyBase_ptr;
typedef struct DependencyCore_TAG* DependencyCore_ptr;
typedef struct DependencyPsl_TAG* DependencyPsl_ptr;

// An unchecked cast: the object must begin with its base part.
#define DEPENDENCY_BASE(x) (reinterpret_cast<DependencyBase_ptr>(x))

// Markers stored in the memo table in place of sets.
#define DEPENDENCY_IN_PROGRESS_MARK (reinterpret_cast<Set_t>(static_cast<intptr_t>(-10)))
// Neither mark points to a real set, so compare a looked-up value with both before using it as
// one. They differ from null and from each other.
#define DEPENDENCY_EMPTY_MARK (reinterpret_cast<Set_t>(static_cast<intptr_t>(-11)))

DependencyBase_ptr DependencyBase_create(KorvuEnv_ptr env, const char* name, int low, size_t num);
void DependencyBase_destroy(DependencyBase_ptr self);
Set_t DependencyBase_get_dependencies(DependencyBase_ptr self, SymbTable_ptr st, node_ptr formula,
                                      node_ptr context, DependencyFilter filter, bool preserve_time,
                                      int time, hash_ptr dependencies_hash);

DependencyCore_ptr DependencyCore_create(KorvuEnv_ptr env, const char* name);
DependencyPsl_ptr DependencyPsl_create(KorvuEnv_ptr env, const char* name);

#endif
