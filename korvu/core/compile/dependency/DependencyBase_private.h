// Records and routines shared by dependency walkers of every layer.
#ifndef KORVU_CORE_COMPILE_DEPENDENCY_DEPENDENCY_BASE_PRIVATE_H
#define KORVU_CORE_COMPILE_DEPENDENCY_DEPENDENCY_BASE_PRIVATE_H

#include "korvu/core/compile/dependency/DependencyBase.h"
#include "korvu/core/node/NodeWalker_private.h"

// Contract of a walker's lookup routine. The caller owns the returned set and releases it. The
// core and PSL implementations answer a null formula or a zero filter with an empty set, and they
// store their own result in dependencies_hash, since the dispatching routines look there first but
// do not insert. time is -1 under next, the operator's own time inside ATTIME, and -2 when a query
// starts.
typedef Set_t (*DependencyGetFun)(DependencyBase_ptr self, SymbTable_ptr st, node_ptr formula,
                                  node_ptr context, DependencyFilter filter, bool preserve_time,
                                  int time, hash_ptr dependencies_hash);

// The parent record has to stay the first member, because a walker is turned into its parents, and
// into an Object_ptr, by reinterpreting the same address.
struct DependencyBase_TAG {
  NodeWalker_TAG __parent__;
  // Virtual slot. The base init fills it with a routine that raises an internal error and a
  // derived init then overwrites it, so the base init has to run first.
  DependencyGetFun get_dependencies;
};

// Adds no field: a core walker differs from a PSL one by the routine in its slot and the range of
// kinds it is created with.
struct DependencyCore_TAG {
  DependencyBase_TAG __parent__;
};

struct DependencyPsl_TAG {
  DependencyBase_TAG __parent__;
};

// The master of the walkers: it computes nothing from a node itself but passes it to the first
// registered walker that can handle it.
struct FormulaDependency_TAG {
  MasterNodeWalker_TAG __parent__;
};

void dependency_base_init(DependencyBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                          size_t num, bool can_handle_null);
void dependency_base_deinit(DependencyBase_ptr self);
void dependency_core_init(DependencyCore_ptr self, KorvuEnv_ptr env, const char* name, int low,
                          size_t num, bool can_handle_null);
void dependency_core_deinit(DependencyCore_ptr self);
Set_t dependency_core_get_dependencies(DependencyBase_ptr self, SymbTable_ptr st, node_ptr formula,
                                       node_ptr context, DependencyFilter filter,
                                       bool preserve_time, int time, hash_ptr dependencies_hash);
void dependency_psl_init(DependencyPsl_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num, bool can_handle_null);

// The dependencies of an operand: by the walker itself when it handles the
// kind (memo table first), otherwise through its master.
Set_t dependency_base_throw_get_dependencies(DependencyBase_ptr self, SymbTable_ptr st,
                                             node_ptr formula, node_ptr context,
                                             DependencyFilter filter, bool preserve_time, int time,
                                             hash_ptr dependencies_hash);

void formula_dependency_init(FormulaDependency_ptr self, KorvuEnv_ptr env);
Set_t formula_dependency_get_dependencies(FormulaDependency_ptr self, SymbTable_ptr st,
                                          node_ptr formula, node_ptr context,
                                          DependencyFilter filter, bool preserve_time, int time,
                                          hash_ptr dependencies_hash);
Set_t formula_dependency_get_definition_dependencies(FormulaDependency_ptr self, SymbTable_ptr st,
                                                     node_ptr name, DependencyFilter filter,
                                                     bool preserve_time, int time,
                                                     hash_ptr dependencies_hash);
hash_ptr formula_dependency_get_hash(FormulaDependency_ptr self, SymbTable_ptr st);
void formula_dependency_mk_hash_key(node_ptr e, node_ptr c, DependencyFilter filter,
                                    bool preserve_time, int time, Tuple5_ptr key);
// Returns the stored pointer itself, which still belongs to the table and may be one of the two
// markers; null means there is no entry.
Set_t formula_dependency_lookup_hash(hash_ptr table, Tuple5_ptr key);
void formula_dependency_insert_hash(hash_ptr table, Tuple5_ptr key, Set_t value);
// Looks a key up: a set is returned as a copy, the empty marker as a new
// empty set; sets *hit. The in-progress marker is a circular definition.
Set_t formula_dependency_lookup_result(KorvuEnv_ptr env, hash_ptr table, Tuple5_ptr key,
                                       node_ptr name, bool* hit);

#endif
