// A formula in partitioned form: an ordered list of BDDs whose conjunction
// is the formula, and a preallocated pool of such arrays for walks that
// cofactor every element on the topmost variable.
//
// An array owns one reference to each BDD it holds. BDDs passed in stay
// the caller's; BDDs returned by the get_ functions are new references,
// those of get_element_at_index are borrowed.
#ifndef TABRI_CORE_QE_UTILS_BDD_ARRAY_H
#define TABRI_CORE_QE_UTILS_BDD_ARRAY_H

#include <cstdio>

#include "korvu/core/dd/dd.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct BddArray_TAG* BddArray_ptr;
typedef struct BddArrayStack_TAG* BddArrayStack_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;

enum BddArrayValue {
  BDD_ARRAY_BOTH = 0,
  BDD_ARRAY_TRUE = 1,
  BDD_ARRAY_FALSE = 2,
  BDD_ARRAY_FREE = 3
};

BddArray_ptr BddArray_create(DDMgr_ptr dd, int slots);
void BddArray_destroy(BddArray_ptr self);
void BddArray_clear(BddArray_ptr self);
void BddArray_insert(BddArray_ptr self, bdd_ptr b);
int BddArray_level(BddArray_ptr self);
int BddArray_index(BddArray_ptr self);
int BddArray_get_size(BddArray_ptr self);
DDMgr_ptr BddArray_get_dd(BddArray_ptr self);
bdd_ptr BddArray_get_element_at_index(BddArray_ptr self, int i);

// Append the cofactor of src at the variable of level to dst (expected
// empty): [FALSE] when an element reduces to FALSE, [TRUE] when nothing is
// left.
void BddArray_then_at_level(BddArray_ptr src, BddArray_ptr dst, int level);
void BddArray_else_at_level(BddArray_ptr src, BddArray_ptr dst, int level);

// True when the topmost variable alone shows the conjunction unsatisfiable.
bool BddArray_any_zero(BddArray_ptr self);
bool BddArray_all_one(BddArray_ptr self);
// The value the elements at var's level force on var (BddArrayValue).
int BddArray_get_value(BddArray_ptr self, bdd_ptr var);
bdd_ptr BddArray_get_monolithicbdd(BddArray_ptr self);
bdd_ptr BddArray_get_supportbdd(BddArray_ptr self);
// A new array in which elements of at most threshold nodes are conjoined
// into clusters; self is unchanged.
BddArray_ptr BddArray_apply_threshold(BddArray_ptr self, int threshold);
// A new array of the BDDs of the conjuncts of expr.
BddArray_ptr BddArray_create_from_expr(BddEnc_ptr enc, node_ptr expr);
void BddArray_sort_by_level(BddArray_ptr self);

inline int BddArray_gen_iter(BddArray_ptr) {
  return 0;
}
inline bool BddArray_iter_is_end(BddArray_ptr self, int i) {
  return i >= BddArray_get_size(self);
}
inline int BddArray_iter_next(int i) {
  return i + 1;
}
inline bdd_ptr BddArray_iter_get_element(BddArray_ptr self, int i) {
  return BddArray_get_element_at_index(self, i);
}
inline bool BddArray_iter_is_first(BddArray_ptr self, int i) {
  return BddArray_get_size(self) > 0 && i == 0;
}
inline bool BddArray_iter_is_last(BddArray_ptr self, int i) {
  return i + 1 == BddArray_get_size(self);
}

void BddArray_print_sizes(BddArray_ptr self, FILE* out);

BddArrayStack_ptr BddArrayStack_create(DDMgr_ptr dd, int depth, int slots);
void BddArrayStack_push(BddArrayStack_ptr self);
BddArray_ptr BddArrayStack_top(BddArrayStack_ptr self);
BddArray_ptr BddArrayStack_pop(BddArrayStack_ptr self);
void BddArrayStack_destroy(BddArrayStack_ptr self);

#endif
