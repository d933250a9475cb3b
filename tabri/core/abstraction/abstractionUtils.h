// Small operations the abstraction manager and its engines share: moving
// layer classes in and out of encodings and of other classes, the symbols
// of abstract variables, an abstract BDD machine from two BDDs, the
// variables of an encoding or of an expression, and two rewritings.
//
// Lists and sets returned are new and the caller's (NodeList_destroy,
// Set_ReleaseSet). Nodes returned belong to the environment's node
// manager. BDDs passed in stay the caller's.
#ifndef TABRI_CORE_ABSTRACTION_ABSTRACTION_UTILS_H
#define TABRI_CORE_ABSTRACTION_ABSTRACTION_UTILS_H

#include "korvu/core/dd/dd.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct BaseEnc_TAG* BaseEnc_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct FairnessList_TAG* FairnessList_ptr;

// Every layer of the class, in class order.
void abstraction_commit_layer_class(SymbTable_ptr st, const char* class_name, BaseEnc_ptr enc);
// The number of layers in the class (removed or not committed at all).
int abstraction_remove_layer_class(SymbTable_ptr st, const char* class_name, BaseEnc_ptr enc);

void abstraction_add_layers_of_class_to_class(SymbTable_ptr st, const char* from_class,
                                              const char* to_class);
void abstraction_remove_layers_of_class_from_class(SymbTable_ptr st, const char* from_class,
                                                   const char* to_class);
// The same with the Boolean layer the environment's Boolean encoding gives
// for each scalar layer of from_class.
void abstraction_add_bool_layers_of_class_to_class(SymbTable_ptr st, const char* from_class,
                                                   const char* to_class);
void abstraction_remove_bool_layers_of_class_from_class(SymbTable_ptr st, const char* from_class,
                                                        const char* to_class);

// The resolved, normalised name of the identifier; the table is neither
// checked nor changed (freshness is the caller's business).
node_ptr abstraction_make_fresh_symbol(SymbTable_ptr st, const char* name);
// The same for prefix followed by the decimal digits of index.
node_ptr abstraction_make_fresh_indexed_symbol(SymbTable_ptr st, const char* prefix, int index);

// A new machine of env over its BDD encoder with the initial states init,
// the transition relation trans (partitioned by the options' method), no
// state or input constraints and the given fairness lists (consumed).
BddFsm_ptr abstraction_bddfsm_from_bdd(KorvuEnv_ptr env, bdd_ptr init, bdd_ptr trans,
                                       FairnessList_ptr justice, FairnessList_ptr compassion);

// The bit-level variable names of the encoder: input, then state, then
// frozen bits, each in cube order.
NodeList_ptr abstraction_get_vars_of_bddenc(BddEnc_ptr enc);

// The variables of expr: arrays, next nodes, dotted names and bits as they
// are, atoms the symbol table knows as variables.
Set_t abstraction_get_vars_of_expr(KorvuEnv_ptr env, node_ptr expr);
void extract_vars_of_expr(KorvuEnv_ptr env, node_ptr expr, Set_t* set);

// The next-state version of a current-state expression: every variable is
// put under next (a next node is rebuilt, so it gets a second next).
node_ptr abstraction_make_next(KorvuEnv_ptr env, node_ptr expr);
// expr with every init node replaced by its argument.
node_ptr abstraction_remove_smallinit(KorvuEnv_ptr env, node_ptr expr);

#endif
