// The extended language's dependency, flattening and predicate walkers.
// Each takes the place of the core walker of the same role, handles the
// timed operators @F~ and @O~ and the bound +oo itself and hands every
// other kind to the core operation.
#ifndef TABRI_CORE_COMPILE_TABRI_COMPILE_WALKERS_H
#define TABRI_CORE_COMPILE_TABRI_COMPILE_WALKERS_H

#include "korvu/core/compile/dependency/DependencyBase.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/pne/PredicateExtractor.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/node/NodeWalker.h"

// New walkers, owned by the caller until a master registers them.
NodeWalker_ptr TabriDependencyCore_create(KorvuEnv_ptr env, const char* name);
NodeWalker_ptr TabriFlattener_create(KorvuEnv_ptr env, const char* name);
NodeWalker_ptr TabriPredicateNormaliser_create(KorvuEnv_ptr env, const char* name);
NodeWalker_ptr TabriPredicateExtractor_create(KorvuEnv_ptr env, const char* name);

// The extended operations, for the walkers that derive from these.
Set_t tabri_get_dependencies(DependencyBase_ptr self, SymbTable_ptr st, node_ptr e,
                             node_ptr context, DependencyFilter filter, bool preserve_time,
                             int time, hash_ptr hash);
node_ptr tabri_flatten(FlattenerBase_ptr self, SymbTable_ptr st, hash_ptr def_hash, node_ptr e,
                       node_ptr context, int mode);
node_ptr tabri_normalise_expr(PredicateNormaliserBase_ptr self,
                              PredicateNormaliserSupport_ptr support, node_ptr e, node_ptr context,
                              bool expand);
void tabri_get_predicates_only(PredicateNormaliserBase_ptr self,
                               PredicateNormaliserSupport_ptr support, Set_t* preds, node_ptr e);
Set_t tabri_compute_preds(PredicateExtractorBase_ptr self, PredicateExtractorSupport_ptr support,
                          node_ptr e, node_ptr context);

// "Tabri Dependency core" in place of "Dependency core" in the environment's
// dependency master; quit leaves it there.
void TabriDependencyPkg_init(KorvuEnv_ptr env);
void TabriDependencyPkg_quit(KorvuEnv_ptr env);
// "Tabri Flattener" in place of "Flattener core" (which must be there);
// quit removes it and puts nothing back.
void TabriFlatteningPkg_init(KorvuEnv_ptr env);
void TabriFlatteningPkg_quit(KorvuEnv_ptr env);
// The predicate lists' entries "Tabri Predicate Normaliser" and "Tabri
// Predicate Extractor" in place of the core ones; quit removes them.
void TabriPredicateNormaliserPkg_init(KorvuEnv_ptr env);
void TabriPredicateNormaliserPkg_quit(KorvuEnv_ptr env);
void TabriPredicateExtractorPkg_init(KorvuEnv_ptr env);
void TabriPredicateExtractorPkg_quit(KorvuEnv_ptr env);

#endif
