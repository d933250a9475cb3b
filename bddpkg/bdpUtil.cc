// Sizes, minterm counts, supports, largest cubes, prime expansion and the
// node walks and printers used for debugging.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/st.h"
#include "korvu/core/utils/util.h"

static inline bool bdp_is_marked(BdpNode* n) {
  return reinterpret_cast<uintptr_t>(n->next) & 1;
}
static inline void bdp_mark(BdpNode* n) {
  n->next = reinterpret_cast<BdpNode*>(reinterpret_cast<uintptr_t>(n->next) | 1);
}
static inline void bdp_unmark(BdpNode* n) {
  n->next = reinterpret_cast<BdpNode*>(reinterpret_cast<uintptr_t>(n->next) & ~uintptr_t(1));
}

void ddClearFlag(BdpNode* f) {
  while (bdp_is_marked(f)) {
    bdp_unmark(f);
    if (bdpIsConstant(f)) return;
    ddClearFlag(f->thenChild);
    f = bdpRegular(f->elseChild);
  }
}

static int ddDagInt(BdpNode* n) {
  if (bdp_is_marked(n)) return 0;
  bdp_mark(n);
  if (bdpIsConstant(n)) return 1;
  int tval = ddDagInt(n->thenChild);
  int eval = ddDagInt(bdpRegular(n->elseChild));
  return 1 + tval + eval;
}

int Bdp_DagSize(BdpNode* node) {
  BdpNode* r = bdpRegular(node);
  int i = ddDagInt(r);
  ddClearFlag(r);
  return i;
}

int bdpIsZeroLeaf(BdpManager* dd, BdpNode* f) {
  return f == bdpNot(dd->trueLeaf) || f == dd->background;
}

static double ddCountMintermAux(BdpManager* dd, BdpNode* node, double max, st_table* table) {
  BdpNode* N = bdpRegular(node);
  if (bdpIsConstant(N)) return bdpIsZeroLeaf(dd, node) ? 0.0 : max;
  void* slot;
  if (st_lookup(table, node, &slot)) return *static_cast<double*>(slot);
  bool c = bdpIsComplement(node);
  double mt = ddCountMintermAux(dd, bdpNotCond(N->thenChild, c), max, table);
  if (mt < 0) return -1.0;
  double me = ddCountMintermAux(dd, bdpNotCond(N->elseChild, c), max, table);
  if (me < 0) return -1.0;
  double min = me * 0.5 + mt * 0.5;
  double* stored = ALLOC(double, 1);
  *stored = min;
  if (st_insert(table, node, stored) == ST_OUT_OF_MEM) {
    MMfree(stored);
    return -1.0;
  }
  return min;
}

static enum st_retval bdp_free_value(void*, void* value, void*) {
  MMfree(value);
  return ST_CONTINUE;
}

double Bdp_CountMinterm(BdpManager* dd, BdpNode* node, int nvars) {
  double max = ldexp(1.0, nvars);
  st_table* table = st_init_table(st_ptrcmp, st_ptrhash);
  if (table == nullptr) return -1.0;
  double res = ddCountMintermAux(dd, node, max, table);
  st_foreach(table, bdp_free_value, nullptr);
  st_free_table(table);
  return res;
}

double Bdp_Density(BdpManager* dd, BdpNode* f, int nvars) {
  if (nvars == 0) nvars = dd->size;
  double minterms = Bdp_CountMinterm(dd, f, nvars);
  if (minterms < 0) return -1.0;
  return minterms / Bdp_DagSize(f);
}

// ---------------------------------------------------------------------------
// Supports

static void ddSupportStep(BdpNode* f, int* support) {
  if (bdpIsConstant(f) || bdp_is_marked(f)) return;
  support[f->index] = 1;
  ddSupportStep(f->thenChild, support);
  ddSupportStep(bdpRegular(f->elseChild), support);
  bdp_mark(f);
}

static int* bdp_support_array(BdpManager* dd) {
  int size = dd->size > dd->zddSize ? dd->size : dd->zddSize;
  int* support = static_cast<int*>(bdpTryAlloc(sizeof(int) * (size > 0 ? size : 1)));
  if (support == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  for (int i = 0; i < size; i++) support[i] = 0;
  return support;
}

static void bdp_collect_support(BdpNode* f, int* support) {
  BdpNode* r = bdpRegular(f);
  ddSupportStep(r, support);
  ddClearFlag(r);
}

// The cube of the variables marked in support, built bottom-up.
static BdpNode* bdp_support_cube(BdpManager* dd, const int* support, bool internal) {
  int size = dd->size > dd->zddSize ? dd->size : dd->zddSize;
  BdpNode* res = dd->trueLeaf;
  Bdp_Ref(res);
  for (int j = size - 1; j >= 0; j--) {
    int i = j >= dd->size ? j : dd->invPerm[j];
    if (!support[i]) continue;
    BdpNode* var = bdpUniqueInter(dd, i, dd->trueLeaf, bdpNot(dd->trueLeaf));
    if (var == nullptr) {
      Bdp_RecursiveDeref(dd, res);
      return nullptr;
    }
    Bdp_Ref(var);
    BdpNode* tmp = internal ? bdpBddAndRecur(dd, res, var) : Bdp_bddAnd(dd, res, var);
    if (tmp == nullptr) {
      Bdp_RecursiveDeref(dd, res);
      Bdp_RecursiveDeref(dd, var);
      return nullptr;
    }
    Bdp_Ref(tmp);
    Bdp_RecursiveDeref(dd, res);
    Bdp_RecursiveDeref(dd, var);
    res = tmp;
  }
  Bdp_Deref(res);
  return res;
}

BdpNode* Bdp_Support(BdpManager* dd, BdpNode* f) {
  int* support = bdp_support_array(dd);
  if (support == nullptr) return nullptr;
  bdp_collect_support(f, support);
  BdpNode* res;
  BDP_RETRY(dd, res, bdp_support_cube(dd, support, true));
  MMfree(support);
  return res;
}

BdpNode* Bdp_VectorSupport(BdpManager* dd, BdpNode** F, int n) {
  int* support = bdp_support_array(dd);
  if (support == nullptr) return nullptr;
  for (int i = 0; i < n; i++) bdp_collect_support(F[i], support);
  BdpNode* res = bdp_support_cube(dd, support, false);
  MMfree(support);
  return res;
}

int Bdp_ClassifySupport(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode** common, BdpNode** onlyF,
                        BdpNode** onlyG) {
  int* supportF = bdp_support_array(dd);
  if (supportF == nullptr) return 0;
  int* supportG = bdp_support_array(dd);
  if (supportG == nullptr) {
    MMfree(supportF);
    return 0;
  }
  bdp_collect_support(f, supportF);
  bdp_collect_support(g, supportG);
  int size = dd->size > dd->zddSize ? dd->size : dd->zddSize;
  int* only[3];
  for (int k = 0; k < 3; k++) only[k] = static_cast<int*>(bdpTryAlloc(sizeof(int) * (size + 1)));
  bool ok = only[0] && only[1] && only[2];
  if (ok) {
    for (int i = 0; i < size; i++) {
      only[0][i] = supportF[i] && supportG[i];
      only[1][i] = supportF[i] && !supportG[i];
      only[2][i] = !supportF[i] && supportG[i];
    }
    *common = bdp_support_cube(dd, only[0], false);
    if (*common) Bdp_Ref(*common);
    *onlyF = bdp_support_cube(dd, only[1], false);
    if (*onlyF) Bdp_Ref(*onlyF);
    *onlyG = bdp_support_cube(dd, only[2], false);
    if (*onlyG) Bdp_Ref(*onlyG);
    ok = *common && *onlyF && *onlyG;
    BdpNode** outs[3] = {common, onlyF, onlyG};
    for (BdpNode** o : outs) {
      if (*o == nullptr) continue;
      if (ok)
        Bdp_Deref(*o);
      else
        Bdp_RecursiveDeref(dd, *o);
    }
  } else {
    dd->errorCode = BdpMemoryOut;
  }
  for (int k = 0; k < 3; k++) MMfree(only[k]);
  MMfree(supportF);
  MMfree(supportG);
  return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Largest cube

struct BdpPathPair {
  int pos;
  int neg;
};

static BdpPathPair bdp_path_lengths(BdpManager* dd, BdpNode* root, st_table* visited) {
  BdpNode* N = bdpRegular(root);
  bool c = bdpIsComplement(root);
  void* slot;
  BdpPathPair p;
  if (st_lookup(visited, N, &slot)) {
    p = *static_cast<BdpPathPair*>(slot);
  } else if (bdpIsConstant(N)) {
    if (N == dd->background)
      p = {BDP_NOT_A_PATH, 0};
    else
      p = {0, BDP_NOT_A_PATH};
  } else {
    BdpPathPair t = bdp_path_lengths(dd, N->thenChild, visited);
    BdpPathPair e = bdp_path_lengths(dd, N->elseChild, visited);
    p.pos = (t.pos < e.pos ? t.pos : e.pos) + 1;
    p.neg = (t.neg < e.neg ? t.neg : e.neg) + 1;
    BdpPathPair* stored = static_cast<BdpPathPair*>(bdpTryAlloc(sizeof(BdpPathPair)));
    if (stored != nullptr) {
      *stored = p;
      if (st_insert(visited, N, stored) == ST_OUT_OF_MEM) MMfree(stored);
    }
  }
  if (c) std::swap(p.pos, p.neg);
  return p;
}

static BdpNode* bdp_build_largest(BdpManager* dd, BdpNode* f, int cost, st_table* visited) {
  BdpNode* res = dd->trueLeaf;
  Bdp_Ref(res);
  BdpNode* node = f;
  while (!bdpIsConstant(node)) {
    BdpNode* N = bdpRegular(node);
    bool c = bdpIsComplement(node);
    BdpNode* T = bdpNotCond(N->thenChild, c);
    BdpNode* E = bdpNotCond(N->elseChild, c);
    BdpPathPair tp = bdp_path_lengths(dd, T, visited);
    BdpPathPair ep = bdp_path_lengths(dd, E, visited);
    BdpNode* lit;
    if (tp.pos == cost - 1) {
      lit = dd->vars[N->index];
      node = T;
    } else if (ep.pos == cost - 1) {
      lit = bdpNot(dd->vars[N->index]);
      node = E;
    } else {
      fprintf(dd->err, "We shouldn't be here!\n");
      dd->errorCode = BdpInternalError;
      Bdp_RecursiveDeref(dd, res);
      return nullptr;
    }
    BdpNode* tmp = bdpBddAndRecur(dd, res, lit);
    if (tmp == nullptr) {
      Bdp_RecursiveDeref(dd, res);
      return nullptr;
    }
    Bdp_Ref(tmp);
    Bdp_RecursiveDeref(dd, res);
    res = tmp;
    cost--;
  }
  Bdp_Deref(res);
  return res;
}

BdpNode* Bdp_LargestCube(BdpManager* dd, BdpNode* f, int* length) {
  BdpNode* zero = bdpNot(dd->trueLeaf);
  if (f == zero || f == dd->background) {
    if (length) *length = BDP_NOT_A_PATH;
    return zero;
  }
  BdpNode* res;
  int cost = 0;
  do {
    dd->reordered = 0;
    st_table* visited = st_init_table(st_ptrcmp, st_ptrhash);
    if (visited == nullptr) return nullptr;
    BdpPathPair root = bdp_path_lengths(dd, f, visited);
    cost = root.pos;
    res = bdp_build_largest(dd, f, cost, visited);
    st_foreach(visited, bdp_free_value, nullptr);
    st_free_table(visited);
  } while (dd->reordered == 1);
  if (length) *length = cost;
  return res;
}

static BdpNode* bdp_decreasing(BdpManager* dd, BdpNode* f, BdpNode* var) {
  BdpNode* one = dd->trueLeaf;
  BdpNode* zero = bdpNot(one);
  BdpNode* F = bdpRegular(f);
  if (bdpLevel(dd, F) > static_cast<unsigned>(dd->perm[var->index])) return one;
  BdpNode* res = bdpCacheLookup2(dd, bdpOp(Bdp_Decreasing), f, var);
  if (res != nullptr) return res;
  bool c = bdpIsComplement(f);
  BdpNode* fv = bdpNotCond(F->thenChild, c);
  BdpNode* fvn = bdpNotCond(F->elseChild, c);
  if (F->index == var->index) {
    if (!bdpIsComplement(fv) && bdpIsComplement(fvn))
      res = zero;
    else
      res = Bdp_bddLeq(dd, fv, fvn) ? one : zero;
  } else {
    res = bdp_decreasing(dd, fv, var);
    if (res == one) res = bdp_decreasing(dd, fvn, var);
  }
  bdpCacheInsert2(dd, bdpOp(Bdp_Decreasing), f, var, res);
  return res;
}

BdpNode* Bdp_Decreasing(BdpManager* dd, BdpNode* f, int i) {
  return bdp_decreasing(dd, f, dd->vars[i]);
}

BdpNode* Bdp_bddMakePrime(BdpManager* dd, BdpNode* cube, BdpNode* f) {
  if (!Bdp_bddLeq(dd, cube, f)) return nullptr;
  BdpNode* zero = bdpNot(dd->trueLeaf);
  BdpNode* res;
  do {
    dd->reordered = 0;
    res = cube;
    Bdp_Ref(res);
    BdpNode* scan = cube;
    while (!bdpIsConstant(scan)) {
      BdpNode *t, *e;
      bdpGetBranches(scan, &t, &e);
      BdpNode* var = dd->vars[bdpRegular(scan)->index];
      BdpNode* expanded = Bdp_bddExistAbstract(dd, res, var);
      if (expanded == nullptr) {
        Bdp_RecursiveDeref(dd, res);
        return nullptr;
      }
      Bdp_Ref(expanded);
      if (Bdp_bddLeq(dd, expanded, f)) {
        Bdp_RecursiveDeref(dd, res);
        res = expanded;
      } else {
        Bdp_RecursiveDeref(dd, expanded);
      }
      if (t == zero) {
        scan = e;
      } else if (e == zero) {
        scan = t;
      } else {
        Bdp_RecursiveDeref(dd, res);
        return nullptr;
      }
    }
    if (scan != dd->trueLeaf) {
      Bdp_RecursiveDeref(dd, res);
      return nullptr;
    }
    Bdp_Deref(res);
  } while (dd->reordered == 1);
  return res;
}

double Bdp_AverageDistance(BdpManager* dd) {
  if (dd->size == 0) return 0.0;
  double sum = 0, count = 0;
  auto dist = [](BdpNode* a, BdpNode* b) {
    return fabs(static_cast<double>(reinterpret_cast<uintptr_t>(a)) -
                static_cast<double>(reinterpret_cast<uintptr_t>(b)));
  };
  for (int i = 0; i < dd->size; i++) {
    BdpSubtable* s = &dd->subtables[i];
    for (unsigned j = 0; j < s->slots; j++) {
      for (BdpNode* p = s->buckets[j]; p != &dd->sentinel; p = p->next) {
        sum += dist(p, p->thenChild) + dist(p, bdpRegular(p->elseChild));
        count += 2;
        if (p->next != &dd->sentinel) {
          sum += dist(p, p->next);
          count++;
        }
      }
    }
  }
  for (unsigned j = 0; j < dd->constants.slots; j++) {
    for (BdpNode* p = dd->constants.buckets[j]; p != nullptr; p = p->next) {
      if (p->next != nullptr) {
        sum += dist(p, p->next);
        count++;
      }
    }
  }
  return count > 0 ? sum / count : 0.0;
}

int Bdp_PrintVersion(FILE* fp) {
  return fprintf(fp, "%s\n", "1.0.0");
}

// ---------------------------------------------------------------------------
// Node collections and printing

int bdpCollectNodes(BdpNode* f, st_table* visited) {
  if (f == nullptr) return 0;
  // Iterative over then-chains: the depth of the native stack stays bounded
  // by the number of levels.
  for (;;) {
    if (st_lookup(visited, f, nullptr)) return 1;
    if (st_add_direct(visited, f, nullptr) == ST_OUT_OF_MEM) return 0;
    if (bdpIsConstant(f)) return 1;
    if (!bdpCollectNodes(f->thenChild, visited)) return 0;
    f = bdpRegular(f->elseChild);
  }
}

static void bdp_post_order(BdpNode* f, BdpNode** array, int* n) {
  if (!bdp_is_marked(f)) return;
  bdp_unmark(f);
  if (!bdpIsConstant(f)) {
    bdp_post_order(f->thenChild, array, n);
    bdp_post_order(bdpRegular(f->elseChild), array, n);
  }
  array[(*n)++] = f;
}

BdpNode** bdpNodeArray(BdpNode* f, int* n) {
  BdpNode* r = bdpRegular(f);
  int size = ddDagInt(r);
  BdpNode** table = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * (size + 1)));
  if (table == nullptr) {
    ddClearFlag(r);
    return nullptr;
  }
  int count = 0;
  bdp_post_order(r, table, &count);
  *n = count;
  return table;
}

// Prints a node identifier: the address in units of node records.
static unsigned long bdp_id(BdpNode* n) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(bdpRegular(n)) / sizeof(BdpNode));
}
static unsigned long bdp_value_bits(BdpNode* n) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(bdpRegular(n)->value));
}

int dp2(BdpManager* dd, BdpNode* f, st_table* t) {
  if (f == nullptr) return 0;
  BdpNode* g = bdpRegular(f);
  char mark = bdpIsComplement(f) ? '!' : ' ';
  FILE* out = dd->out;
  // Leaf values are pointers: printed in hexadecimal, never as floating point.
  if (bdpIsConstant(g)) {
    fprintf(out, "ID = %c0x%lx\tvalue = 0x%lx\n", mark, bdp_id(g), bdp_value_bits(g));
    return 1;
  }
  if (st_lookup(t, g, nullptr)) return 1;
  if (st_add_direct(t, g, nullptr) == ST_OUT_OF_MEM) return 0;
  fprintf(out, "ID = %c0x%lx\tindex = %u\t", mark, bdp_id(g), g->index);
  BdpNode* n = g->thenChild;
  if (bdpIsConstant(n))
    fprintf(out, "T = 0x%lx\t", bdp_value_bits(n));
  else
    fprintf(out, "T = 0x%lx\t", bdp_id(n));
  n = g->elseChild;
  char emark = bdpIsComplement(n) ? '!' : ' ';
  if (bdpIsConstant(n))
    fprintf(out, "E = %c0x%lx\n", emark, bdp_value_bits(n));
  else
    fprintf(out, "E = %c0x%lx\n", emark, bdp_id(n));
  if (!bdpIsConstant(g->elseChild) && !dp2(dd, bdpRegular(g->elseChild), t)) return 0;
  if (!bdpIsConstant(g->thenChild) && !dp2(dd, g->thenChild, t)) return 0;
  return 1;
}

int bdpP(BdpManager* dd, BdpNode* f) {
  st_table* table = st_init_table(st_ptrcmp, st_ptrhash);
  if (table == nullptr) return 0;
  int retval = dp2(dd, f, table);
  st_free_table(table);
  fputc('\n', dd->out);
  return retval;
}
