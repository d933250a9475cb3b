// The predicate extractor: finds the predicates of a model without
// rewriting it (every relation between the conditional-free values its
// operands can take, when not constant) and groups the variables into
// clusters of variables that share predicates. A master dispatches to
// walkers registered through the environment list
// "PredicateExtractorCoreWalkers".
#ifndef KORVU_CORE_COMPILE_PNE_PREDICATE_EXTRACTOR_H
#define KORVU_CORE_COMPILE_PNE_PREDICATE_EXTRACTOR_H

#include <cstdio>

#include "korvu/core/compile/pne/PredicateNormaliser.h"

typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct MasterCompilePredicateExtractor_TAG* MasterCompilePredicateExtractor_ptr;
typedef struct PredicateExtractorBase_TAG* PredicateExtractorBase_ptr;
typedef struct PredicateExtractorCore_TAG* PredicateExtractorCore_ptr;
typedef struct PredicateExtractorSupport_TAG* PredicateExtractorSupport_ptr;

#define MASTER_COMPILE_PREDICATE_EXTRACTOR(x) \
  (reinterpret_cast<MasterCompilePredicateExtractor_ptr>(x))
#define PREDICATE_EXTRACTOR_BASE(x) (reinterpret_cast<PredicateExtractorBase_ptr>(x))
#define PREDICATE_EXTRACTOR_CORE(x) (reinterpret_cast<PredicateExtractorCore_ptr>(x))

// The result of an expression: one of these marks or a set of the
// conditional-free values of a non-Boolean expression.
#define PE_TRUE (reinterpret_cast<Set_t>(1))
#define PE_FALSE (reinterpret_cast<Set_t>(2))
#define PE_NONCONST (reinterpret_cast<Set_t>(3))
#define PE_GIVE_UP (reinterpret_cast<Set_t>(4))

inline bool pe_is_mark(Set_t s) {
  return s == PE_TRUE || s == PE_FALSE || s == PE_NONCONST || s == PE_GIVE_UP;
}

void PredicateExtractorPkg_init(KorvuEnv_ptr env);
void PredicateExtractorPkg_quit(KorvuEnv_ptr env);
void PnePkg_init_predicate_extractor_walkers_list(KorvuEnv_ptr env);
void PnePkg_register_predicate_extractor_walker(KorvuEnv_ptr env, PneWalkerEntry* entry);
// Removes and frees the topmost entry with the name.
bool PnePkg_unregister_predicate_extractor_walker(KorvuEnv_ptr env, const char* name);
void PnePkg_destroy_predicate_extractor_walkers_list(KorvuEnv_ptr env);

MasterCompilePredicateExtractor_ptr MasterCompilePredicateExtractor_create(SymbTable_ptr st,
                                                                           bool limit_products);
void MasterCompilePredicateExtractor_destroy(MasterCompilePredicateExtractor_ptr self);
void MasterCompilePredicateExtractor_support_init(MasterCompilePredicateExtractor_ptr self,
                                                  SymbTable_ptr st, bool limit_products);
void MasterCompilePredicateExtractor_support_deinit(MasterCompilePredicateExtractor_ptr self);
// The result is owned by the extractor.
Set_t MasterCompilePredicateExtractor_compute_preds(MasterCompilePredicateExtractor_ptr self,
                                                    node_ptr expr);
void MasterCompilePredicateExtractor_compute_preds_from_hierarchy(
    MasterCompilePredicateExtractor_ptr self, FlatHierarchy_ptr fh);
Set_t MasterCompilePredicateExtractor_get_all_preds(MasterCompilePredicateExtractor_ptr self);
// A set of clusters; a cluster is a set of variables.
Set_t MasterCompilePredicateExtractor_get_all_clusters(MasterCompilePredicateExtractor_ptr self);
Set_t MasterCompilePredicateExtractor_get_var_cluster(MasterCompilePredicateExtractor_ptr self,
                                                      node_ptr var);
Set_t MasterCompilePredicateExtractor_get_preds_of_a_cluster(
    MasterCompilePredicateExtractor_ptr self, Set_t cluster);
void MasterCompilePredicateExtractor_print(MasterCompilePredicateExtractor_ptr self, FILE* stream,
                                           bool print_preds, bool print_clusters);

PredicateExtractorBase_ptr PredicateExtractorBase_create(KorvuEnv_ptr env, const char* name,
                                                         int low, size_t num, bool handles_null);
void PredicateExtractorBase_destroy(PredicateExtractorBase_ptr self);
Set_t PredicateExtractorBase_compute_preds(PredicateExtractorBase_ptr self,
                                           PredicateExtractorSupport_ptr support, node_ptr expr,
                                           node_ptr context);
PredicateExtractorCore_ptr PredicateExtractorCore_create(KorvuEnv_ptr env, const char* name);
void PredicateExtractorCore_destroy(PredicateExtractorCore_ptr self);

#endif
