// Generalized cofactors, restriction, essential variables and literal sets.
#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

// Simplifies decision diagrams against a care set and extracts literals from them, for BDDs with
// complemented edges and for ADDs without. The recursive steps share the manager's cache, variable
// order and reordered flag, and the public entries rerun them when a reordering cuts a pass short.
// Constrain and both restricts meet in bdp_care_split, which calls back into the step that called
// it. The decomposition is built on constrain, and the search for essential literals on literal
// set intersection. Steps return results without a reference, so a caller must reference what it
// keeps before it creates more nodes; null means failure.
void bdpGetBranches(BdpNode* g, BdpNode** g1, BdpNode** g0) {
  BdpNode* G = bdpRegular(g);
  bool c = bdpIsComplement(g);
  *g1 = bdpNotCond(G->thenChild, c);
  *g0 = bdpNotCond(G->elseChild, c);
}

// A cube has a FALSE branch at each node, so the walk follows the other branch until a leaf. For x
// AND NOT y it goes from x to NOT y to TRUE and returns 1; for x OR y the first node has branches
// TRUE and y, neither FALSE, so it returns 0. The FALSE constant skips the loop and returns 0.
int bdpCheckCube(BdpManager* dd, BdpNode* g) {
  BdpNode* zero = bdpNot(dd->trueLeaf);
  while (!bdpIsConstant(g)) {
    BdpNode *t, *e;
    bdpGetBranches(g, &t, &e);
    if (t == zero)
      g = e;
    else if (e == zero)
      g = t;
    else
      return 0;
  }
  return g == dd->trueLeaf;
}

// The recursion to call back for one side of a split. Its result comes back unreferenced, or null
// on failure.
typedef BdpNode* (*BdpCareStep)(BdpManager* dd, BdpNode* f, BdpNode* c);

// The step shared by constrain and restrict once f (regular) and the care
// set are split on the top variable: where a cofactor of the care set is
// FALSE the other side alone is the answer (not cacheable).
// ADD restriction shares it (add set): a constant cofactor of its care set
// counts as TRUE only when it is the TRUE leaf.
static BdpNode* bdp_care_split(BdpManager* dd, BdpCareStep step, int index, BdpNode* fv,
                               BdpNode* fnv, BdpNode* cv, BdpNode* cnv, bool* cacheable,
                               bool add = false) {
  BdpNode* one = dd->trueLeaf;
  *cacheable = false;
  BdpNode* t;
  // Example: constraining x AND y by x gives cv TRUE and cnv FALSE, so t is y and y is returned
  // with no node for x.
  if (!bdpIsConstant(cv)) {
    t = step(dd, fv, cv);
    if (t == nullptr) return nullptr;
  } else if (cv == one) {
    t = fv;
  } else {
    // Nothing has been referenced yet, so the result of the other side can be passed straight
    // through, null included.
    return cnv == one ? fnv : step(dd, fnv, cnv);
  }
  Bdp_Ref(t);
  BdpNode* e;
  if (!bdpIsConstant(cnv)) {
    e = step(dd, fnv, cnv);
    if (e == nullptr) {
      // A failed second half must give back the first half's reference, otherwise t would never be
      // reclaimed.
      Bdp_IterDerefBdd(dd, t);
      return nullptr;
    }
  } else if (cnv == one) {
    e = fnv;
  } else {
    // Bdp_Deref only lowers the count. Bdp_IterDerefBdd could free t here, although it is the
    // result.
    Bdp_Deref(t);
    return t;
  }
  Bdp_Ref(e);
  *cacheable = true;
  // The references on t and e go to the join; nothing here releases them afterwards.
  return add ? bdpAddJoin(dd, index, t, e) : bdpBddJoin(dd, index, t, e);
}

// Maps f to a function that agrees with f wherever c is TRUE. It splits on the higher top variable
// of f and c, so variables found only in c can enter the result, which the restrict step avoids.
BdpNode* bdpBddConstrainRecur(BdpManager* dd, BdpNode* f, BdpNode* c) {
  BdpNode* one = dd->trueLeaf;
  BdpNode* zero = bdpNot(one);
  // These terminal cases must come before the cache lookup and the split: below them f and c are
  // both non-constant, so their children can be read.
  if (c == one) return f;
  if (c == zero) return zero;
  if (bdpIsConstant(f)) return f;
  if (f == c) return one;
  if (f == bdpNot(c)) return zero;
  // Constraining NOT f gives the complement of constraining f, so only the regular f is used as a
  // key and both polarities share one cache entry. c keeps its complement bit, because c and NOT c
  // are different care sets.
  bool comple = bdpIsComplement(f);
  f = bdpRegular(f);
  BdpNode* r = bdpCacheLookup2(dd, bdpOp(Bdp_bddConstrain), f, c);
  if (r != nullptr) return bdpNotCond(r, comple);
  unsigned topf = static_cast<unsigned>(dd->perm[f->index]);
  unsigned topc = bdpLevel(dd, c);
  unsigned top = topf < topc ? topf : topc;
  unsigned index = top == topf ? f->index : bdpRegular(c)->index;
  BdpNode *fv, *fnv, *cv, *cnv;
  if (topf == top) {
    fv = f->thenChild;
    fnv = f->elseChild;
  } else {
    // f does not depend on the top variable, so both of its cofactors are f itself.
    fv = fnv = f;
  }
  if (topc == top) {
    bdpGetBranches(c, &cv, &cnv);
  } else {
    cv = cnv = c;
  }
  bool cacheable;
  r = bdp_care_split(dd, bdpBddConstrainRecur, static_cast<int>(index), fv, fnv, cv, cnv,
                     &cacheable);
  if (r == nullptr) return nullptr;
  if (cacheable) bdpCacheInsert2(dd, bdpOp(Bdp_bddConstrain), f, c, r);
  return bdpNotCond(r, comple);
}

BdpNode* Bdp_bddConstrain(BdpManager* dd, BdpNode* f, BdpNode* c) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddConstrainRecur(dd, f, c));
  return res;
}

// Works like constrain except when c's top variable lies above f's. That variable is then removed
// from c instead of being split on, so it cannot enter the result.
static BdpNode* bdpBddRestrictRecur(BdpManager* dd, BdpNode* f, BdpNode* c) {
  BdpNode* one = dd->trueLeaf;
  BdpNode* zero = bdpNot(one);
  if (c == one) return f;
  if (c == zero) return zero;
  if (bdpIsConstant(f)) return f;
  if (f == c) return one;
  if (f == bdpNot(c)) return zero;
  bool comple = bdpIsComplement(f);
  f = bdpRegular(f);
  BdpNode* r = bdpCacheLookup2(dd, bdpOp(Bdp_bddRestrict), f, c);
  if (r != nullptr) return bdpNotCond(r, comple);
  unsigned topf = static_cast<unsigned>(dd->perm[f->index]);
  unsigned topc = bdpLevel(dd, c);
  if (topc < topf) {
    // c's top variable is not in f: quantify it out of the care set.
    BdpNode *cv, *cnv;
    bdpGetBranches(c, &cv, &cnv);
    // By De Morgan, NOT(NOT cv AND NOT cnv) is cv OR cnv. With c equal to "if x then y else z", d
    // becomes y OR z.
    BdpNode* d = bdpBddAndRecur(dd, bdpNot(cv), bdpNot(cnv));
    if (d == nullptr) return nullptr;
    d = bdpNot(d);
    Bdp_Ref(d);
    r = bdpBddRestrictRecur(dd, f, d);
    if (r == nullptr) {
      Bdp_IterDerefBdd(dd, d);
      return nullptr;
    }
    // r may share nodes with d, so it needs its own reference before d is released. The plain
    // Bdp_Deref then hands it back unreferenced but alive.
    Bdp_Ref(r);
    Bdp_IterDerefBdd(dd, d);
    Bdp_Deref(r);
    bdpCacheInsert2(dd, bdpOp(Bdp_bddRestrict), f, c, r);
    return bdpNotCond(r, comple);
  }
  BdpNode* fv = f->thenChild;
  BdpNode* fnv = f->elseChild;
  BdpNode *cv, *cnv;
  // Here c's top is level with f's or below it, so the split is always on f's variable. A lower c
  // is the same on both sides.
  if (topc == topf)
    bdpGetBranches(c, &cv, &cnv);
  else
    cv = cnv = c;
  bool cacheable;
  r = bdp_care_split(dd, bdpBddRestrictRecur, static_cast<int>(f->index), fv, fnv, cv, cnv,
                     &cacheable);
  if (r == nullptr) return nullptr;
  if (cacheable) bdpCacheInsert2(dd, bdpOp(Bdp_bddRestrict), f, c, r);
  return bdpNotCond(r, comple);
}

// Removes the variables that only c has in one quantification before recursing, then keeps the
// result only if it is smaller. The return value is unreferenced, and may be f itself.
BdpNode* Bdp_bddRestrict(BdpManager* dd, BdpNode* f, BdpNode* c) {
  BdpNode* one = dd->trueLeaf;
  BdpNode* zero = bdpNot(one);
  if (c == zero) return zero;
  if (bdpIsConstant(f)) return f;
  if (f == c) return one;
  if (f == bdpNot(c)) return zero;
  BdpNode *common, *onlyF, *onlyC;
  if (!Bdp_ClassifySupport(dd, f, c, &common, &onlyF, &onlyC)) return nullptr;
  Bdp_Ref(common);
  Bdp_Ref(onlyF);
  Bdp_Ref(onlyC);
  Bdp_IterDerefBdd(dd, onlyF);
  // With no variable in common, c says nothing about f that could simplify it. This also covers c
  // being TRUE.
  if (common == one) {
    Bdp_IterDerefBdd(dd, common);
    Bdp_IterDerefBdd(dd, onlyC);
    return f;
  }
  Bdp_IterDerefBdd(dd, common);
  // onlyC is the cube of variables to quantify, so it has to stay referenced until the abstraction
  // is done.
  BdpNode* cplus = Bdp_bddExistAbstract(dd, c, onlyC);
  if (cplus == nullptr) {
    Bdp_IterDerefBdd(dd, onlyC);
    return nullptr;
  }
  Bdp_Ref(cplus);
  Bdp_IterDerefBdd(dd, onlyC);
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddRestrictRecur(dd, f, cplus));
  if (res == nullptr) {
    Bdp_IterDerefBdd(dd, cplus);
    return nullptr;
  }
  Bdp_Ref(res);
  Bdp_IterDerefBdd(dd, cplus);
  // Never larger than f: on no gain f itself is the answer.
  if (Bdp_DagSize(res) >= Bdp_DagSize(f)) {
    // A result of equal size is dropped too, so callers get the original node back unless there is
    // a real gain.
    Bdp_IterDerefBdd(dd, res);
    return f;
  }
  Bdp_Deref(res);
  return res;
}

// The ADD form of restrict. ADDs have no complemented edges, so TRUE and FALSE are two separate
// leaves, children are read directly and no polarity is carried through the cache.
static BdpNode* bdpAddRestrictRecur(BdpManager* dd, BdpNode* f, BdpNode* c) {
  BdpNode* T = dd->trueLeaf;
  BdpNode* F = dd->falseLeaf;
  if (c == T) return f;
  if (c == F) return F;
  if (bdpIsConstant(f)) return f;
  if (f == c) return T;
  BdpNode* r = bdpCacheLookup2(dd, bdpOp(Bdp_addRestrict), f, c);
  if (r != nullptr) return r;
  unsigned topf = static_cast<unsigned>(dd->perm[f->index]);
  unsigned topc = bdpLevel(dd, c);
  if (topc < topf) {
    // Same quantification as in the BDD step, but done with an ADD OR because c is a 0-1 ADD here.
    BdpNode* d = bdp_addOrRecur(dd, c->thenChild, c->elseChild);
    if (d == nullptr) return nullptr;
    Bdp_Ref(d);
    r = bdpAddRestrictRecur(dd, f, d);
    if (r == nullptr) {
      Bdp_RecursiveDeref(dd, d);
      return nullptr;
    }
    Bdp_Ref(r);
    Bdp_RecursiveDeref(dd, d);
    Bdp_Deref(r);
    bdpCacheInsert2(dd, bdpOp(Bdp_addRestrict), f, c, r);
    return r;
  }
  BdpNode* fv = f->thenChild;
  BdpNode* fnv = f->elseChild;
  BdpNode* cv = topc == topf ? c->thenChild : c;
  BdpNode* cnv = topc == topf ? c->elseChild : c;
  bool cacheable;
  r = bdp_care_split(dd, bdpAddRestrictRecur, static_cast<int>(f->index), fv, fnv, cv, cnv,
                     &cacheable, true);
  if (r == nullptr) return nullptr;
  if (!cacheable) return r;
  bdpCacheInsert2(dd, bdpOp(Bdp_addRestrict), f, c, r);
  return r;
}

// Skips the recursion when f and c share no variable, and returns f when restriction brings no
// reduction in size.
BdpNode* Bdp_addRestrict(BdpManager* dd, BdpNode* f, BdpNode* c) {
  BdpNode* supF = Bdp_Support(dd, f);
  if (supF == nullptr) return nullptr;
  Bdp_Ref(supF);
  BdpNode* supC = Bdp_Support(dd, c);
  if (supC == nullptr) {
    // Supports are BDD cubes even though f and c are ADDs, hence the BDD release here and
    // Bdp_RecursiveDeref for the ADD result below.
    Bdp_IterDerefBdd(dd, supF);
    return nullptr;
  }
  Bdp_Ref(supC);
  BdpNode* common = Bdp_bddLiteralSetIntersection(dd, supF, supC);
  if (common == nullptr) {
    Bdp_IterDerefBdd(dd, supF);
    Bdp_IterDerefBdd(dd, supC);
    return nullptr;
  }
  Bdp_Ref(common);
  Bdp_IterDerefBdd(dd, supF);
  Bdp_IterDerefBdd(dd, supC);
  // The comparison is made before the release, while common is still known to be alive.
  bool none = common == dd->trueLeaf;
  Bdp_IterDerefBdd(dd, common);
  if (none) return f;
  BdpNode* res;
  BDP_RETRY(dd, res, bdpAddRestrictRecur(dd, f, c));
  if (res == nullptr) return nullptr;
  if (Bdp_DagSize(res) >= Bdp_DagSize(f)) {
    // The result arrives unreferenced, so it is given one reference for Bdp_RecursiveDeref to take
    // away and reclaim the unused nodes.
    Bdp_Ref(res);
    Bdp_RecursiveDeref(dd, res);
    return f;
  }
  return res;
}

// Quantifies the top variable out of f, decomposes that projection first, then stores f
// constrained by it under the top variable's index. For f = x AND y with x on top, the projection
// is y, so decomp gets y for y, then (x AND y) constrained by y, which is x.
static int bdpBddConstrainDecompRecur(BdpManager* dd, BdpNode* f, BdpNode** decomp) {
  if (bdpIsConstant(f)) return 1;
  BdpNode* F = bdpRegular(f);
  BdpNode *fv, *fnv;
  bdpGetBranches(f, &fv, &fnv);
  BdpNode* fAbs = bdpBddAndRecur(dd, bdpNot(fv), bdpNot(fnv));
  if (fAbs == nullptr) return 0;
  fAbs = bdpNot(fAbs);
  Bdp_Ref(fAbs);
  if (!bdpBddConstrainDecompRecur(dd, fAbs, decomp)) {
    Bdp_IterDerefBdd(dd, fAbs);
    return 0;
  }
  BdpNode* result = bdpBddConstrainRecur(dd, f, fAbs);
  if (result == nullptr) {
    Bdp_IterDerefBdd(dd, fAbs);
    return 0;
  }
  Bdp_Ref(result);
  // The array takes over the reference made just above, so only fAbs is released.
  decomp[F->index] = result;
  Bdp_IterDerefBdd(dd, fAbs);
  return 1;
}

// Returns an array indexed by variable, one referenced BDD per entry. The caller owns both the
// array and those references.
BdpNode** Bdp_bddConstrainDecomp(BdpManager* dd, BdpNode* f) {
  BdpNode** decomp =
      static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * (dd->size > 0 ? dd->size : 1)));
  if (decomp == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  for (int i = 0; i < dd->size; i++) decomp[i] = nullptr;
  int res;
  do {
    dd->reordered = 0;
    // A pass cut short by reordering may have filled some entries already. They are released
    // before the next pass overwrites them.
    for (int i = 0; i < dd->size; i++) {
      if (decomp[i] != nullptr) {
        Bdp_IterDerefBdd(dd, decomp[i]);
        decomp[i] = nullptr;
      }
    }
    res = bdpBddConstrainDecompRecur(dd, f, decomp);
  } while (dd->reordered == 1);
  if (res == 0) {
    for (int i = 0; i < dd->size; i++)
      if (decomp[i] != nullptr) Bdp_IterDerefBdd(dd, decomp[i]);
    MMfree(decomp);
    return nullptr;
  }
  for (int i = 0; i < dd->size; i++) {
    // Variables that never came to the top of a projection get TRUE, referenced like the others so
    // that the caller can release entries uniformly.
    if (decomp[i] == nullptr) {
      decomp[i] = dd->trueLeaf;
      Bdp_Ref(decomp[i]);
    }
  }
  return decomp;
}

// FALSE is the complemented TRUE leaf in a BDD but a leaf of its own in an ADD. Testing both lets
// the essential search serve either kind.
static inline bool bdp_zero(BdpManager* dd, BdpNode* f) {
  return f == bdpNot(dd->trueLeaf) || f == dd->falseLeaf;
}

// Builds the cube of literals that f implies; TRUE stands for the empty set. For x AND (y OR z)
// the else branch is FALSE, so x is essential, and y OR z adds nothing, which gives x.
static BdpNode* ddFindEssentialRecur(BdpManager* dd, BdpNode* f) {
  BdpNode* one = dd->trueLeaf;
  if (bdpIsConstant(f)) return one;
  BdpNode* res = bdpCacheLookup1(dd, bdpOp(Bdp_FindEssential), f);
  if (res != nullptr) return res;
  BdpNode *T, *E;
  bdpGetBranches(f, &T, &E);
  int index = static_cast<int>(bdpRegular(f)->index);
  BdpNode* x = dd->vars[index];
  if (bdpIsConstant(T) && !bdp_zero(dd, T)) {
    res = bdp_zero(dd, E) ? x : one;
  } else if (bdp_zero(dd, T)) {
    if (bdpIsConstant(E)) {
      res = bdpNot(x);
    } else {
      BdpNode* essE = ddFindEssentialRecur(dd, E);
      if (essE == nullptr) return nullptr;
      Bdp_Ref(essE);
      // The node "if x then TRUE else NOT essE", complemented, is NOT x AND essE. Building it this
      // way keeps the then edge regular.
      res = bdpUniqueInter(dd, index, one, bdpNot(essE));
      if (res == nullptr) {
        Bdp_IterDerefBdd(dd, essE);
        return nullptr;
      }
      res = bdpNot(res);
      // essE now hangs below the new node, so only the extra count is dropped.
      Bdp_Deref(essE);
    }
  } else if (bdp_zero(dd, E)) {
    BdpNode* essT = ddFindEssentialRecur(dd, T);
    if (essT == nullptr) return nullptr;
    Bdp_Ref(essT);
    res = bdpBddAndRecur(dd, x, essT);
    if (res == nullptr) {
      Bdp_IterDerefBdd(dd, essT);
      return nullptr;
    }
    Bdp_Ref(res);
    Bdp_IterDerefBdd(dd, essT);
    Bdp_Deref(res);
  } else if (!bdpIsConstant(E)) {
    BdpNode* essT = ddFindEssentialRecur(dd, T);
    if (essT == nullptr) return nullptr;
    // An empty set on one side makes the intersection empty, so the else branch need not be
    // searched.
    if (essT == one) {
      res = one;
    } else {
      Bdp_Ref(essT);
      BdpNode* essE = ddFindEssentialRecur(dd, E);
      if (essE == nullptr) {
        Bdp_IterDerefBdd(dd, essT);
        return nullptr;
      }
      Bdp_Ref(essE);
      res = bdpBddLiteralSetIntersectionRecur(dd, essT, essE);
      if (res == nullptr) {
        Bdp_IterDerefBdd(dd, essT);
        Bdp_IterDerefBdd(dd, essE);
        return nullptr;
      }
      Bdp_Ref(res);
      Bdp_IterDerefBdd(dd, essT);
      Bdp_IterDerefBdd(dd, essE);
      Bdp_Deref(res);
    }
  } else {
    // The else branch is a non-zero constant, so f can hold with x at 0 without any other literal
    // being forced.
    res = one;
  }
  bdpCacheInsert1(dd, bdpOp(Bdp_FindEssential), f, res);
  return res;
}

BdpNode* Bdp_FindEssential(BdpManager* dd, BdpNode* f) {
  BdpNode* res;
  BDP_RETRY(dd, res, ddFindEssentialRecur(dd, f));
  return res;
}

// A literal is essential when f implies it, so this is a single containment test and builds no
// cube. Phase 0 asks about the negative literal, any other value about the positive one.
int Bdp_bddIsVarEssential(BdpManager* dd, BdpNode* f, int id, int phase) {
  BdpNode* var = Bdp_bddIthVar(dd, id);
  if (var == nullptr) return 0;
  return Bdp_bddLeq(dd, f, bdpNotCond(var, phase == 0));
}

// Both arguments must be cubes. Keeps the literals that occur in both with the same phase: x AND
// NOT y AND z with x AND y AND z gives x AND z.
BdpNode* bdpBddLiteralSetIntersectionRecur(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* one = dd->trueLeaf;
  BdpNode* zero = bdpNot(one);
  if (f == g) return f;
  BdpNode* F = bdpRegular(f);
  BdpNode* G = bdpRegular(g);
  // Same node with opposite complement bits, as with x and NOT x: no literal is shared.
  if (F == G) return one;
  BdpNode *fc = nullptr, *gc = nullptr;
  int phasef = 1, phaseg = 1;
  // Walk both cubes down to a common top level.
  for (;;) {
    unsigned topf = bdpLevel(dd, F), topg = bdpLevel(dd, G);
    if (topf == topg) break;
    // The cube with the higher top holds a variable the other lacks, so that literal is skipped by
    // moving to its non-FALSE branch.
    if (topf < topg) {
      BdpNode *t, *e;
      bdpGetBranches(f, &t, &e);
      f = t == zero ? e : t;
      F = bdpRegular(f);
    } else {
      BdpNode *t, *e;
      bdpGetBranches(g, &t, &e);
      g = t == zero ? e : t;
      G = bdpRegular(g);
    }
  }
  if (F == one) return one;
  // Looked up only after the walk, so pairs that differ just in skipped literals share an entry.
  BdpNode* res = bdpCacheLookup2(dd, bdpOp(Bdp_bddLiteralSetIntersection), f, g);
  if (res != nullptr) return res;
  BdpNode *t, *e;
  bdpGetBranches(f, &t, &e);
  if (t == zero) {
    phasef = 0;
    fc = e;
  } else {
    fc = t;
  }
  bdpGetBranches(g, &t, &e);
  if (t == zero) {
    phaseg = 0;
    gc = e;
  } else {
    gc = t;
  }
  BdpNode* tmp = bdpBddLiteralSetIntersectionRecur(dd, fc, gc);
  if (tmp == nullptr) return nullptr;
  // The variable occurs in both cubes but with opposite phases, so it is left out.
  if (phasef != phaseg) {
    res = tmp;
  } else {
    Bdp_Ref(tmp);
    BdpNode* lit = bdpNotCond(dd->vars[F->index], phasef == 0);
    res = bdpBddAndRecur(dd, lit, tmp);
    if (res == nullptr) {
      Bdp_IterDerefBdd(dd, tmp);
      return nullptr;
    }
    Bdp_Ref(res);
    Bdp_IterDerefBdd(dd, tmp);
    Bdp_Deref(res);
  }
  bdpCacheInsert2(dd, bdpOp(Bdp_bddLiteralSetIntersection), f, g, res);
  return res;
}

BdpNode* Bdp_bddLiteralSetIntersection(BdpManager* dd, BdpNode* f, BdpNode* g) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddLiteralSetIntersectionRecur(dd, f, g));
  return res;
}

int Bdp_ReadIthClause(BdpTlcInfo* tlc, int i, unsigned* var1, unsigned* var2, int* phase1,
                      int* phase2) {
  if (tlc == nullptr || tlc->vars == nullptr || tlc->phases == nullptr) return 0;
  // A negative i turns into a very large unsigned value and is rejected by the same test. The
  // outputs are not written when 0 is returned.
  if (static_cast<unsigned>(i) >= tlc->cnt) return 0;
  *var1 = tlc->vars[2 * i];
  *var2 = tlc->vars[2 * i + 1];
  // Phases are packed 64 to a word, two per clause. For i = 40 the bits are 80 and 81, which are
  // bits 16 and 17 of word 1.
  unsigned b1 = 2u * static_cast<unsigned>(i), b2 = b1 + 1;
  *phase1 = static_cast<int>((tlc->phases[b1 / 64] >> (b1 % 64)) & 1);
  *phase2 = static_cast<int>((tlc->phases[b2 / 64] >> (b2 % 64)) & 1);
  return 1;
}

void Bdp_tlcInfoFree(BdpTlcInfo* t) {
  if (t == nullptr) return;
  MMfree(t->vars);
  MMfree(t->phases);
  MMfree(t);
}

BdpNode* Bdp_bddSqueeze(BdpManager*, BdpNode* l, BdpNode* u) {
  if (l == u) return l;
  bdpNotProvided(__func__);
}
