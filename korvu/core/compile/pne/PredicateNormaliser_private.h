// The records of the predicate normaliser and the routines derived walkers
// chain to.
#ifndef KORVU_CORE_COMPILE_PNE_PREDICATE_NORMALISER_PRIVATE_H
#define KORVU_CORE_COMPILE_PNE_PREDICATE_NORMALISER_PRIVATE_H

#include "korvu/core/node/NodeLineScope.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/node/NodeWalker_private.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/assoc.h"

typedef struct TypeChecker_TAG* TypeChecker_ptr;

typedef node_ptr (*PnNormaliseExprFun)(PredicateNormaliserBase_ptr self,
                                       PredicateNormaliserSupport_ptr support, node_ptr expr,
                                       node_ptr context, bool expand_defines);
typedef node_ptr (*PnNormaliseSpecFun)(PredicateNormaliserBase_ptr self,
                                       PredicateNormaliserSupport_ptr support, node_ptr expr);
typedef void (*PnGetPredicatesFun)(PredicateNormaliserBase_ptr self,
                                   PredicateNormaliserSupport_ptr support, Set_t* preds,
                                   node_ptr expr);

struct PredicateNormaliserBase_TAG {
  NodeWalker_TAG __parent__;
  PnNormaliseExprFun normalise_expr;
  PnNormaliseSpecFun normalise_specification;
  PnGetPredicatesFun get_predicates_only;
};

struct PredicateNormaliserCore_TAG {
  PredicateNormaliserBase_TAG __parent__;
};

struct PredicateNormaliserSupport_TAG {
  hash_ptr memo;  // owned by the symbol table, shared by every master on it
  TypeChecker_ptr type_checker;
  SymbTable_ptr symb_table;
  // The expressions already searched by the predicate collection under way;
  // kept per collection so that a later collection into a fresh set finds
  // the predicates again.
  hash_ptr visited;
};

struct MasterCompilePredicateNormaliser_TAG {
  MasterNodeWalker_TAG __parent__;
  PredicateNormaliserSupport_ptr support;
};

void predicate_normaliser_base_init(PredicateNormaliserBase_ptr self, KorvuEnv_ptr env,
                                    const char* name, int low, size_t num, bool handles_null);
void predicate_normaliser_base_deinit(PredicateNormaliserBase_ptr self);
void predicate_normaliser_core_init(PredicateNormaliserCore_ptr self, KorvuEnv_ptr env,
                                    const char* name, int low, size_t num, bool handles_null);
void predicate_normaliser_core_deinit(PredicateNormaliserCore_ptr self);
// The core operations, for walkers that extend the core kinds.
node_ptr predicate_normaliser_core_normalise_expr(PredicateNormaliserBase_ptr self,
                                                  PredicateNormaliserSupport_ptr support,
                                                  node_ptr expr, node_ptr context,
                                                  bool expand_defines);
node_ptr predicate_normaliser_core_normalise_specification(PredicateNormaliserBase_ptr self,
                                                           PredicateNormaliserSupport_ptr support,
                                                           node_ptr expr);
void predicate_normaliser_core_get_predicates_only(PredicateNormaliserBase_ptr self,
                                                   PredicateNormaliserSupport_ptr support,
                                                   Set_t* preds, node_ptr expr);

// The memo key of an expression normalised in a context; the flag
// expecting a Boolean result picks the key's kind.
node_ptr predicate_normaliser_memo_key(NodeMgr_ptr nodes, node_ptr context, node_ptr expr,
                                       bool expand_defines);
// The walker's own operation when it handles the kind, else the master's
// (the context is not passed on).
node_ptr predicate_normaliser_base_throw_normalise_expr(PredicateNormaliserBase_ptr self,
                                                        PredicateNormaliserSupport_ptr support,
                                                        node_ptr expr, node_ptr context,
                                                        bool expand_defines);
void predicate_normaliser_base_throw_get_predicates_only(PredicateNormaliserBase_ptr self,
                                                         PredicateNormaliserSupport_ptr support,
                                                         Set_t* preds, node_ptr expr);

// The walker lists of the package, one per environment key; the log
// messages are the caller's.
Slist_ptr pne_walkers_list(KorvuEnv_ptr env, const char* key);
void pne_log(KorvuEnv_ptr env, const char* msg);
void pne_walkers_init(KorvuEnv_ptr env, const char* key, const char* msg);
void pne_walkers_register(KorvuEnv_ptr env, const char* key, PneWalkerEntry* entry,
                          const char* init_msg, const char* msg);
// Unlinks the newest entry of that name and returns it (null when there is
// none); whether it is freed is the caller's choice.
PneWalkerEntry* pne_walkers_unlink(KorvuEnv_ptr env, const char* key, const char* name,
                                   const char* msg);
// Frees the list and every entry still in it.
void pne_walkers_destroy(KorvuEnv_ptr env, const char* key, const char* msg);
// Logs `msg`, then registers a freshly allocated entry for the walker
// `name` built by `create`; the list's owner frees the entry.
void pne_walkers_add(KorvuEnv_ptr env, const char* msg,
                     void (*register_entry)(KorvuEnv_ptr, PneWalkerEntry*), const char* name,
                     PneWalkerCreateFun create);

#endif
