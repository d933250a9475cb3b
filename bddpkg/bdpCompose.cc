// Composition, vector composition, permutation and the variable map.
#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

// Replaces variables in BDDs and ADDs by functions or by other variables. Single composition and
// the variable map keep results in the manager's cache, where the two tags here separate BDD from
// ADD entries. Vector composition and permutation depend on a caller's array that cannot be a
// cache key, so they use a hash table that lives for one pass of bdp_memo_retry. Swapping builds a
// permutation and hands it to the permute entries. The recursions rebuild bottom up: transform
// both children, then combine them under the replacement of the node's variable.
enum { BDP_BDD_COMPOSE_TAG = 0x2e, BDP_ADD_COMPOSE_TAG = 0x42 };

// Substitutes g for the variable of proj, splitting f and g together until f reaches that
// variable's level. With order x, y, z, replacing y by z in x AND y gives z on the then side and
// FALSE on the else side, so the result is x AND z.
static BdpNode* bdpBddComposeRecur(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* proj) {
  unsigned v = static_cast<unsigned>(dd->perm[proj->index]);
  BdpNode* F = bdpRegular(f);
  unsigned topf = bdpLevel(dd, F);
  // Levels only increase downwards, so an f that starts below v cannot contain the variable.
  if (topf > v) return f;
  bool comple = bdpIsComplement(f);
  // Composition commutes with complement of f, so the regular F is the key. g keeps its sign,
  // since NOT g is a different substitution.
  BdpNode* r = bdpCacheLookup(dd, BDP_BDD_COMPOSE_TAG, F, g, proj);
  if (r != nullptr) return bdpNotCond(r, comple);
  if (topf == v) {
    // By now g has been cofactored along the same path as f, so it simply selects between the two
    // children.
    r = bdpBddIteRecur(dd, g, F->thenChild, F->elseChild);
    if (r == nullptr) return nullptr;
  } else {
    BdpNode* G = bdpRegular(g);
    unsigned topg = bdpLevel(dd, G);
    unsigned top = topf < topg ? topf : topg;
    unsigned index = top == topf ? F->index : G->index;
    BdpNode *f1, *f0, *g1, *g0;
    if (topf == top) {
      f1 = F->thenChild;
      f0 = F->elseChild;
    } else {
      f1 = f0 = F;
    }
    if (topg == top) {
      // g's complement bit has to be pushed onto its children, while f's was taken off above and
      // goes back on at the return.
      g1 = bdpNotCond(G->thenChild, bdpIsComplement(g));
      g0 = bdpNotCond(G->elseChild, bdpIsComplement(g));
    } else {
      g1 = g0 = g;
    }
    BdpNode* t = bdpBddComposeRecur(dd, f1, g1, proj);
    if (t == nullptr) return nullptr;
    Bdp_Ref(t);
    BdpNode* e = bdpBddComposeRecur(dd, f0, g0, proj);
    if (e == nullptr) {
      Bdp_IterDerefBdd(dd, t);
      return nullptr;
    }
    Bdp_Ref(e);
    r = bdpBddIteRecur(dd, dd->vars[index], t, e);
    if (r == nullptr) {
      Bdp_IterDerefBdd(dd, t);
      Bdp_IterDerefBdd(dd, e);
      return nullptr;
    }
    // r is referenced before t and e are released because it may share their nodes. The final
    // Bdp_Deref returns it unreferenced without freeing it.
    Bdp_Ref(r);
    Bdp_IterDerefBdd(dd, t);
    Bdp_IterDerefBdd(dd, e);
    Bdp_Deref(r);
  }
  bdpCacheInsert(dd, BDP_BDD_COMPOSE_TAG, F, g, proj, r);
  return bdpNotCond(r, comple);
}

BdpNode* Bdp_bddCompose(BdpManager* dd, BdpNode* f, BdpNode* g, int v) {
  // An index outside the existing variables gives null without touching errorCode.
  if (v < 0 || v >= dd->size) return nullptr;
  BdpNode* proj = dd->vars[v];
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddComposeRecur(dd, f, g, proj));
  return res;
}

// Follows the BDD version without the complement handling, since ADD edges carry no sign.
static BdpNode* bdpAddComposeRecur(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* proj) {
  unsigned v = static_cast<unsigned>(dd->perm[proj->index]);
  unsigned topf = bdpLevel(dd, f);
  if (topf > v) return f;
  BdpNode* r = bdpCacheLookup(dd, BDP_ADD_COMPOSE_TAG, f, g, proj);
  if (r != nullptr) return r;
  if (topf == v) {
    r = bdpAddIteRecur(dd, g, f->thenChild, f->elseChild);
    if (r == nullptr) return nullptr;
  } else {
    unsigned topg = bdpLevel(dd, g);
    unsigned top = topf < topg ? topf : topg;
    unsigned index = top == topf ? f->index : g->index;
    BdpNode* f1 = topf == top ? f->thenChild : f;
    BdpNode* f0 = topf == top ? f->elseChild : f;
    BdpNode* g1 = topg == top ? g->thenChild : g;
    BdpNode* g0 = topg == top ? g->elseChild : g;
    // The two branches are passed as callables, so no references on partial results are handled
    // here.
    r = bdpAddBuild(
        dd, static_cast<int>(index), [&] { return bdpAddComposeRecur(dd, f1, g1, proj); },
        [&] { return bdpAddComposeRecur(dd, f0, g0, proj); });
    if (r == nullptr) return nullptr;
  }
  bdpCacheInsert(dd, BDP_ADD_COMPOSE_TAG, f, g, proj, r);
  return r;
}

BdpNode* Bdp_addCompose(BdpManager* dd, BdpNode* f, BdpNode* g, int v) {
  if (v < 0 || v >= dd->size) return nullptr;
  BdpNode* proj = dd->vars[v];
  BdpNode* res;
  BDP_RETRY(dd, res, bdpAddComposeRecur(dd, f, g, proj));
  return res;
}

// Stores a memo result unless the node is used once only.
static bool bdp_memo_store(BdpManager* dd, BdpHashTable* table, BdpNode* F, BdpNode* r) {
  // A node with a single reference is reached by one parent only, so its result would not be asked
  // for again.
  if (F->ref == 1) return true;
  // The count is the number of further visits expected: with 3 references, the first visit stores
  // the result and 2 remain. A saturated reference count is no longer exact, so the entry is given
  // an unlimited count.
  intptr_t count = F->ref == BDP_MAXREF ? INTPTR_MAX : static_cast<intptr_t>(F->ref) - 1;
  if (bdpHashTableInsert1(table, F, r, count)) return true;
  // The caller has already referenced r and returns null at once on false, so that reference is
  // dropped here.
  Bdp_RecursiveDeref(dd, r);
  return false;
}

// Replaces all variables at once: the children are composed first, and the results are never
// composed again. So a vector that exchanges x and y works as expected.
static BdpNode* bdpBddVectorComposeRecur(BdpManager* dd, BdpHashTable* table, BdpNode* f,
                                         BdpNode** vector, int deepest) {
  BdpNode* F = bdpRegular(f);
  // Below the deepest replaced level nothing changes. The test on a negative deepest is needed
  // because -1 cast to unsigned would be the largest value and the comparison would never stop the
  // recursion.
  if (bdpLevel(dd, F) > static_cast<unsigned>(deepest) || deepest < 0) return f;
  BdpNode* r = bdpHashTableLookup1(table, F);
  if (r != nullptr) return bdpNotCond(r, bdpIsComplement(f));
  BdpNode* t = bdpBddVectorComposeRecur(dd, table, F->thenChild, vector, deepest);
  if (t == nullptr) return nullptr;
  Bdp_Ref(t);
  BdpNode* e = bdpBddVectorComposeRecur(dd, table, F->elseChild, vector, deepest);
  if (e == nullptr) {
    Bdp_IterDerefBdd(dd, t);
    return nullptr;
  }
  Bdp_Ref(e);
  // vector[F->index] can be any function, with variables above or below those of t and e, so a
  // full ITE is needed rather than a plain node.
  r = bdpBddIteRecur(dd, vector[F->index], t, e);
  if (r == nullptr) {
    Bdp_IterDerefBdd(dd, t);
    Bdp_IterDerefBdd(dd, e);
    return nullptr;
  }
  Bdp_Ref(r);
  Bdp_IterDerefBdd(dd, t);
  Bdp_IterDerefBdd(dd, e);
  if (!bdp_memo_store(dd, table, F, r)) return nullptr;
  Bdp_Deref(r);
  return bdpNotCond(r, bdpIsComplement(f));
}

// Runs a memoised step in the retry loop of the operations that keep a
// local hash table.
template <typename Step>
static BdpNode* bdp_memo_retry(BdpManager* dd, Step step) {
  BdpNode* res;
  do {
    // The flag is cleared on each pass and the table made anew, as entries from an interrupted
    // pass must not carry over.
    dd->reordered = 0;
    BdpHashTable* table = bdpHashTableInit(dd, 1, 2);
    if (table == nullptr) return nullptr;
    res = step(table);
    // res gets its own reference before the table is dismantled, so it does not rely on the table
    // to stay alive.
    if (res != nullptr) Bdp_Ref(res);
    bdpHashTableQuit(table);
  } while (dd->reordered == 1);
  if (res != nullptr) Bdp_Deref(res);
  return res;
}

BdpNode* Bdp_bddVectorCompose(BdpManager* dd, BdpNode* f, BdpNode** vector) {
  return bdp_memo_retry(dd, [&](BdpHashTable* table) {
    // Found inside the step because a reordering between passes changes invPerm. With order a, b,
    // c and only b replaced, c is skipped and deepest is 1. If nothing is replaced it ends at -1
    // and f is returned as is.
    int deepest = dd->size - 1;
    while (deepest >= 0) {
      int i = dd->invPerm[deepest];
      if (vector[i] != dd->vars[i]) break;
      deepest--;
    }
    return bdpBddVectorComposeRecur(dd, table, f, vector, deepest);
  });
}

// Here permut gives the new variable index for each old index, so it needs a valid entry for every
// variable in f.
static BdpNode* bdpBddPermuteRecur(BdpManager* dd, BdpHashTable* table, BdpNode* f,
                                   const int* permut) {
  BdpNode* F = bdpRegular(f);
  if (bdpIsConstant(F)) return f;
  // Matches bdp_memo_store, which never stores nodes with one reference; looking them up would be
  // wasted work.
  if (F->ref != 1) {
    BdpNode* r = bdpHashTableLookup1(table, F);
    if (r != nullptr) return bdpNotCond(r, bdpIsComplement(f));
  }
  BdpNode* t = bdpBddPermuteRecur(dd, table, F->thenChild, permut);
  if (t == nullptr) return nullptr;
  Bdp_Ref(t);
  BdpNode* e = bdpBddPermuteRecur(dd, table, F->elseChild, permut);
  if (e == nullptr) {
    Bdp_IterDerefBdd(dd, t);
    return nullptr;
  }
  Bdp_Ref(e);
  // The new variable may belong below the tops of t and e, so ITE is used to put it in its proper
  // place in the order.
  BdpNode* r = bdpBddIteRecur(dd, dd->vars[permut[F->index]], t, e);
  if (r == nullptr) {
    Bdp_IterDerefBdd(dd, t);
    Bdp_IterDerefBdd(dd, e);
    return nullptr;
  }
  Bdp_Ref(r);
  Bdp_IterDerefBdd(dd, t);
  Bdp_IterDerefBdd(dd, e);
  if (!bdp_memo_store(dd, table, F, r)) return nullptr;
  Bdp_Deref(r);
  return bdpNotCond(r, bdpIsComplement(f));
}

BdpNode* Bdp_bddPermute(BdpManager* dd, BdpNode* f, int* permut) {
  return bdp_memo_retry(
      dd, [&](BdpHashTable* table) { return bdpBddPermuteRecur(dd, table, f, permut); });
}

static BdpNode* bdpAddPermuteRecur(BdpManager* dd, BdpHashTable* table, BdpNode* f,
                                   const int* permut) {
  if (bdpIsConstant(f)) return f;
  if (f->ref != 1) {
    BdpNode* r = bdpHashTableLookup1(table, f);
    if (r != nullptr) return r;
  }
  BdpNode* t = bdpAddPermuteRecur(dd, table, f->thenChild, permut);
  if (t == nullptr) return nullptr;
  Bdp_Ref(t);
  BdpNode* e = bdpAddPermuteRecur(dd, table, f->elseChild, permut);
  if (e == nullptr) {
    Bdp_RecursiveDeref(dd, t);
    return nullptr;
  }
  Bdp_Ref(e);
  // The ADD recursion needs its selector as a 0-1 ADD, so a node with the TRUE and FALSE leaves is
  // made for the new variable. It may be fresh, so it is referenced until the ITE is done.
  BdpNode* var = bdpUniqueInter(dd, permut[f->index], dd->trueLeaf, dd->falseLeaf);
  if (var == nullptr) {
    Bdp_RecursiveDeref(dd, t);
    Bdp_RecursiveDeref(dd, e);
    return nullptr;
  }
  Bdp_Ref(var);
  BdpNode* r = bdpAddIteRecur(dd, var, t, e);
  if (r == nullptr) {
    Bdp_RecursiveDeref(dd, var);
    Bdp_RecursiveDeref(dd, t);
    Bdp_RecursiveDeref(dd, e);
    return nullptr;
  }
  Bdp_Ref(r);
  Bdp_RecursiveDeref(dd, var);
  Bdp_RecursiveDeref(dd, t);
  Bdp_RecursiveDeref(dd, e);
  if (!bdp_memo_store(dd, table, f, r)) return nullptr;
  Bdp_Deref(r);
  return r;
}

BdpNode* Bdp_addPermute(BdpManager* dd, BdpNode* f, int* permut) {
  return bdp_memo_retry(
      dd, [&](BdpHashTable* table) { return bdpAddPermuteRecur(dd, table, f, permut); });
}

// The permutation that exchanges x[k] and y[k]; null with the error code
// set when it cannot be allocated.
static int* bdp_swap_permutation(BdpManager* dd, BdpNode** x, BdpNode** y, int n) {
  int* permut = static_cast<int*>(bdpTryAlloc(sizeof(int) * (dd->size > 0 ? dd->size : 1)));
  if (permut == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  for (int i = 0; i < dd->size; i++) permut[i] = i;
  // Variables must not repeat across pairs. With pairs (a, b) and (a, c), a maps to c while b and
  // c both map to a, which is no longer a permutation. Complement bits on x and y are ignored.
  for (int k = 0; k < n; k++) {
    int xi = static_cast<int>(bdpRegular(x[k])->index);
    int yi = static_cast<int>(bdpRegular(y[k])->index);
    permut[xi] = yi;
    permut[yi] = xi;
  }
  return permut;
}

// The array is needed only while permuting, so it is freed whether or not that succeeded. Null can
// come from either step.
BdpNode* Bdp_bddSwapVariables(BdpManager* dd, BdpNode* f, BdpNode** x, BdpNode** y, int n) {
  int* permut = bdp_swap_permutation(dd, x, y, n);
  if (permut == nullptr) return nullptr;
  BdpNode* res = Bdp_bddPermute(dd, f, permut);
  MMfree(permut);
  return res;
}

BdpNode* Bdp_addSwapVariables(BdpManager* dd, BdpNode* f, BdpNode** x, BdpNode** y, int n) {
  int* permut = bdp_swap_permutation(dd, x, y, n);
  if (permut == nullptr) return nullptr;
  BdpNode* res = Bdp_addPermute(dd, f, permut);
  MMfree(permut);
  return res;
}

BdpNode* Bdp_bddAdjPermuteX(BdpManager* dd, BdpNode* f, BdpNode** x, int n) {
  // With zero pairs the helper simply returns the identity, so x may be passed twice.
  int* permut = bdp_swap_permutation(dd, x, x, 0);
  if (permut == nullptr) return nullptr;
  // Exchanges the first two variables of each full group of three and leaves the third in place.
  // For n = 6 it swaps x[0] with x[1] and x[3] with x[4]; a leftover group of one or two is not
  // touched.
  for (int k = 0; k < n - 2; k += 3) {
    int i = static_cast<int>(bdpRegular(x[k])->index);
    int j = static_cast<int>(bdpRegular(x[k + 1])->index);
    permut[i] = j;
    permut[j] = i;
  }
  BdpNode* res = Bdp_bddPermute(dd, f, permut);
  MMfree(permut);
  return res;
}

// Stores the exchange of x[k] and y[k] in the manager for later Bdp_bddVarMap calls. Returns 0
// only when the first allocation of the map fails.
int Bdp_SetVarMap(BdpManager* dd, BdpNode** x, BdpNode** y, int n) {
  if (dd->varMap != nullptr) {
    // Results in the cache are keyed by node alone, not by map, so those made under the old map
    // would be wrong under the new one. On the first call there are none, since Bdp_bddVarMap
    // gives up without a map.
    bdpCacheFlush(dd);
  } else {
    dd->varMap = static_cast<int*>(bdpTryAlloc(sizeof(int) * dd->maxSize));
    if (dd->varMap == nullptr) {
      dd->errorCode = BdpMemoryOut;
      return 0;
    }
    dd->memoryInUse += sizeof(int) * dd->maxSize;
  }
  // Starting again from the identity discards the previous pairs, so calls do not accumulate.
  for (int i = 0; i < dd->size; i++) dd->varMap[i] = i;
  for (int k = 0; k < n; k++) {
    int xi = static_cast<int>(bdpRegular(x[k])->index);
    int yi = static_cast<int>(bdpRegular(y[k])->index);
    dd->varMap[xi] = yi;
    dd->varMap[yi] = xi;
  }
  return 1;
}

// The same rebuild as permutation, but since the map belongs to the manager, results can stay in
// its cache between calls.
static BdpNode* bdpBddVarMapRecur(BdpManager* dd, BdpNode* f) {
  BdpNode* F = bdpRegular(f);
  if (bdpIsConstant(F)) return f;
  if (F->ref != 1) {
    BdpNode* r = bdpCacheLookup1(dd, bdpOp(Bdp_bddVarMap), F);
    if (r != nullptr) return bdpNotCond(r, bdpIsComplement(f));
  }
  BdpNode* t = bdpBddVarMapRecur(dd, F->thenChild);
  if (t == nullptr) return nullptr;
  Bdp_Ref(t);
  BdpNode* e = bdpBddVarMapRecur(dd, F->elseChild);
  if (e == nullptr) {
    Bdp_IterDerefBdd(dd, t);
    return nullptr;
  }
  Bdp_Ref(e);
  BdpNode* r = bdpBddIteRecur(dd, dd->vars[dd->varMap[F->index]], t, e);
  if (r == nullptr) {
    Bdp_IterDerefBdd(dd, t);
    Bdp_IterDerefBdd(dd, e);
    return nullptr;
  }
  Bdp_Ref(r);
  Bdp_IterDerefBdd(dd, t);
  Bdp_IterDerefBdd(dd, e);
  Bdp_Deref(r);
  // Uses the same condition as the lookup, so singly referenced nodes do not take up cache slots.
  if (F->ref != 1) bdpCacheInsert1(dd, bdpOp(Bdp_bddVarMap), F, r);
  return bdpNotCond(r, bdpIsComplement(f));
}

BdpNode* Bdp_bddVarMap(BdpManager* dd, BdpNode* f) {
  // Bdp_SetVarMap has to succeed first; without a map the answer is null and errorCode is left
  // alone.
  if (dd->varMap == nullptr) return nullptr;
  BdpNode* res;
  BDP_RETRY(dd, res, bdpBddVarMapRecur(dd, f));
  return res;
}
