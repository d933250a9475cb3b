/*
 * Keeps a conjunction of BDDs as an array of separate conjuncts, so it can be cofactored, checked
 * for conflicts, clustered or sorted without first building the product. An array takes its own
 * reference on insert and gives it back on clear. It also tracks the smallest level and index
 * inserted, so the topmost variable is known without a scan. A stack offers a pool of such arrays,
 * created up front and reused by moving an index.
 */
#include "tabri/core/qe/utils/BddArray.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/node/node.h"

struct BddArray_TAG {
  DDMgr_ptr dd;
  std::vector<bdd_ptr> elements;  // each one reference of the array
  int level = INT_MAX;            // smallest top level inserted since the last reset
  int index = INT_MAX;            // smallest top index likewise
};

struct BddArrayStack_TAG {
  std::vector<BddArray_ptr> pool;
  // Index into pool of the current array; it starts on the first one, so an array is available
  // before any push.
  int top = 0;
};

namespace {

void reset(BddArray_ptr self) {
  self->level = INT_MAX;
  self->index = INT_MAX;
}

// The children of b, complement-adjusted, as borrowed handles made owned by
// the caller through bdd_dup where kept.
bdd_ptr child(DDMgr_ptr dd, bdd_ptr b, bool then_child) {
  bdd_ptr c = then_child ? bdd_then(dd, b) : bdd_else(dd, b);
  // Negating the child moves the complement mark of b onto it, so the result is the true cofactor.
  // Both branches give a handle that the callers release with bdd_free.
  return bdd_iscomplement(dd, b) ? bdd_not(dd, c) : bdd_dup(c);
}

// The tracker of forced values over the elements at level: FREE, TRUE,
// FALSE or BOTH (stops at once).
int forced_value(BddArray_ptr self, int level) {
  DDMgr_ptr dd = self->dd;
  int tracker = BDD_ARRAY_FREE;
  for (bdd_ptr e : self->elements) {
    if (bdd_is_true(dd, e) || bdd_is_false(dd, e) || bdd_readperm(dd, e) != level) continue;
    bdd_ptr t = child(dd, e, true);
    bdd_ptr f = child(dd, e, false);
    const bool t_false = bdd_is_false(dd, t);
    const bool f_false = bdd_is_false(dd, f);
    bdd_free(dd, t);
    bdd_free(dd, f);
    if (t_false && !f_false) {
      if (tracker == BDD_ARRAY_TRUE) return BDD_ARRAY_BOTH;
      tracker = BDD_ARRAY_FALSE;
    } else if (!t_false && f_false) {
      if (tracker == BDD_ARRAY_FALSE) return BDD_ARRAY_BOTH;
      tracker = BDD_ARRAY_TRUE;
    }
  }
  return tracker;
}

// Appends the cofactors of src to dst, so dst should start out empty. The two must be different
// arrays, since inserting while looping over the same vector would invalidate the loop. For {x∧y,
// z} at the level of x, the then side gives {y, z} and the else side gives {0}.
void cofactor_at_level(BddArray_ptr src, BddArray_ptr dst, int level, bool then_child) {
  DDMgr_ptr dd = src->dd;
  for (bdd_ptr e : src->elements) {
    if (!bdd_is_true(dd, e) && !bdd_is_false(dd, e) && bdd_readperm(dd, e) == level) {
      bdd_ptr c = child(dd, e, then_child);
      // One zero conjunct makes the whole conjunction zero, so dst is cut down to that single
      // element and the rest of src is not visited. Clearing dst cannot release c, which has its
      // own reference here.
      if (bdd_is_false(dd, c)) {
        BddArray_clear(dst);
        BddArray_insert(dst, c);
        bdd_free(dd, c);
        return;
      }
      if (!bdd_is_true(dd, c)) BddArray_insert(dst, c);
      bdd_free(dd, c);
    } else if (!bdd_is_true(dd, e)) {
      BddArray_insert(dst, e);
    }
  }
  // If every conjunct became true, the conjunction is the constant one, stored explicitly so that
  // dst is not left empty.
  if (dst->elements.empty()) {
    bdd_ptr one = bdd_true(dd);
    BddArray_insert(dst, one);
    bdd_free(dd, one);
  }
}

void insert_unless_true(BddArray_ptr self, bdd_ptr b) {
  if (!bdd_is_true(self->dd, b)) BddArray_insert(self, b);
}

// Loops down the right operands and recurses into the left ones, so (a∧b)∧c gives a, b, c in that
// order. Conjuncts that turn out to be true are dropped, and a null expression adds nothing.
void collect_conjuncts(BddEnc_ptr enc, BddArray_ptr out, node_ptr e) {
  for (; e != nullptr; e = cdr(e)) {
    if (node_get_type(e) != AND) {
      bdd_ptr b = BddEnc_expr_to_bdd(enc, e, nullptr);
      insert_unless_true(out, b);
      bdd_free(out->dd, b);
      return;
    }
    collect_conjuncts(enc, out, car(e));
  }
}

}  // namespace

BddArray_ptr BddArray_create(DDMgr_ptr dd, int slots) {
  auto* self = new BddArray_TAG();
  self->dd = dd;
  // This reserves capacity only; the array may grow past slots. The lower bound of 1 keeps a
  // negative count from turning into a huge size_t.
  self->elements.reserve(static_cast<size_t>(std::max(slots, 1)));
  return self;
}

void BddArray_destroy(BddArray_ptr self) {
  BddArray_clear(self);
  delete self;
}

void BddArray_clear(BddArray_ptr self) {
  for (bdd_ptr e : self->elements) bdd_free(self->dd, e);
  self->elements.clear();
  reset(self);
}

// The array takes a reference of its own, so the caller still owns b and must release it if it was
// a temporary.
void BddArray_insert(BddArray_ptr self, bdd_ptr b) {
  self->elements.push_back(bdd_dup(b));
  self->level = std::min(self->level, bdd_readperm(self->dd, b));
  self->index = std::min(self->index, bdd_index(self->dd, b));
}

int BddArray_level(BddArray_ptr self) {
  return self->level;
}
int BddArray_index(BddArray_ptr self) {
  return self->index;
}
int BddArray_get_size(BddArray_ptr self) {
  return static_cast<int>(self->elements.size());
}
DDMgr_ptr BddArray_get_dd(BddArray_ptr self) {
  return self->dd;
}

// The handle is lent, without a new reference, and stays valid only while the array keeps the
// element. An index out of range throws std::out_of_range.
bdd_ptr BddArray_get_element_at_index(BddArray_ptr self, int i) {
  return self->elements.at(static_cast<size_t>(i));
}

void BddArray_then_at_level(BddArray_ptr src, BddArray_ptr dst, int level) {
  cofactor_at_level(src, dst, level, true);
}

void BddArray_else_at_level(BddArray_ptr src, BddArray_ptr dst, int level) {
  cofactor_at_level(src, dst, level, false);
}

// Looks for a zero element or a conflict on the top variable only, so false does not prove that
// the conjunction can be satisfied. For {x∧y, x∧¬y} with x on top, both elements force x to true
// and the answer is false, although the product is zero.
bool BddArray_any_zero(BddArray_ptr self) {
  for (bdd_ptr e : self->elements) {
    if (bdd_is_false(self->dd, e)) return true;
  }
  return forced_value(self, self->level) == BDD_ARRAY_BOTH;
}

// An empty array also gives true.
bool BddArray_all_one(BddArray_ptr self) {
  return std::all_of(self->elements.begin(), self->elements.end(),
                     [&](bdd_ptr e) { return bdd_is_true(self->dd, e); });
}

int BddArray_get_value(BddArray_ptr self, bdd_ptr var) {
  return forced_value(self, bdd_readperm(self->dd, var));
}

// The product is a new reference for the caller to free, and is one for an empty array. A zero
// element ends the loop early, after the partial product has been released.
bdd_ptr BddArray_get_monolithicbdd(BddArray_ptr self) {
  DDMgr_ptr dd = self->dd;
  bdd_ptr acc = bdd_true(dd);
  for (bdd_ptr e : self->elements) {
    if (bdd_is_true(dd, e)) continue;
    if (bdd_is_false(dd, e)) {
      bdd_free(dd, acc);
      return bdd_false(dd);
    }
    bdd_and_accumulate(dd, &acc, e);
  }
  return acc;
}

bdd_ptr BddArray_get_supportbdd(BddArray_ptr self) {
  DDMgr_ptr dd = self->dd;
  bdd_ptr acc = bdd_true(dd);
  for (bdd_ptr e : self->elements) {
    if (bdd_is_false(dd, e)) {
      bdd_free(dd, acc);
      return bdd_false(dd);
    }
    if (bdd_is_true(dd, e)) continue;
    bdd_ptr s = bdd_support(dd, e);
    // The support of a BDD is the cube of its variables, so the conjunction of cubes is the cube
    // of their union: x∧y and y∨z give x∧y∧z.
    bdd_and_accumulate(dd, &acc, s);
    bdd_free(dd, s);
  }
  return acc;
}

// Small elements are conjoined into a running cluster, while those above the threshold are copied
// unmerged. With threshold 10 and sizes 4, 5 and 20, if the first two combine to size 12 that
// cluster is emitted, then the third is copied. The caller owns the new array, and self is
// unchanged.
BddArray_ptr BddArray_apply_threshold(BddArray_ptr self, int threshold) {
  DDMgr_ptr dd = self->dd;
  BddArray_ptr out = BddArray_create(dd, 1);
  bdd_ptr cluster = bdd_true(dd);
  const size_t n = self->elements.size();
  for (size_t i = 0; i < n; ++i) {
    bdd_ptr e = self->elements[i];
    if (bdd_size(dd, e) > threshold) {
      BddArray_insert(out, e);
    } else {
      bdd_and_accumulate(dd, &cluster, e);
    }
    // The last step emits the pending cluster whatever its size; otherwise the small elements
    // gathered in it would be lost.
    if (i + 1 == n) {
      insert_unless_true(out, cluster);
    } else if (bdd_size(dd, cluster) > threshold) {
      insert_unless_true(out, cluster);
      bdd_free(dd, cluster);
      cluster = bdd_true(dd);
    }
  }
  bdd_free(dd, cluster);
  return out;
}

BddArray_ptr BddArray_create_from_expr(BddEnc_ptr enc, node_ptr expr) {
  BddArray_ptr out = BddArray_create(BddEnc_get_dd_manager(enc), 1);
  collect_conjuncts(enc, out, expr);
  if (out->elements.empty()) {
    bdd_ptr one = bdd_true(out->dd);
    BddArray_insert(out, one);
    bdd_free(out->dd, one);
  }
  return out;
}

// Sorts by descending level, so elements with the topmost variables come last; ties keep their
// order. The tracked minimum level and index do not depend on order and need no update.
void BddArray_sort_by_level(BddArray_ptr self) {
  std::stable_sort(self->elements.begin(), self->elements.end(), [&](bdd_ptr a, bdd_ptr b) {
    return bdd_readperm(self->dd, a) > bdd_readperm(self->dd, b);
  });
}

void BddArray_print_sizes(BddArray_ptr self, FILE* out) {
  fprintf(out, "[[ (%2d) : ", BddArray_get_size(self));
  for (bdd_ptr e : self->elements) fprintf(out, "%3d;", bdd_size(self->dd, e));
  fputs("]]\n", out);
}

BddArrayStack_ptr BddArrayStack_create(DDMgr_ptr dd, int depth, int slots) {
  auto* self = new BddArrayStack_TAG();
  for (int i = 0; i < depth; ++i) self->pool.push_back(BddArray_create(dd, slots));
  return self;
}

// Moves to the next array without clearing it, so contents from an earlier use are still there.
// With depth 3, top may range from 0 to 2; beyond that, the at() in BddArrayStack_top throws.
void BddArrayStack_push(BddArrayStack_ptr self) {
  ++self->top;
}

BddArray_ptr BddArrayStack_top(BddArrayStack_ptr self) {
  return self->pool.at(static_cast<size_t>(self->top));
}

// The returned array still belongs to the stack and keeps its elements, so the caller must not
// destroy it, and a later push makes it current again.
BddArray_ptr BddArrayStack_pop(BddArrayStack_ptr self) {
  BddArray_ptr top = BddArrayStack_top(self);
  --self->top;
  return top;
}

void BddArrayStack_destroy(BddArrayStack_ptr self) {
  for (BddArray_ptr a : self->pool) BddArray_destroy(a);
  delete self;
}
