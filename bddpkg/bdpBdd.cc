// BDD Boolean operations, implication test, quantification and the
// relational product.
#include <cstdlib>

#include "bddpkg/BdpInt.h"

// Cache tags of the three-operand operations.
enum { BDP_BDD_ITE_TAG = 0x0e, BDP_BDD_AND_ABSTRACT_TAG = 0x06 };

// The two cofactors of f with respect to the variable at level top.
static inline void bdp_cofactors(BdpManager* dd, BdpNode* f, unsigned top, BdpNode** ft,
                                 BdpNode** fe) {
  // Complement marks sit on edges, not in nodes, so the mark on f has to be pushed down to both
  // children. For f = !x the node's children are one and !one, and c swaps them to !one and one.
  // An f that starts below top does not depend on that variable and is its own cofactor twice.
  BdpNode* F = bdpRegular(f);
  if (bdpLevel(dd, F) == top) {
    bool c = bdpIsComplement(f);
    *ft = bdpNotCond(F->thenChild, c);
    *fe = bdpNotCond(F->elseChild, c);
  } else {
    *ft = *fe = f;
  }
}

// Gives commutative operations one fixed operand order, so that (f, g) and (g, f) meet in the same
// cache entry.
static inline bool bdp_less(BdpNode* a, BdpNode* b) {
  return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
}

// The terminal cases of the conjunction; true when *r holds the answer.
static inline bool bdp_and_terminal(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode** r) {
  BdpNode* one = dd->trueLeaf;
  BdpNode* F = bdpRegular(f);
  BdpNode* G = bdpRegular(g);
  // Both operands share one node: f & f is f, and f & !f is the constant false.
  if (F == G) {
    *r = f == g ? f : bdpNot(one);
    return true;
  }
  // A constant f is either true, which leaves g, or false, which is returned as f itself.
  if (F == one) {
    *r = f == one ? g : f;
    return true;
  }
  if (G == one) {
    *r = g == one ? f : g;
    return true;
  }
  return false;
}

static BdpNode* bdp_and_step(BdpManager* dd, BdpNode* f, BdpNode* g);

// The cache entry of the conjunction of f and g.
static inline BdpCacheEntry* bdp_and_entry(BdpManager* dd, BdpNode* f, BdpNode* g) {
  // Sorts the operands exactly as bdp_and_step does; with another order the address prefetched
  // would not be the one read later.
  return bdp_less(g, f) ? bdpCacheEntry2(dd, bdpOp(Bdp_bddAnd), g, f)
                        : bdpCacheEntry2(dd, bdpOp(Bdp_bddAnd), f, g);
}

// Half the steps end in a terminal case: tested inline by the caller, they
// never pay for a call.
static inline BdpNode* bdp_and(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* r;
  if (bdp_and_terminal(dd, f, g, &r)) return r;
  return bdp_and_step(dd, f, g);
}

// The conjunction of two operands that are no terminal case.
static BdpNode* bdp_and_step(BdpManager* dd, BdpNode* f, BdpNode* g) {
  // The lookup and the insertion below both use this order, so the swap has to come before either.
  if (bdp_less(g, f)) {
    BdpNode* tmp = f;
    f = g;
    g = tmp;
  }
  BdpNode* F = bdpRegular(f);
  BdpNode* G = bdpRegular(g);
  // The entry's line is asked for before the counts are read: both are
  // misses, and in parallel they cost one.
  __builtin_prefetch(bdpCacheEntry2(dd, bdpOp(Bdp_bddAnd), f, g));
  // When both nodes have a single reference, this pair is unlikely to come up again by another
  // path, so the lookup and the insertion are both skipped.
  bool useCache = F->ref != 1 || G->ref != 1;
  if (useCache) {
    BdpNode* r = bdpCacheLookup2Inline(dd, bdpOp(Bdp_bddAnd), f, g);
    if (r != nullptr) return r;
  }
  unsigned topf = static_cast<unsigned>(dd->perm[F->index]);
  unsigned topg = static_cast<unsigned>(dd->perm[G->index]);
  unsigned index;
  BdpNode *fv, *fnv, *gv, *gnv;
  // A smaller perm value is nearer the root. With topf = 2 and topg = 5 the result splits on F's
  // variable: fv and fnv are f's children, while gv and gnv are both g. With equal levels both
  // operands split.
  if (topf <= topg) {
    index = F->index;
    fv = bdpNotCond(F->thenChild, bdpIsComplement(f));
    fnv = bdpNotCond(F->elseChild, bdpIsComplement(f));
  } else {
    index = G->index;
    fv = fnv = f;
  }
  if (topg <= topf) {
    gv = bdpNotCond(G->thenChild, bdpIsComplement(g));
    gnv = bdpNotCond(G->elseChild, bdpIsComplement(g));
  } else {
    gv = gnv = g;
  }
  // The else step reads these nodes and its cache entry first: asked for
  // before the then step, they arrive while it runs.
  __builtin_prefetch(bdpRegular(fnv));
  __builtin_prefetch(bdpRegular(gnv));
  __builtin_prefetch(bdp_and_entry(dd, fnv, gnv));
  BdpNode *t, *e;
  // A failed part ends the step with nullptr, which every level above passes on without caching
  // anything.
  if (!bdpBothParts(
          dd, [&] { return bdp_and(dd, fv, gv); }, [&] { return bdp_and(dd, fnv, gnv); },
          Bdp_IterDerefBdd, &t, &e))
    return nullptr;
  BdpNode* r;
  // The flag topf <= topg tells whether fv and fnv really came from splitting f. If f lies below
  // the split variable they are both f, and f cannot stand for the joined node.
  if (bdpIsOperandNode(f, topf <= topg, fv, fnv, t, e))
    r = bdpJoinedAs(f, t, e);
  else if (bdpIsOperandNode(g, topg <= topf, gv, gnv, t, e))
    r = bdpJoinedAs(g, t, e);
  else
    r = bdpBddJoin(dd, static_cast<int>(index), t, e);
  if (r == nullptr) return nullptr;
  if (useCache) bdpCacheInsert2Inline(dd, bdpOp(Bdp_bddAnd), f, g, r);
  return r;
}

BdpNode* bdpBddAndRecur(BdpManager* dd, BdpNode* f, BdpNode* g) {
  return bdp_and(dd, f, g);
}

// Exclusive or, with complements moved out of f so that more calls share a cache entry.
BdpNode* bdpBddXorRecur(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* one = dd->trueLeaf;
  BdpNode* zero = bdpNot(one);
  if (f == g) return zero;
  if (f == bdpNot(g)) return one;
  // Sorting leaves a constant in either position, so the tests below have to cover both sides.
  if (bdp_less(g, f)) {
    BdpNode* tmp = f;
    f = g;
    g = tmp;
  }
  if (g == zero) return f;
  if (g == one) return bdpNot(f);
  // Complementing both operands leaves the result unchanged and makes f regular, which is why
  // f->index can be read directly later. It also covers f == zero: f becomes one, g becomes !g,
  // and the next test returns !!g, the original g.
  if (bdpIsComplement(f)) {
    f = bdpNot(f);
    g = bdpNot(g);
  }
  if (f == one) return bdpNot(g);
  BdpNode* r = bdpCacheLookup2(dd, bdpOp(Bdp_bddXor), f, g);
  if (r != nullptr) return r;
  unsigned topf = bdpLevel(dd, f), topg = bdpLevel(dd, g);
  unsigned top = topf < topg ? topf : topg;
  unsigned index = top == topf ? f->index : bdpRegular(g)->index;
  BdpNode *fv, *fnv, *gv, *gnv;
  bdp_cofactors(dd, f, top, &fv, &fnv);
  bdp_cofactors(dd, g, top, &gv, &gnv);
  r = bdpBddBuild(
      dd, static_cast<int>(index), [&] { return bdpBddXorRecur(dd, fv, gv); },
      [&] { return bdpBddXorRecur(dd, fnv, gnv); });
  if (r == nullptr) return nullptr;
  bdpCacheInsert2(dd, bdpOp(Bdp_bddXor), f, g, r);
  return r;
}

// Computes "if f then g else h". Calls that reduce to two operands go to the conjunction or the
// exclusive or, where they share those operations' cache entries.
BdpNode* bdpBddIteRecur(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* h) {
  BdpNode* one = dd->trueLeaf;
  BdpNode* zero = bdpNot(one);
  if (f == one) return g;
  if (f == zero) return h;
  // With g true or equal to f the result is f | h, built as !(!f & !h).
  if (g == one || f == g) {
    if (h == zero) return f;
    BdpNode* r = bdpBddAndRecur(dd, bdpNot(f), bdpNot(h));
    // The nullptr test comes first because a complemented nullptr would no longer compare equal to
    // nullptr and the failure would be lost.
    return r == nullptr ? nullptr : bdpNot(r);
  }
  // With g false or equal to !f, only the else side can be true: !f & h.
  if (g == zero || f == bdpNot(g)) {
    if (h == one) return bdpNot(f);
    return bdpBddAndRecur(dd, bdpNot(f), h);
  }
  if (h == zero || f == h) return bdpBddAndRecur(dd, f, g);
  // With h true or equal to !f the result is !f | g, built as !(f & !g).
  if (h == one || f == bdpNot(h)) {
    BdpNode* r = bdpBddAndRecur(dd, f, bdpNot(g));
    return r == nullptr ? nullptr : bdpNot(r);
  }
  if (g == h) return g;
  // Choosing between !h and h by f is f xor h: f true gives !h, f false gives h.
  if (g == bdpNot(h)) return bdpBddXorRecur(dd, f, h);
  // ite(!f, g, h) equals ite(f, h, g), so f becomes regular by swapping the branches.
  if (bdpIsComplement(f)) {
    f = bdpNot(f);
    BdpNode* tmp = g;
    g = h;
    h = tmp;
  }
  bool comple = false;
  // ite(f, !g, !h) equals !ite(f, g, h). From here on g is regular, h may still be complemented,
  // and each later return of a result has to apply comple.
  if (bdpIsComplement(g)) {
    g = bdpNot(g);
    h = bdpNot(h);
    comple = true;
  }
  unsigned topf = static_cast<unsigned>(dd->perm[f->index]);
  unsigned topg = bdpLevel(dd, g);
  unsigned toph = bdpLevel(dd, h);
  unsigned v = topg < toph ? topg : toph;
  // f is a bare variable above g and h, so the result is simply the node with g and h as children.
  // The earlier tests guarantee what such a node needs: g differs from h, and the then child g is
  // regular.
  if (topf < v && f->thenChild == one && f->elseChild == zero) {
    BdpNode* r = bdpUniqueInter(dd, static_cast<int>(f->index), g, h);
    return r == nullptr ? nullptr : bdpNotCond(r, comple);
  }
  BdpNode* r = bdpCacheLookup(dd, BDP_BDD_ITE_TAG, f, g, h);
  if (r != nullptr) return bdpNotCond(r, comple);
  unsigned index;
  BdpNode *fv, *fnv;
  // With topf = 6, topg = 5 and toph = 4, v is 4: the index comes from h, and f and g are passed
  // unchanged to both parts. With topf = 3, v drops to 3 and only f splits.
  if (topf <= v) {
    v = topf;
    index = f->index;
    fv = f->thenChild;
    fnv = f->elseChild;
  } else {
    index = topg == v ? g->index : bdpRegular(h)->index;
    fv = fnv = f;
  }
  BdpNode *gv, *gnv, *hv, *hnv;
  bdp_cofactors(dd, g, v, &gv, &gnv);
  bdp_cofactors(dd, h, v, &hv, &hnv);
  BdpNode *t, *e;
  if (!bdpBothParts(
          dd, [&] { return bdpBddIteRecur(dd, fv, gv, hv); },
          [&] { return bdpBddIteRecur(dd, fnv, gnv, hnv); }, Bdp_IterDerefBdd, &t, &e))
    return nullptr;
  if (bdpIsOperandNode(f, topf == v, fv, fnv, t, e))
    r = bdpJoinedAs(f, t, e);
  else if (bdpIsOperandNode(g, topg == v, gv, gnv, t, e))
    r = bdpJoinedAs(g, t, e);
  else if (bdpIsOperandNode(h, toph == v, hv, hnv, t, e))
    r = bdpJoinedAs(h, t, e);
  else
    r = bdpBddJoin(dd, static_cast<int>(index), t, e);
  if (r == nullptr) return nullptr;
  // The entry holds the result before comple is applied, matching the normalized f, g and h that
  // form its key.
  bdpCacheInsert(dd, BDP_BDD_ITE_TAG, f, g, h, r);
  return bdpNotCond(r, comple);
}

BdpNode* Bdp_bddIte(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* h) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddIteRecur(dd, f, g, h));
  return res;
}

BdpNode* Bdp_bddAnd(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddAndRecur(dd, f, g));
  return res;
}

// The node limit of an operation: live nodes now plus what it may add.
static unsigned bdp_limit_from_now(BdpManager* dd, unsigned limit) {
  // With limit 1000, keys 5000, zddKeys 200, dead 800 and zddDead 0, the live count is 4400 and
  // the new bound 5400.
  return limit + (dd->keys + dd->zddKeys - dd->dead - dd->zddDead);
}

BdpNode* Bdp_bddAndLimit(BdpManager* dd, BdpNode* f, BdpNode* g, unsigned limit) {
  // maxLive is shared by all operations on the manager, so the old bound is put back whether or
  // not a result was found.
  unsigned saveLimit = dd->maxLive;
  dd->maxLive = bdp_limit_from_now(dd, limit);
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddAndRecur(dd, f, g));
  dd->maxLive = saveLimit;
  return res;
}

BdpNode* Bdp_bddOr(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* res;
  // By De Morgan f | g is !(!f & !g), so a disjunction uses the conjunction's cache entries.
  BDP_RETRY(dd, res, bdpBddAndRecur(dd, bdpNot(f), bdpNot(g)));
  return res == nullptr ? nullptr : bdpNot(res);
}

BdpNode* Bdp_bddNand(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddAndRecur(dd, f, g));
  return res == nullptr ? nullptr : bdpNot(res);
}

BdpNode* Bdp_bddNor(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddAndRecur(dd, bdpNot(f), bdpNot(g)));
  return res;
}

BdpNode* Bdp_bddXor(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddXorRecur(dd, f, g));
  return res;
}

BdpNode* Bdp_bddXnor(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* res;
  // Complementing an operand complements the exclusive or, so the result needs no negation and no
  // nullptr test here.
  BDP_RETRY(dd, res, bdpBddXorRecur(dd, f, bdpNot(g)));
  return res;
}

// Returns 1 when f implies g. It compares cofactors without building any node, so there is no
// failure value to handle.
int Bdp_bddLeq(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* one = dd->trueLeaf;
  BdpNode* zero = bdpNot(one);
  if (f == g) return 1;
  // A regular function is true when all variables are true, because then edges carry no
  // complement; a complemented one is false there. So a regular f cannot imply a complemented g.
  // If both are complemented, the equivalent test !g implies !f makes both regular.
  if (bdpIsComplement(g)) {
    if (!bdpIsComplement(f)) return 0;
    BdpNode* tmp = g;
    g = bdpNot(f);
    f = bdpNot(tmp);
  } else if (bdpIsComplement(f) && bdp_less(g, f)) {
    BdpNode* tmp = g;
    g = bdpNot(f);
    f = bdpNot(tmp);
  }
  // This test must precede the one for f == !g: false and true are complements too, yet false
  // implies true.
  if (g == one) return 1;
  if (f == one) return 0;
  if (f == bdpNot(g)) return 0;
  if (f == zero) return 1;
  BdpNode* tmp = bdpCacheLookup2(dd, bdpOp(Bdp_bddLeq), f, g);
  // Both answers are stored as constants, so a cached "no" is zero and stays distinct from a miss,
  // which is nullptr.
  if (tmp != nullptr) return tmp == one;
  unsigned topf = bdpLevel(dd, f), topg = bdpLevel(dd, g);
  unsigned top = topf < topg ? topf : topg;
  BdpNode *fv, *fnv, *gv, *gnv;
  bdp_cofactors(dd, f, top, &fv, &fnv);
  bdp_cofactors(dd, g, top, &gv, &gnv);
  int res = Bdp_bddLeq(dd, fnv, gnv) && Bdp_bddLeq(dd, fv, gv);
  bdpCacheInsert2(dd, bdpOp(Bdp_bddLeq), f, g, res ? one : zero);
  return res;
}

// Accepts a chain of uncomplemented variables in which each else child is false and the last then
// child is true. The constant true passes as the empty cube.
int bdpCheckPositiveCube(BdpManager* dd, BdpNode* cube) {
  if (bdpIsComplement(cube)) return 0;
  while (cube != dd->trueLeaf) {
    if (bdpIsConstant(cube)) return 0;
    if (cube->elseChild != bdpNot(dd->trueLeaf)) return 0;
    if (bdpIsComplement(cube->thenChild)) return 0;
    cube = cube->thenChild;
  }
  return 1;
}

BdpNode* bdpBddExistAbstractRecur(BdpManager* dd, BdpNode* f, BdpNode* cube) {
  BdpNode* one = dd->trueLeaf;
  BdpNode* F = bdpRegular(f);
  if (cube == one || F == one) return f;
  unsigned topf = static_cast<unsigned>(dd->perm[F->index]);
  // Cube variables above f's top variable do not occur in f, and quantifying them changes nothing.
  // With f starting at level 2 and cube variables at levels 0 and 3, the first is dropped.
  while (static_cast<unsigned>(dd->perm[cube->index]) < topf) {
    cube = cube->thenChild;
    if (cube == one) return f;
  }
  bool useCache = F->ref != 1;
  if (useCache) {
    BdpNode* r = bdpCacheLookup2(dd, bdpOp(Bdp_bddExistAbstract), f, cube);
    if (r != nullptr) return r;
  }
  BdpNode* T = bdpNotCond(F->thenChild, bdpIsComplement(f));
  BdpNode* E = bdpNotCond(F->elseChild, bdpIsComplement(f));
  BdpNode* res;
  if (F->index == cube->index) {
    // The disjunction of the two cofactors is already true here, so neither needs to be
    // quantified.
    if (T == one || E == one || T == bdpNot(E)) return one;
    BdpNode* res1 = bdpBddExistAbstractRecur(dd, T, cube->thenChild);
    if (res1 == nullptr) return nullptr;
    if (res1 == one) {
      if (useCache) bdpCacheInsert2(dd, bdpOp(Bdp_bddExistAbstract), f, cube, one);
      return one;
    }
    // The reference keeps res1 alive while the second recursion creates nodes.
    Bdp_Ref(res1);
    BdpNode* res2 = bdpBddExistAbstractRecur(dd, E, cube->thenChild);
    if (res2 == nullptr) {
      Bdp_IterDerefBdd(dd, res1);
      return nullptr;
    }
    Bdp_Ref(res2);
    res = bdpBddAndRecur(dd, bdpNot(res1), bdpNot(res2));
    if (res == nullptr) {
      Bdp_IterDerefBdd(dd, res1);
      Bdp_IterDerefBdd(dd, res2);
      return nullptr;
    }
    res = bdpNot(res);
    // res may share nodes with res1 and res2, so it is referenced before they are released. The
    // final Bdp_Deref drops only that count, as the result is returned without a reference of its
    // own.
    Bdp_Ref(res);
    Bdp_IterDerefBdd(dd, res1);
    Bdp_IterDerefBdd(dd, res2);
    Bdp_Deref(res);
  } else {
    BdpNode* res1 = bdpBddExistAbstractRecur(dd, T, cube);
    if (res1 == nullptr) return nullptr;
    Bdp_Ref(res1);
    BdpNode* res2 = bdpBddExistAbstractRecur(dd, E, cube);
    if (res2 == nullptr) {
      Bdp_IterDerefBdd(dd, res1);
      return nullptr;
    }
    Bdp_Ref(res2);
    res = bdpBddIteRecur(dd, dd->vars[F->index], res1, res2);
    if (res == nullptr) {
      Bdp_IterDerefBdd(dd, res1);
      Bdp_IterDerefBdd(dd, res2);
      return nullptr;
    }
    // The result now holds these two as its parts, so only the extra counts are dropped, without a
    // recursive release.
    Bdp_Deref(res1);
    Bdp_Deref(res2);
  }
  if (useCache) bdpCacheInsert2(dd, bdpOp(Bdp_bddExistAbstract), f, cube, res);
  return res;
}

static bool bdp_positive_cube_or_report(BdpManager* dd, BdpNode* cube) {
  if (bdpCheckPositiveCube(dd, cube)) return true;
  fprintf(dd->err, "Error: Can only abstract positive cubes\n");
  dd->errorCode = BdpInvalidArg;
  return false;
}

BdpNode* Bdp_bddExistAbstract(BdpManager* dd, BdpNode* f, BdpNode* cube) {
  if (!bdp_positive_cube_or_report(dd, cube)) return nullptr;
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddExistAbstractRecur(dd, f, cube));
  return res;
}

BdpNode* Bdp_bddUnivAbstract(BdpManager* dd, BdpNode* f, BdpNode* cube) {
  if (!bdp_positive_cube_or_report(dd, cube)) return nullptr;
  BdpNode* res;
  // f holds for all values of the cube variables exactly when !f holds for none, hence the
  // complement before and after.
  BDP_RETRY(dd, res, bdpBddExistAbstractRecur(dd, bdpNot(f), cube));
  return res == nullptr ? nullptr : bdpNot(res);
}

// Quantifies the cube variables out of f & g while forming the conjunction, so the full product
// need not be built first.
BdpNode* bdpBddAndAbstractRecur(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* cube) {
  BdpNode* one = dd->trueLeaf;
  BdpNode* zero = bdpNot(one);
  if (f == zero || g == zero || f == bdpNot(g)) return zero;
  if (f == one && g == one) return one;
  if (cube == one) return bdpBddAndRecur(dd, f, g);
  if (f == one || f == g) return bdpBddExistAbstractRecur(dd, g, cube);
  if (g == one) return bdpBddExistAbstractRecur(dd, f, cube);
  if (bdp_less(g, f)) {
    BdpNode* tmp = f;
    f = g;
    g = tmp;
  }
  BdpNode* F = bdpRegular(f);
  BdpNode* G = bdpRegular(g);
  unsigned topf = static_cast<unsigned>(dd->perm[F->index]);
  unsigned topg = static_cast<unsigned>(dd->perm[G->index]);
  unsigned top = topf < topg ? topf : topg;
  unsigned topcube = static_cast<unsigned>(dd->perm[cube->index]);
  // Variables above both operands occur in neither and are skipped. Afterwards topcube is at or
  // below top, so equality alone decides whether this level is quantified.
  while (topcube < top) {
    cube = cube->thenChild;
    if (cube == one) return bdpBddAndRecur(dd, f, g);
    topcube = static_cast<unsigned>(dd->perm[cube->index]);
  }
  bool useCache = F->ref != 1 || G->ref != 1;
  if (useCache) {
    BdpNode* r = bdpCacheLookup(dd, BDP_BDD_AND_ABSTRACT_TAG, f, g, cube);
    if (r != nullptr) return r;
  }
  unsigned index = topf == top ? F->index : G->index;
  BdpNode *ft, *fe, *gt, *ge;
  bdp_cofactors(dd, f, top, &ft, &fe);
  bdp_cofactors(dd, g, top, &gt, &ge);
  BdpNode* r;
  if (topcube == top) {
    BdpNode* Cube = cube->thenChild;
    BdpNode* t = bdpBddAndAbstractRecur(dd, ft, gt, Cube);
    if (t == nullptr) return nullptr;
    // The else part cannot add anything to t. If t equals fe, then t is free of the cube
    // variables, and quantifying fe & ge gives something that implies fe, hence t.
    if (t == one || t == fe || t == ge) {
      if (useCache) bdpCacheInsert(dd, BDP_BDD_AND_ABSTRACT_TAG, f, g, cube, t);
      return t;
    }
    Bdp_Ref(t);
    BdpNode* e;
    // With fe == !t, the part of ge inside t is covered by t already, so t | (!t & ge) is t | ge.
    // Quantifying ge alone is then enough.
    if (t == bdpNot(fe))
      e = bdpBddExistAbstractRecur(dd, ge, Cube);
    else if (t == bdpNot(ge))
      e = bdpBddExistAbstractRecur(dd, fe, Cube);
    else
      e = bdpBddAndAbstractRecur(dd, fe, ge, Cube);
    if (e == nullptr) {
      Bdp_IterDerefBdd(dd, t);
      return nullptr;
    }
    // Equal parts need no disjunction; t only gives up its temporary count.
    if (t == e) {
      r = t;
      Bdp_Deref(t);
    } else {
      Bdp_Ref(e);
      r = bdpBddAndRecur(dd, bdpNot(t), bdpNot(e));
      if (r == nullptr) {
        Bdp_IterDerefBdd(dd, t);
        Bdp_IterDerefBdd(dd, e);
        return nullptr;
      }
      r = bdpNot(r);
      Bdp_Ref(r);
      Bdp_DelayedDerefBdd(dd, t);
      Bdp_DelayedDerefBdd(dd, e);
      Bdp_Deref(r);
    }
  } else {
    BdpNode *t, *e;
    if (!bdpBothParts(
            dd, [&] { return bdpBddAndAbstractRecur(dd, ft, gt, cube); },
            [&] { return bdpBddAndAbstractRecur(dd, fe, ge, cube); }, Bdp_IterDerefBdd, &t, &e))
      return nullptr;
    if (bdpIsOperandNode(f, topf == top, ft, fe, t, e))
      r = bdpJoinedAs(f, t, e);
    else if (bdpIsOperandNode(g, topg == top, gt, ge, t, e))
      r = bdpJoinedAs(g, t, e);
    else
      r = bdpBddJoin(dd, static_cast<int>(index), t, e);
    if (r == nullptr) return nullptr;
  }
  if (useCache) bdpCacheInsert(dd, BDP_BDD_AND_ABSTRACT_TAG, f, g, cube, r);
  return r;
}

// The cube must be a conjunction of uncomplemented variables, since the recursion follows only its
// then children. The constant true gives the plain conjunction.
BdpNode* Bdp_bddAndAbstract(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* cube) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddAndAbstractRecur(dd, f, g, cube));
  return res;
}

BdpNode* Bdp_bddAndAbstractLimit(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* cube,
                                 unsigned limit) {
  unsigned saveLimit = dd->maxLive;
  dd->maxLive = bdp_limit_from_now(dd, limit);
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddAndAbstractRecur(dd, f, g, cube));
  dd->maxLive = saveLimit;
  return res;
}

// The result is true where flipping var changes f. f must be regular, because its children are
// read without looking at a complement mark.
BdpNode* bdpBddBooleanDiffRecur(BdpManager* dd, BdpNode* f, BdpNode* var) {
  // f starts below var and so does not depend on it; its difference is false.
  if (bdpLevel(dd, f) > static_cast<unsigned>(dd->perm[var->index])) return bdpNot(dd->trueLeaf);
  if (f->index == var->index) return bdpBddXorRecur(dd, f->thenChild, f->elseChild);
  BdpNode* res = bdpCacheLookup2(dd, bdpOp(bdpBddBooleanDiffRecur), f, var);
  if (res != nullptr) return res;
  BdpNode* res1 = bdpBddBooleanDiffRecur(dd, f->thenChild, var);
  if (res1 == nullptr) return nullptr;
  Bdp_Ref(res1);
  // The complement can be dropped because !a xor !b equals a xor b: a function and its negation
  // have the same difference.
  BdpNode* res2 = bdpBddBooleanDiffRecur(dd, bdpRegular(f->elseChild), var);
  if (res2 == nullptr) {
    Bdp_IterDerefBdd(dd, res1);
    return nullptr;
  }
  Bdp_Ref(res2);
  res = bdpBddIteRecur(dd, dd->vars[f->index], res1, res2);
  if (res == nullptr) {
    Bdp_IterDerefBdd(dd, res1);
    Bdp_IterDerefBdd(dd, res2);
    return nullptr;
  }
  Bdp_Deref(res1);
  Bdp_Deref(res2);
  bdpCacheInsert2(dd, bdpOp(bdpBddBooleanDiffRecur), f, var, res);
  return res;
}

BdpNode* Bdp_bddBooleanDiff(BdpManager* dd, BdpNode* f, int x) {
  // No function depends on a variable that does not exist yet, so the difference is false.
  if (x >= dd->size) return bdpNot(dd->trueLeaf);
  BdpNode* var = dd->vars[x];
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddBooleanDiffRecur(dd, bdpRegular(f), var));
  return res;
}

// Removes from cube a the variables that also occur in b. For a = x0 x1 x3 and b = x1 x2, in that
// order, x0 is kept, x1 is dropped from both, x2 is skipped in b, x3 is kept, and the result is x0
// x3.
BdpNode* bdp_bddCubeDiffRecur(BdpManager* dd, BdpNode* a, BdpNode* b) {
  BdpNode* one = dd->trueLeaf;
  BdpNode* zero = bdpNot(one);
  for (;;) {
    if (a == zero || b == zero) {
      dd->fatalErrorFun(dd, dd->err, "bdp_bddCubeDiff: f == FALSE || g == FALSE", dd->env);
      return nullptr;
    }
    if (a == one) return one;
    unsigned la = bdpLevel(dd, a), lb = bdpLevel(dd, b);
    // The top variable of a lies above all that remains of b, so it belongs to the result and the
    // loop ends to build its node.
    if (la < lb) break;
    if (la == lb) {
      a = a->thenChild;
      b = b->thenChild;
    } else {
      b = b->thenChild;
    }
  }
  BdpNode* r = bdp_bddCubeDiffRecur(dd, a->thenChild, b);
  if (r == nullptr) return nullptr;
  if (r == zero) return r;
  Bdp_Ref(r);
  // The new node keeps the cube form: r on the then side and false on the else side.
  BdpNode* res = bdpUniqueInter(dd, static_cast<int>(a->index), r, zero);
  if (res == nullptr) {
    Bdp_RecursiveDeref(dd, r);
    return nullptr;
  }
  Bdp_Deref(r);
  return res;
}

BdpNode* Bdp_bddCubeDiff(BdpManager* dd, BdpNode* a, BdpNode* b) {
  if (!bdpCheckPositiveCube(dd, a)) {
    fprintf(dd->err, "Error: (arg_1) Can only abstract positive cubes\n");
    return nullptr;
  }
  if (!bdpCheckPositiveCube(dd, b)) {
    fprintf(dd->err, "Error: (arg_2) Can only abstract positive cubes\n");
    return nullptr;
  }
  BdpNode* res;
  BDP_RETRY(dd, res, bdp_bddCubeDiffRecur(dd, a, b));
  return res;
}

// The lowest bit of next serves as the visited mark, which works because aligned node addresses
// leave it zero. While the mark is set, next must not be followed as a pointer.
static inline bool bdp_marked(BdpNode* n) {
  return (reinterpret_cast<uintptr_t>(n->next) & 1);
}
static inline void bdp_set_mark(BdpNode* n) {
  n->next = reinterpret_cast<BdpNode*>(reinterpret_cast<uintptr_t>(n->next) | 1);
}

static void bdp_lowest_walk(BdpManager* dd, BdpNode* f, int* max) {
  // Stopping at marked nodes visits a shared subgraph once, so the walk grows with the number of
  // nodes and not of paths.
  if (bdpIsConstant(f) || bdp_marked(f)) return;
  bdp_set_mark(f);
  int level = dd->perm[f->index];
  if (level > *max) *max = level;
  bdp_lowest_walk(dd, f->thenChild, max);
  bdp_lowest_walk(dd, bdpRegular(f->elseChild), max);
}

int Bdp_BddGetLowestVar(BdpManager* dd, BdpNode* f) {
  int max = 0;
  f = bdpRegular(f);
  bdp_lowest_walk(dd, f, &max);
  // The marks have to go before other code uses the next fields.
  ddClearFlag(f);
  // The walk yields a level, the largest perm value found, which is translated back to a variable
  // index.
  return Bdp_ReadInvPerm(dd, max);
}
