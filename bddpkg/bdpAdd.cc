// ADD operations over expression leaves, and the conversions between BDDs
// and ADDs.
#include <cstdlib>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/st.h"

// Cache tag of the ADD if-then-else.
enum { BDP_ADD_ITE_TAG = 0x02 };

// The value that marks "no result": bdp_addIfThenRecur puts it where the condition is false, and
// bdp_addElseRecur and Bdp_add_value look past it.
node_ptr Bdp_addUndefinedValue() {
  return BDP_UNDEFINED_VALUE;
}

// The hook is optional. With none set no leaf counts as a failure, and a non-Boolean operand goes
// to bdp_type_error instead.
static inline bool bdp_is_failure(BdpManager* dd, BdpNode* f) {
  return dd->isFailureFun != nullptr && dd->isFailureFun(f->value);
}

// The position in the current order, not the variable's index. A leaf has no entry in perm and
// gets BDP_CONST_INDEX, which has to exceed every level so that the smaller of two levels belongs
// to a variable.
static inline unsigned bdp_add_level(BdpManager* dd, BdpNode* f) {
  return f->index == BDP_CONST_INDEX ? BDP_CONST_INDEX : static_cast<unsigned>(dd->perm[f->index]);
}

// When f does not test the top variable it is its own cofactor on both sides, so it stays put
// while the other operand descends. top must not lie below f's level.
static inline void bdp_add_cofactors(BdpManager* dd, BdpNode* f, unsigned top, BdpNode** t,
                                     BdpNode** e) {
  if (bdp_add_level(dd, f) == top) {
    *t = f->thenChild;
    *e = f->elseChild;
  } else {
    *t = *e = f;
  }
}

// Together with bdp_smaller this fixes an operand order for commutative operations, so that (f, g)
// and (g, f) share one cache entry. The order is by address and carries no other meaning.
static inline BdpNode* bdp_bigger(BdpNode* a, BdpNode* b) {
  return reinterpret_cast<uintptr_t>(a) > reinterpret_cast<uintptr_t>(b) ? a : b;
}
static inline BdpNode* bdp_smaller(BdpNode* a, BdpNode* b) {
  return reinterpret_cast<uintptr_t>(a) > reinterpret_cast<uintptr_t>(b) ? b : a;
}

// The common step of two-operand ADD operations: cofactor on the top level,
// combine with step, build the node.
template <typename Step>
static BdpNode* bdp_add_split(BdpManager* dd, BdpNode* f, BdpNode* g, Step step) {
  // Levels choose the variable, but the node is built with its index. With f at level 3 and g at
  // level 5, top is 3, index comes from f, and g goes unchanged into both branches. At least one
  // operand must be an inner node.
  unsigned topf = bdp_add_level(dd, f), topg = bdp_add_level(dd, g);
  unsigned top = topf < topg ? topf : topg;
  unsigned index = top == topf ? f->index : g->index;
  BdpNode *fv, *fnv, *gv, *gnv;
  bdp_add_cofactors(dd, f, top, &fv, &fnv);
  bdp_add_cofactors(dd, g, top, &gv, &gnv);
  return bdpAddBuild(
      dd, static_cast<int>(index), [&] { return step(fv, gv); }, [&] { return step(fnv, gnv); });
}

// Descends to pairs of leaves, where op gives the value of the result's leaf. The operands keep
// their order in the cache key because op need not be commutative. A null from op means failure
// and goes up uncached.
BdpNode* bdp_addApplyRecur(BdpManager* dd, BdpLeafOp op, BdpNode* f, BdpNode* g, KorvuEnv_ptr arg) {
  if (bdpIsConstant(f) && bdpIsConstant(g)) {
    node_ptr v = op(f->value, g->value, arg);
    if (v == nullptr) return nullptr;
    return bdpUniqueConst(dd, v);
  }
  uintptr_t key = bdpOp(op);
  BdpNode* r = bdpCacheLookup2(dd, key, f, g);
  if (r != nullptr) return r;
  r = bdp_add_split(dd, f, g,
                    [&](BdpNode* a, BdpNode* b) { return bdp_addApplyRecur(dd, op, a, b, arg); });
  if (r != nullptr) bdpCacheInsert2(dd, key, f, g, r);
  return r;
}

BdpNode* Bdp_addApply(BdpManager* dd, BdpLeafOp op, BdpNode* f, BdpNode* g, KorvuEnv_ptr arg) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdp_addApplyRecur(dd, op, f, g, arg));
  return res;
}

// The callback may return, so callers still have to give back null afterwards.
static void bdp_type_error(BdpManager* dd, BdpNode* leaf) {
  dd->typeErrorFun(dd, dd->err, leaf->value, dd->env);
}

// The order of the tests matters: FALSE settles the result before failures or types are looked at,
// so FALSE with a failure leaf is FALSE, while TRUE with a failure leaf is the failure. Past the
// tests both operands are inner nodes.
BdpNode* bdp_addAndRecur(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* T = dd->trueLeaf;
  BdpNode* F = dd->falseLeaf;
  if (f == F || g == F) return F;
  if (f == g) return f;
  if (g == T) return f;
  if (f == T) return g;
  if (bdpIsConstant(f) && bdp_is_failure(dd, f)) return f;
  if (bdpIsConstant(g) && bdp_is_failure(dd, g)) return g;
  if (bdpIsConstant(f)) bdp_type_error(dd, f);
  if (bdpIsConstant(g)) bdp_type_error(dd, g);
  if (bdpIsConstant(f) || bdpIsConstant(g)) return nullptr;  // a callback that returned
  BdpNode* a = bdp_bigger(f, g);
  BdpNode* b = bdp_smaller(f, g);
  BdpNode* r = bdpCacheLookup2(dd, bdpOp(Bdp_addAnd), a, b);
  if (r != nullptr) return r;
  r = bdp_add_split(dd, f, g, [&](BdpNode* x, BdpNode* y) { return bdp_addAndRecur(dd, x, y); });
  if (r != nullptr) bdpCacheInsert2(dd, bdpOp(Bdp_addAnd), a, b, r);
  return r;
}

// The dual of bdp_addAndRecur: TRUE absorbs, even against a failure leaf, and FALSE is neutral.
BdpNode* bdp_addOrRecur(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* T = dd->trueLeaf;
  BdpNode* F = dd->falseLeaf;
  if (f == T || g == T) return T;
  if (f == g) return f;
  if (g == F) return f;
  if (f == F) return g;
  if (bdpIsConstant(f) && bdp_is_failure(dd, f)) return f;
  if (bdpIsConstant(g) && bdp_is_failure(dd, g)) return g;
  if (bdpIsConstant(f)) bdp_type_error(dd, f);
  if (bdpIsConstant(g)) bdp_type_error(dd, g);
  if (bdpIsConstant(f) || bdpIsConstant(g)) return nullptr;
  BdpNode* a = bdp_bigger(f, g);
  BdpNode* b = bdp_smaller(f, g);
  BdpNode* r = bdpCacheLookup2(dd, bdpOp(Bdp_addOr), a, b);
  if (r != nullptr) return r;
  r = bdp_add_split(dd, f, g, [&](BdpNode* x, BdpNode* y) { return bdp_addOrRecur(dd, x, y); });
  if (r != nullptr) bdpCacheInsert2(dd, bdpOp(Bdp_addOr), a, b, r);
  return r;
}

// Unlike AND and OR, TRUE against an inner node cannot be settled at once: it has to be pushed
// down to the leaves, which is how Bdp_addNot complements.
BdpNode* bdp_addXorRecur(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* T = dd->trueLeaf;
  BdpNode* F = dd->falseLeaf;
  if (f == T && g == T) return F;
  if (f == F) return g;
  if (g == F) return f;
  if (f == g) return F;
  if (bdpIsConstant(f) && bdp_is_failure(dd, f)) return f;
  if (bdpIsConstant(g) && bdp_is_failure(dd, g)) return g;
  BdpNode* a = bdp_bigger(f, g);
  BdpNode* b = bdp_smaller(f, g);
  BdpNode* r = bdpCacheLookup2(dd, bdpOp(Bdp_addXor), a, b);
  if (r != nullptr) return r;
  if (bdpIsConstant(f) && bdpIsConstant(g)) {
    // TRUE with TRUE was handled: one of them is not Boolean.
    if (a != T && a != F) bdp_type_error(dd, a);
    if (b != T && b != F) bdp_type_error(dd, b);
    return nullptr;
  }
  r = bdp_add_split(dd, f, g, [&](BdpNode* x, BdpNode* y) { return bdp_addXorRecur(dd, x, y); });
  if (r != nullptr) bdpCacheInsert2(dd, bdpOp(Bdp_addXor), a, b, r);
  return r;
}

// A reordering during the recursion makes the levels already read out of date, so the work goes
// through BDP_RETRY. The caller must hold references on the operands, which are needed again on a
// rerun.
BdpNode* Bdp_addAnd(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdp_addAndRecur(dd, f, g));
  return res;
}
BdpNode* Bdp_addOr(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdp_addOrRecur(dd, f, g));
  return res;
}
BdpNode* Bdp_addXor(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdp_addXorRecur(dd, f, g));
  return res;
}
// TRUE with TRUE gives FALSE and TRUE with FALSE gives TRUE. A failure leaf is kept, and any other
// leaf is a type error.
BdpNode* Bdp_addNot(BdpManager* dd, BdpNode* f) {
  return Bdp_addXor(dd, dd->trueLeaf, f);
}

void Bdp_addAccumulateAnd(BdpManager* dd, BdpNode** f, BdpNode* g) {
  BdpNode* r = Bdp_addAnd(dd, *f, g);
  // The new reference is taken before the old one is dropped, because r may be *f itself (when g
  // is TRUE) or share nodes with it.
  if (r != nullptr) {
    Bdp_Ref(r);
    Bdp_RecursiveDeref(dd, *f);
  }
  *f = r;
}

// Gives g where f is TRUE and the undefined leaf where f is FALSE. Once f has come down to FALSE,
// g is not looked at, not even for a failure.
BdpNode* bdp_addIfThenRecur(BdpManager* dd, BdpNode* f, BdpNode* g) {
  if (f == dd->falseLeaf) return bdpUniqueConst(dd, BDP_UNDEFINED_VALUE);
  if (f == dd->trueLeaf) return g;
  if (bdpIsConstant(f) && bdp_is_failure(dd, f)) return f;
  if (bdpIsConstant(g) && bdp_is_failure(dd, g)) return g;
  if (bdpIsConstant(f)) {
    bdp_type_error(dd, f);
    return nullptr;
  }
  BdpNode* r = bdpCacheLookup2(dd, bdpOp(Bdp_addIfThen), f, g);
  if (r != nullptr) return r;
  r = bdp_add_split(dd, f, g, [&](BdpNode* x, BdpNode* y) { return bdp_addIfThenRecur(dd, x, y); });
  if (r != nullptr) bdpCacheInsert2(dd, bdpOp(Bdp_addIfThen), f, g, r);
  return r;
}

// Keeps f where it is defined and fills its undefined leaves from g. With x ? 1 : undefined as f
// and the leaf 2 as g, the result is x ? 1 : 2. Only a leaf f ends the recursion, whatever g is.
BdpNode* bdp_addElseRecur(BdpManager* dd, BdpNode* f, BdpNode* g) {
  if (bdpIsConstant(f)) return f->value == BDP_UNDEFINED_VALUE ? g : f;
  BdpNode* r = bdpCacheLookup2(dd, bdpOp(Bdp_addElse), f, g);
  if (r != nullptr) return r;
  r = bdp_add_split(dd, f, g, [&](BdpNode* x, BdpNode* y) { return bdp_addElseRecur(dd, x, y); });
  if (r != nullptr) bdpCacheInsert2(dd, bdpOp(Bdp_addElse), f, g, r);
  return r;
}

BdpNode* Bdp_addIfThen(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdp_addIfThenRecur(dd, f, g));
  return res;
}
BdpNode* Bdp_addElse(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdp_addElseRecur(dd, f, g));
  return res;
}

BdpNode* Bdp_addIfThenElse(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* r = nullptr;
  // An automatic reordering inside either step ends it with null and
  // reordered set: both steps are then done again under the new order.
  do {
    // Cleared on each round, since a flag left at 1 by an earlier reordering would send a finished
    // result round again.
    dd->reordered = 0;
    BdpNode* a = bdp_addIfThenRecur(dd, f, g);
    if (a == nullptr) {
      // In a do-while, continue goes to the loop test, which holds while reordered is 1, so this
      // starts a new round.
      if (dd->reordered == 1) continue;
      return nullptr;
    }
    // The second step creates nodes, and a collection during it could free a if nothing referenced
    // it.
    Bdp_Ref(a);
    r = bdp_addElseRecur(dd, a, g);
    if (r == nullptr) {
      Bdp_RecursiveDeref(dd, a);
      if (dd->reordered == 1) continue;
      return nullptr;
    }
    // The if-then step's result is scratch: freed through the dead-node
    // count, with r held while it goes.
    Bdp_Ref(r);
    Bdp_RecursiveDeref(dd, a);
    Bdp_Deref(r);
  } while (dd->reordered == 1);
  return r;
}

// Returns one leaf value other than undefined, trying else sides first; undefined comes back only
// if f holds nothing else. No visited table is needed: in a reduced diagram the children of a node
// differ, so an inner node has a defined leaf and the search backs out of single undefined leaves
// only.
node_ptr Bdp_add_value(BdpNode* f) {
  while (!bdpIsConstant(f)) {
    node_ptr v = Bdp_add_value(f->elseChild);
    if (v != BDP_UNDEFINED_VALUE) return v;
    f = f->thenChild;
  }
  return f->value;
}

// A cube is a chain of then children ending in TRUE, with FALSE on each else side; TRUE alone is
// the empty cube. The complement test comes first because a marked pointer must not be followed.
static bool bdp_is_add_cube(BdpManager* dd, BdpNode* cube) {
  if (bdpIsComplement(cube)) return false;
  while (cube != dd->trueLeaf) {
    if (bdpIsConstant(cube) || cube->elseChild != dd->falseLeaf) return false;
    cube = cube->thenChild;
  }
  return true;
}

static BdpNode* addAbstractRecur(BdpManager* dd, BdpLeafOp op, BdpNode* f, BdpNode* cube,
                                 KorvuEnv_ptr arg) {
  // FALSE comes back without op being applied for the variables left in the cube, which suits
  // operations that map FALSE with FALSE to FALSE.
  if (f == dd->falseLeaf || bdpIsConstant(cube)) return f;
  unsigned topf = bdp_add_level(dd, f);
  unsigned topc = static_cast<unsigned>(dd->perm[cube->index]);
  // The cube variable does not occur in f, so both cofactors are equal, yet op still has to be
  // applied for it. With addition, abstracting one variable from the leaf 3 gives 3 + 3 = 6.
  if (topc < topf) {
    BdpNode* r = addAbstractRecur(dd, op, f, cube->thenChild, arg);
    if (r == nullptr) return nullptr;
    Bdp_Ref(r);
    BdpNode* res = bdp_addApplyRecur(dd, op, r, r, arg);
    if (res == nullptr) {
      Bdp_RecursiveDeref(dd, r);
      return nullptr;
    }
    Bdp_Ref(res);
    Bdp_RecursiveDeref(dd, r);
    Bdp_Deref(res);
    return res;
  }
  // The + 1 keeps these results apart from those bdp_addApplyRecur stores under the plain key of
  // the same op.
  uintptr_t key = bdpOp(op) + 1;
  BdpNode* res = bdpCacheLookup2(dd, key, f, cube);
  if (res != nullptr) return res;
  // From here f is an inner node: a leaf lies below every cube variable and was taken by the
  // branch above.
  BdpNode* ft = f->thenChild;
  BdpNode* fe = f->elseChild;
  if (topf == topc) {
    BdpNode *t, *e;
    if (!bdpBothParts(
            dd, [&] { return addAbstractRecur(dd, op, ft, cube->thenChild, arg); },
            [&] { return addAbstractRecur(dd, op, fe, cube->thenChild, arg); }, Bdp_RecursiveDeref,
            &t, &e)) {
      return nullptr;
    }
    // Both halves arrive referenced and stay so while op combines them, since that creates nodes.
    // Each exit below gives the two references back.
    res = bdp_addApplyRecur(dd, op, t, e, arg);
    if (res == nullptr) {
      Bdp_RecursiveDeref(dd, t);
      Bdp_RecursiveDeref(dd, e);
      return nullptr;
    }
    // res may share nodes with t and e. The temporary reference carries it over their release, and
    // Bdp_Deref then drops the count without freeing, so res is returned unreferenced.
    Bdp_Ref(res);
    Bdp_RecursiveDeref(dd, t);
    Bdp_RecursiveDeref(dd, e);
    Bdp_Deref(res);
  } else {
    // f's variable lies above the next cube variable and is kept, so the whole cube goes into both
    // halves.
    res = bdpAddBuild(
        dd, static_cast<int>(f->index), [&] { return addAbstractRecur(dd, op, ft, cube, arg); },
        [&] { return addAbstractRecur(dd, op, fe, cube, arg); });
    if (res == nullptr) return nullptr;
  }
  bdpCacheInsert2(dd, key, f, cube, res);
  return res;
}

BdpNode* Bdp_addAbstract(BdpManager* dd, BdpLeafOp op, BdpNode* f, BdpNode* cube,
                         KorvuEnv_ptr arg) {
  if (!bdp_is_add_cube(dd, cube)) {
    fprintf(dd->err, "Error: Can only abstract cubes");
    return nullptr;
  }
  BdpNode* res;
  BDP_RETRY(dd, res, addAbstractRecur(dd, op, f, cube, arg));
  return res;
}

static bool bdp_addWalkLeavesRecur(BdpManager* dd, BdpLeafWalkFun op, BdpNode* f, void* data,
                                   st_table* visited) {
  // Iterative over then-chains, recursive over else-children: depth is
  // bounded by the number of levels.
  for (;;) {
    // A node is marked before its children are visited, so op runs once per distinct leaf however
    // many paths lead there. The call below takes the then side, and the loop goes on with the
    // else side.
    if (st_lookup(visited, f, nullptr)) return true;
    if (st_insert(visited, f, reinterpret_cast<void*>(1)) == ST_OUT_OF_MEM) return false;
    if (bdpIsConstant(f)) {
      op(data, f->value);
      return true;
    }
    if (!bdp_addWalkLeavesRecur(dd, op, f->thenChild, data, visited)) return false;
    f = f->elseChild;
  }
}

// Returns 0 when memory for the visited table ran out; op may already have seen some leaves by
// then.
int Bdp_addWalkLeaves(BdpManager* dd, BdpLeafWalkFun op, BdpNode* f, void* data) {
  st_table* visited = st_init_table(st_ptrcmp, st_ptrhash);
  bool done = visited != nullptr && bdp_addWalkLeavesRecur(dd, op, f, data, visited);
  if (visited != nullptr) st_free_table(visited);
  if (!done) dd->errorCode = BdpMemoryOut;
  return done ? 1 : 0;
}

BdpNode* bdpAddIteRecur(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* h) {
  BdpNode* T = dd->trueLeaf;
  BdpNode* F = dd->falseLeaf;
  if (bdpIsConstant(f)) {
    if (f == T) return g;
    if (f == F) return h;
    if (bdp_is_failure(dd, f)) return f;
    bdp_type_error(dd, f);
    return nullptr;
  }
  // Where f is TRUE, a g equal to f is TRUE, and where f is FALSE, an h equal to f is FALSE. The
  // replacement exposes the shortcuts below: ite(f, f, FALSE) becomes ite(f, TRUE, FALSE), which
  // is f.
  if (g == f) g = T;
  if (h == f) h = F;
  if (g == h) return g;
  if (g == T && h == F) return f;
  unsigned topf = static_cast<unsigned>(dd->perm[f->index]);
  unsigned topg = bdp_add_level(dd, g), toph = bdp_add_level(dd, h);
  unsigned v = topg < toph ? topg : toph;
  // When f is a bare variable or its negation above both g and h, the result is one node over
  // them. The comparison must be strict, or g or h could test the same variable again below that
  // node. g == h was excluded above, so the node is not redundant.
  if (topf < v) {
    if (f->thenChild == T && f->elseChild == F)
      return bdpUniqueInter(dd, static_cast<int>(f->index), g, h);
    if (f->thenChild == F && f->elseChild == T)
      return bdpUniqueInter(dd, static_cast<int>(f->index), h, g);
  }
  BdpNode* r = bdpCacheLookup(dd, BDP_ADD_ITE_TAG, f, g, h);
  if (r != nullptr) return r;
  unsigned top = topf < v ? topf : v;
  unsigned index = top == topf ? f->index : (top == topg ? g->index : h->index);
  BdpNode *fv, *fnv, *gv, *gnv, *hv, *hnv;
  bdp_add_cofactors(dd, f, top, &fv, &fnv);
  bdp_add_cofactors(dd, g, top, &gv, &gnv);
  bdp_add_cofactors(dd, h, top, &hv, &hnv);
  r = bdpAddBuild(
      dd, static_cast<int>(index), [&] { return bdpAddIteRecur(dd, fv, gv, hv); },
      [&] { return bdpAddIteRecur(dd, fnv, gnv, hnv); });
  if (r == nullptr) return nullptr;
  bdpCacheInsert(dd, BDP_ADD_ITE_TAG, f, g, h, r);
  return r;
}

BdpNode* Bdp_addIte(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* h) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdpAddIteRecur(dd, f, g, h));
  return res;
}

// Removes the variables of cube b from cube a, walking both in level order. In the order x1 to x4,
// a = x1 x2 x3 and b = x2 x4 give x1 x3: x1 is kept, x2 leaves both, x3 is kept, and the end of a
// stops the walk before x4 matters.
static BdpNode* bdp_addCubeDiffRecur(BdpManager* dd, BdpNode* a, BdpNode* b) {
  for (;;) {
    if (a == dd->falseLeaf || b == dd->falseLeaf) {
      dd->fatalErrorFun(dd, dd->err, "bdp_addCubeDiff: f == FALSE || g == FALSE", dd->env);
      return nullptr;
    }
    if (a == dd->trueLeaf) return dd->trueLeaf;
    unsigned la = bdp_add_level(dd, a), lb = bdp_add_level(dd, b);
    if (la < lb) break;
    if (la == lb) {
      a = a->thenChild;
      b = b->thenChild;
    } else {
      b = b->thenChild;
    }
  }
  BdpNode* r = bdp_addCubeDiffRecur(dd, a->thenChild, b);
  if (r == nullptr || r == dd->falseLeaf) return r;
  Bdp_Ref(r);
  BdpNode* res = bdpUniqueInter(dd, static_cast<int>(a->index), r, dd->falseLeaf);
  if (res == nullptr) {
    Bdp_RecursiveDeref(dd, r);
    return nullptr;
  }
  Bdp_Deref(r);
  return res;
}

BdpNode* Bdp_addCubeDiff(BdpManager* dd, BdpNode* a, BdpNode* b) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdp_addCubeDiffRecur(dd, a, b));
  return res;
}

// ---------------------------------------------------------------------------
// Conversions

static BdpNode* addBddBooleanMap(BdpManager* dd, BdpNode* f) {
  // On the BDD side false is the complemented edge to TRUE. A single leaf of another value makes
  // the whole conversion fail, as null is passed up.
  if (bdpIsConstant(f)) {
    if (f == dd->trueLeaf) return dd->trueLeaf;
    if (f == dd->falseLeaf) return bdpNot(dd->trueLeaf);
    fprintf(dd->err, "Error: Can only convert Add with FALSE or TRUE leaves to Bdd.");
    return nullptr;
  }
  BdpNode* res = bdpCacheLookup1(dd, bdpOp(addBddBooleanMap), f);
  if (res != nullptr) return res;
  res = bdpBddBuild(
      dd, static_cast<int>(f->index), [&] { return addBddBooleanMap(dd, f->thenChild); },
      [&] { return addBddBooleanMap(dd, f->elseChild); });
  if (res == nullptr) return nullptr;
  bdpCacheInsert1(dd, bdpOp(addBddBooleanMap), f, res);
  return res;
}

BdpNode* Bdp_addBddBooleanMap(BdpManager* dd, BdpNode* f) {
  BdpNode* res;
  BDP_RETRY(dd, res, addBddBooleanMap(dd, f));
  return res;
}

// Maps every leaf: the leaf `from` becomes `to`, every other leaf `other`.
template <typename Key>
static BdpNode* bdp_add_cmpl(BdpManager* dd, BdpNode* f, BdpNode* from, BdpNode* to, BdpNode* other,
                             Key key) {
  // The cache key holds f and the tag but not from, to and other, so each tag must go with one
  // fixed choice of the three. Another mapping needs a tag of its own.
  if (bdpIsConstant(f)) return f == from ? to : other;
  BdpNode* r = bdpCacheLookup1(dd, bdpOp(key), f);
  if (r != nullptr) return r;
  r = bdpAddBuild(
      dd, static_cast<int>(f->index),
      [&] { return bdp_add_cmpl(dd, f->thenChild, from, to, other, key); },
      [&] { return bdp_add_cmpl(dd, f->elseChild, from, to, other, key); });
  if (r == nullptr) return nullptr;
  bdpCacheInsert1(dd, bdpOp(key), f, r);
  return r;
}

// bdpAddCmplRecur uses this function's address as its cache tag, so the function has to exist
// although its body does no complementing.
BdpNode* Bdp_addCmpl(BdpManager*, BdpNode*) {
  bdpNotProvided(__func__);
}

// Exchanges FALSE and TRUE; a leaf that is neither becomes FALSE.
BdpNode* bdpAddCmplRecur(BdpManager* dd, BdpNode* f) {
  return bdp_add_cmpl(dd, f, dd->falseLeaf, dd->trueLeaf, dd->falseLeaf, Bdp_addCmpl);
}

static BdpNode* bdpAddCmpl01Recur(BdpManager* dd, BdpNode* f) {
  return bdp_add_cmpl(dd, f, dd->zero, dd->one, dd->zero, bdpAddCmpl01Recur);
}

typedef BdpNode* (*BdpCmplFun)(BdpManager*, BdpNode*);

// Converts the node under the complement mark first, because ADD edges carry no marks, and lets
// cmpl exchange the leaves afterwards. cmpl must swap the same one and zero, and key must belong
// to this choice alone. The cache is keyed by f with its mark, so f and its complement have
// separate entries.
static BdpNode* bdp_bdd_to_add(BdpManager* dd, BdpNode* f, BdpNode* one, BdpNode* zero,
                               BdpCmplFun cmpl, uintptr_t key) {
  BdpNode* F = bdpRegular(f);
  if (bdpIsConstant(F)) return f == dd->trueLeaf ? one : zero;
  BdpNode* res = bdpCacheLookup1(dd, key, f);
  if (res != nullptr) return res;
  // The children of a BDD node differ, and so do their images: the join
  // never merges them.
  BdpNode* n = bdpAddBuild(
      dd, static_cast<int>(F->index),
      [&] { return bdp_bdd_to_add(dd, F->thenChild, one, zero, cmpl, key); },
      [&] { return bdp_bdd_to_add(dd, F->elseChild, one, zero, cmpl, key); });
  if (n == nullptr) return nullptr;
  // For a marked x, n is x ? one : zero and cmpl makes it x ? zero : one. n is held meanwhile
  // because cmpl creates nodes.
  if (bdpIsComplement(f)) {
    Bdp_Ref(n);
    res = cmpl(dd, n);
    if (res == nullptr) {
      Bdp_RecursiveDeref(dd, n);
      return nullptr;
    }
    Bdp_Ref(res);
    Bdp_RecursiveDeref(dd, n);
    Bdp_Deref(res);
  } else {
    res = n;
  }
  bdpCacheInsert1(dd, key, f, res);
  return res;
}

static BdpNode* ddBddToAddRecur(BdpManager* dd, BdpNode* f) {
  return bdp_bdd_to_add(dd, f, dd->trueLeaf, dd->falseLeaf, bdpAddCmplRecur,
                        bdpOp(ddBddToAddRecur));
}

// Needs a tag different from that of ddBddToAddRecur: under a shared one, a lookup could return
// TRUE and FALSE leaves where one and zero are wanted.
static BdpNode* ddBddTo01AddRecur(BdpManager* dd, BdpNode* f) {
  return bdp_bdd_to_add(dd, f, dd->one, dd->zero, bdpAddCmpl01Recur, bdpOp(ddBddTo01AddRecur));
}

BdpNode* Bdp_BddToAdd(BdpManager* dd, BdpNode* f) {
  BdpNode* res;
  BDP_RETRY(dd, res, ddBddToAddRecur(dd, f));
  return res;
}

BdpNode* Bdp_BddTo01Add(BdpManager* dd, BdpNode* f) {
  BdpNode* res;
  BDP_RETRY(dd, res, ddBddTo01AddRecur(dd, f));
  return res;
}
