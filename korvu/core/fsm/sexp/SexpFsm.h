// The symbolic state machine of a flat model written as expressions: the
// initial condition, invariant, transition relation, input constraint and
// fairness constraints, and for every variable the part of each that
// concerns it. Copies share the per-variable parts.
#ifndef KORVU_CORE_FSM_SEXP_SEXP_FSM_H
#define KORVU_CORE_FSM_SEXP_SEXP_FSM_H

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/NodeList.h"

typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct MasterCompilePredicateNormaliser_TAG* MasterCompilePredicateNormaliser_ptr;

// A plain cast, with no check of the object's real type.
#define SEXP_FSM(x) (reinterpret_cast<SexpFsm_ptr>(x))
// Tells only that the pointer is not null.
#define SEXP_FSM_CHECK_INSTANCE(x) ((x) != nullptr)

// The arguments stay with the caller; the machine works on copies of both.
SexpFsm_ptr SexpFsm_create(const FlatHierarchy_ptr hierarchy, const Set_t vars_set);
SexpFsm_ptr SexpFsm_copy(const SexpFsm_ptr self);
// To be called once for each created or copied machine; copies may be destroyed in any order.
void SexpFsm_destroy(SexpFsm_ptr self);
SexpFsm_ptr SexpFsm_create_predicate_normalised_copy(
    const SexpFsm_ptr self, MasterCompilePredicateNormaliser_ptr normaliser);
// Changes self in place. Copies of self made earlier keep their own sections and triples.
void SexpFsm_apply_synchronous_product(SexpFsm_ptr self, SexpFsm_ptr other);
bool SexpFsm_is_syntactically_universal(SexpFsm_ptr self);
void SexpFsm_self_check(const SexpFsm_ptr self);

// True for machines made by BoolSexpFsm_create and their copies, false for those from
// SexpFsm_create.
bool SexpFsm_is_boolean(const SexpFsm_ptr self);
SymbTable_ptr SexpFsm_get_symb_table(const SexpFsm_ptr self);
// The machine's own hierarchy, which is destroyed with it; changes made through it show in the
// section getters.
FlatHierarchy_ptr SexpFsm_get_hierarchy(const SexpFsm_ptr self);
node_ptr SexpFsm_get_init(const SexpFsm_ptr self);
node_ptr SexpFsm_get_invar(const SexpFsm_ptr self);
node_ptr SexpFsm_get_trans(const SexpFsm_ptr self);
node_ptr SexpFsm_get_urgent(const SexpFsm_ptr self);
node_ptr SexpFsm_get_input(const SexpFsm_ptr self);
node_ptr SexpFsm_get_justice(const SexpFsm_ptr self);
node_ptr SexpFsm_get_compassion(const SexpFsm_ptr self);
// The variable must belong to the machine; the same holds for the next two getters.
node_ptr SexpFsm_get_var_init(const SexpFsm_ptr self, node_ptr var_name);
node_ptr SexpFsm_get_var_invar(const SexpFsm_ptr self, node_ptr var_name);
node_ptr SexpFsm_get_var_trans(const SexpFsm_ptr self, node_ptr var_name);
node_ptr SexpFsm_get_var_input(const SexpFsm_ptr self, node_ptr var_name);
Set_t SexpFsm_get_vars(const SexpFsm_ptr self);
NodeList_ptr SexpFsm_get_vars_list(const SexpFsm_ptr self);
// The machine owns this list, and a synchronous product applied to it destroys the list, so do not
// hold on to it across one.
NodeList_ptr SexpFsm_get_symbols_list(const SexpFsm_ptr self);

#endif
