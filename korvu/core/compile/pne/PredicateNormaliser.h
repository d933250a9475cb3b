// The predicate normaliser: lifts every conditional that sits below a
// non-Boolean operator up to the nearest Boolean position, so that the
// relations of an expression become predicates over conditional-free terms,
// and collects those predicates. A master dispatches to walkers, each over a
// range of node kinds; other layers register walkers for their own kinds
// through the environment list "PredicateNormaliserCoreWalkers".
#ifndef KORVU_CORE_COMPILE_PNE_PREDICATE_NORMALISER_H
#define KORVU_CORE_COMPILE_PNE_PREDICATE_NORMALISER_H

#include <cstdio>

#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/set/Set.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct MasterCompilePredicateNormaliser_TAG* MasterCompilePredicateNormaliser_ptr;
typedef struct PredicateNormaliserBase_TAG* PredicateNormaliserBase_ptr;
typedef struct PredicateNormaliserCore_TAG* PredicateNormaliserCore_ptr;
typedef struct PredicateNormaliserSupport_TAG* PredicateNormaliserSupport_ptr;

#define MASTER_COMPILE_PREDICATE_NORMALISER(x) \
  (reinterpret_cast<MasterCompilePredicateNormaliser_ptr>(x))
#define PREDICATE_NORMALISER_BASE(x) (reinterpret_cast<PredicateNormaliserBase_ptr>(x))
#define PREDICATE_NORMALISER_CORE(x) (reinterpret_cast<PredicateNormaliserCore_ptr>(x))

#define PNE_NORMALISER_WALKERS "PredicateNormaliserCoreWalkers"
#define PNE_EXTRACTOR_WALKERS "PredicateExtractorCoreWalkers"

// An entry of a walker list: the walker's name and its constructor. Entries
// are allocated (ALLOC) by whoever registers them; the name is not copied.
typedef NodeWalker_ptr (*PneWalkerCreateFun)(KorvuEnv_ptr env, const char* name);
typedef struct PneWalkerEntry_TAG {
  const char* name;
  PneWalkerCreateFun create;
} PneWalkerEntry;

// Package: the extractor's list first, then the normaliser's.
void PnePkg_init(KorvuEnv_ptr env);
void PnePkg_quit(KorvuEnv_ptr env);

void PredicateNormaliserPkg_init(KorvuEnv_ptr env);
void PredicateNormaliserPkg_quit(KorvuEnv_ptr env);
void PnePkg_init_predicate_normaliser_walkers_list(KorvuEnv_ptr env);
void PnePkg_register_predicate_normaliser_walker(KorvuEnv_ptr env, PneWalkerEntry* entry);
// Removes the topmost entry with the name; the entry is not freed.
bool PnePkg_unregister_predicate_normaliser_walker(KorvuEnv_ptr env, const char* name);
void PnePkg_destroy_predicate_normaliser_walkers_list(KorvuEnv_ptr env);

// Master
MasterCompilePredicateNormaliser_ptr MasterCompilePredicateNormaliser_create(SymbTable_ptr st);
void MasterCompilePredicateNormaliser_destroy(MasterCompilePredicateNormaliser_ptr self);
void MasterCompilePredicateNormaliser_support_init(MasterCompilePredicateNormaliser_ptr self,
                                                   SymbTable_ptr st);
void MasterCompilePredicateNormaliser_support_deinit(MasterCompilePredicateNormaliser_ptr self);
node_ptr MasterCompilePredicateNormaliser_normalise_expr(MasterCompilePredicateNormaliser_ptr self,
                                                         node_ptr expr, bool expand_defines);
node_ptr MasterCompilePredicateNormaliser_normalise_specification(
    MasterCompilePredicateNormaliser_ptr self, node_ptr expr);
// Adds the predicates of a normalised expression to *preds.
void MasterCompilePredicateNormaliser_get_predicates_only(MasterCompilePredicateNormaliser_ptr self,
                                                          Set_t* preds, node_ptr expr);
void MasterCompilePredicateNormaliser_print_predicates_only(
    MasterCompilePredicateNormaliser_ptr self, FILE* stream, node_ptr expr);

// Walkers
PredicateNormaliserBase_ptr PredicateNormaliserBase_create(KorvuEnv_ptr env, const char* name,
                                                           int low, size_t num, bool handles_null);
void PredicateNormaliserBase_destroy(PredicateNormaliserBase_ptr self);
node_ptr PredicateNormaliserBase_normalise_expr(PredicateNormaliserBase_ptr self,
                                                PredicateNormaliserSupport_ptr support,
                                                node_ptr expr, node_ptr context,
                                                bool expand_defines);
node_ptr PredicateNormaliserBase_normalise_specification(PredicateNormaliserBase_ptr self,
                                                         PredicateNormaliserSupport_ptr support,
                                                         node_ptr expr);
void PredicateNormaliserBase_get_predicates_only(PredicateNormaliserBase_ptr self,
                                                 PredicateNormaliserSupport_ptr support,
                                                 Set_t* preds, node_ptr expr);

PredicateNormaliserCore_ptr PredicateNormaliserCore_create(KorvuEnv_ptr env, const char* name);
void PredicateNormaliserCore_destroy(PredicateNormaliserCore_ptr self);

#endif
