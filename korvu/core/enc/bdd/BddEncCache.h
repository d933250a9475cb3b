// BddEncCache: the ADD leaves of encoded constants, the ADD variables of
// encoded Boolean variables and the memoised evaluations of one BDD
// encoding. Every stored diagram holds its own reference; lookups hand out
// new references or copies.
#ifndef KORVU_CORE_ENC_BDD_BDD_ENC_CACHE_H
#define KORVU_CORE_ENC_BDD_BDD_ENC_CACHE_H

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/utils/AddArray.h"
#include "korvu/core/utils/NodeList.h"

typedef struct BddEncCache_TAG* BddEncCache_ptr;

// Marks an evaluation in progress (to detect circular definitions).
#define BDD_ENC_EVALUATING (reinterpret_cast<AddArray_ptr>(~static_cast<uintptr_t>(0)))

BddEncCache_ptr BddEncCache_create(SymbTable_ptr symb_table, DDMgr_ptr dd);
void BddEncCache_destroy(BddEncCache_ptr self);

void BddEncCache_new_constant(BddEncCache_ptr self, node_ptr constant, add_ptr constant_add);
void BddEncCache_remove_constant(BddEncCache_ptr self, node_ptr constant);
bool BddEncCache_is_constant_encoded(const BddEncCache_ptr self, node_ptr constant);
add_ptr BddEncCache_lookup_constant(const BddEncCache_ptr self, node_ptr constant);

void BddEncCache_new_boolean_var(BddEncCache_ptr self, node_ptr var_name, add_ptr var_add);
void BddEncCache_remove_boolean_var(BddEncCache_ptr self, node_ptr var_name);
bool BddEncCache_is_boolean_var_encoded(const BddEncCache_ptr self, node_ptr var_name);
add_ptr BddEncCache_lookup_boolean_var(const BddEncCache_ptr self, node_ptr var_name);

// Takes over the array (or stores the mark); with "enable_sexp2bdd_caching"
// off nothing is stored and the array is destroyed.
void BddEncCache_set_evaluation(BddEncCache_ptr self, node_ptr expr, AddArray_ptr value);
void BddEncCache_remove_evaluation(BddEncCache_ptr self, node_ptr expr);
// A copy of the stored array, or the mark, or null.
AddArray_ptr BddEncCache_get_evaluation(BddEncCache_ptr self, node_ptr expr);
void BddEncCache_clean_evaluation_about(BddEncCache_ptr self, NodeList_ptr symbs);
void BddEncCache_clean_evaluation(BddEncCache_ptr self);

#endif
