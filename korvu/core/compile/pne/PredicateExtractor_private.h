// The records of the predicate extractor and the routines derived walkers
// chain to.
#ifndef KORVU_CORE_COMPILE_PNE_PREDICATE_EXTRACTOR_PRIVATE_H
#define KORVU_CORE_COMPILE_PNE_PREDICATE_EXTRACTOR_PRIVATE_H

#include "korvu/core/compile/pne/PredicateExtractor.h"
#include "korvu/core/compile/pne/PredicateNormaliser_private.h"

typedef Set_t (*PeComputePredsFun)(PredicateExtractorBase_ptr self,
                                   PredicateExtractorSupport_ptr support, node_ptr expr,
                                   node_ptr context);

struct PredicateExtractorBase_TAG {
  NodeWalker_TAG __parent__;
  PeComputePredsFun compute_preds;
};

struct PredicateExtractorCore_TAG {
  PredicateExtractorBase_TAG __parent__;
};

// Sets held in memo are owned by the support (each distinct set once); the
// results handed out are borrowed from it.
struct PredicateExtractorSupport_TAG {
  Set_t predicates;
  Set_t pending_preds;
  Set_t clusters;
  hash_ptr cluster_of_var;
  hash_ptr preds_of_cluster;
  hash_ptr memo;
  Set_t word1_false;
  Set_t word1_true;
  Set_t word1_any;
  TypeChecker_ptr type_checker;
  SymbTable_ptr symb_table;
  bool limit_products;
  hash_ptr owned;  // every set the walkers built, released at the end
};

struct MasterCompilePredicateExtractor_TAG {
  MasterNodeWalker_TAG __parent__;
  PredicateExtractorSupport_ptr support;
};

void predicate_extractor_base_init(PredicateExtractorBase_ptr self, KorvuEnv_ptr env,
                                   const char* name, int low, size_t num, bool handles_null);
void predicate_extractor_base_deinit(PredicateExtractorBase_ptr self);
void predicate_extractor_core_init(PredicateExtractorCore_ptr self, KorvuEnv_ptr env,
                                   const char* name, int low, size_t num, bool handles_null);
void predicate_extractor_core_deinit(PredicateExtractorCore_ptr self);
Set_t predicate_extractor_core_compute_preds(PredicateExtractorBase_ptr self,
                                             PredicateExtractorSupport_ptr support, node_ptr expr,
                                             node_ptr context);

// The walker's own compute_preds when it handles the kind, else the
// master's with the expression alone (the context is not passed on).
Set_t predicate_extractor_base_throw_compute_preds(PredicateExtractorBase_ptr self,
                                                   PredicateExtractorSupport_ptr support,
                                                   node_ptr expr, node_ptr context);

// Keeps a freshly built set in the memo's ownership and returns it.
Set_t pred_extract_own(PredicateExtractorSupport_ptr support, Set_t set);

#endif
