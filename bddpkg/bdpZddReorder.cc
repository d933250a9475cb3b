// ZDD variable reordering: the entry point, the walk over the ZDD group
// tree, the exchange and the linear transformation of adjacent ZDD levels,
// and the alignment of the ZDD order with the BDD order.
//
// The level operations here free the nodes that lose their last reference
// without dead-node bookkeeping, so they need a ZDD table without dead
// nodes: every entry point collects garbage first and gives up when dead
// ZDD nodes remain (a pre-collection hook refused the collection).
#include <climits>
#include <utility>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

static int bdp_zdd_hooks(BdpManager* dd, BdpHook* list, void* data) {
  for (BdpHook* h = list; h != nullptr; h = h->next)
    if (h->f(dd, "ZDD", data) == 0) return 0;
  return 1;
}

// Collects garbage so that the ZDD levels hold live nodes only.
static int zdd_collect(BdpManager* dd) {
  (void)bdpGarbageCollect(dd, 0);
  return dd->zddDead == 0;
}

// ---------------------------------------------------------------------------
// The tree walk

static bool zdd_known_method(BdpReorderMethod m) {
  switch (m) {
    case BDP_REORDER_RANDOM:
    case BDP_REORDER_RANDOM_PIVOT:
    case BDP_REORDER_SIFT:
    case BDP_REORDER_SIFT_CONVERGE:
    case BDP_REORDER_SYMM_SIFT:
    case BDP_REORDER_SYMM_SIFT_CONV:
    case BDP_REORDER_GROUP_SIFT:
    case BDP_REORDER_LINEAR:
    case BDP_REORDER_LINEAR_CONVERGE:
      return true;
    default:
      return false;
  }
}

static bool zdd_converging(BdpReorderMethod m) {
  return m == BDP_REORDER_SIFT_CONVERGE || m == BDP_REORDER_SYMM_SIFT_CONV ||
         m == BDP_REORDER_LINEAR_CONVERGE;
}

static int zdd_run_method(BdpManager* dd, int lower, int upper, BdpReorderMethod method) {
  switch (method) {
    case BDP_REORDER_RANDOM:
    case BDP_REORDER_RANDOM_PIVOT:
      return bdpZddSwapping(dd, lower, upper, method);
    case BDP_REORDER_SYMM_SIFT:
      return bdpZddSymmSifting(dd, lower, upper);
    case BDP_REORDER_SYMM_SIFT_CONV:
      return bdpZddSymmSiftingConv(dd, lower, upper);
    case BDP_REORDER_GROUP_SIFT:
      return bdpZddGroupSifting(dd, lower, upper);
    case BDP_REORDER_LINEAR:
    case BDP_REORDER_LINEAR_CONVERGE:
      return bdpZddLinearSifting(dd, lower, upper);
    default:
      return bdpZddSifting(dd, lower, upper);
  }
}

static int zddReorderChildren(BdpManager* dd, GtrNode* treenode, BdpReorderMethod method) {
  int n = dd->zddSize;
  if (treenode->low >= static_cast<unsigned>(n) || treenode->index >= static_cast<unsigned>(n))
    return 1;
  int lower = dd->permZdd[treenode->index];
  int upper = lower + static_cast<int>(treenode->size) - 1;
  if (upper >= n) {
    if (treenode->child == nullptr) {
      upper = n - 1;
    } else {
      // Stop before the child that straddles the variable count, or at the
      // last existing level when none does.
      int cut = n;
      for (GtrNode* c = treenode->child; c != nullptr; c = c->younger) {
        if (c->low < static_cast<unsigned>(n) && c->low + c->size - 1 >= static_cast<unsigned>(n))
          cut = static_cast<int>(c->low);
      }
      upper = cut - 1;
    }
    if (upper == -1) return 1;
  }
  if (!zdd_known_method(method)) return 0;
  int result;
  if (treenode->flags == GTR_FIXED) {
    result = 1;
  } else if (zdd_converging(method)) {
    for (;;) {
      unsigned before = dd->zddKeys;
      result = zdd_run_method(dd, lower, upper, method);
      if (!result || dd->zddKeys >= before) break;
    }
  } else {
    result = zdd_run_method(dd, lower, upper, method);
  }
  // Enclosing groups move the levels of this one as one block.
  if (treenode != dd->zddTree) {
    for (int l = lower; l < upper; l++)
      dd->zddSubtables[l].groupNext = static_cast<unsigned>(l + 1);
    dd->zddSubtables[upper].groupNext = static_cast<unsigned>(lower);
    unsigned oldIndex = treenode->index;
    treenode->index = static_cast<unsigned>(dd->invPermZdd[lower]);
    for (GtrNode* a = treenode->parent; a != nullptr && a->index == oldIndex; a = a->parent)
      a->index = treenode->index;
  }
  return result;
}

static int zddTreeSiftingAux(BdpManager* dd, GtrNode* treenode, BdpReorderMethod method) {
  for (GtrNode* auxnode = treenode; auxnode != nullptr; auxnode = auxnode->younger) {
    if (auxnode->child != nullptr) {
      if (!zddTreeSiftingAux(dd, auxnode->child, method)) return 0;
      if (!zddReorderChildren(dd, auxnode, BDP_REORDER_GROUP_SIFT)) return 0;
    } else if (auxnode->size > 1) {
      if (!zddReorderChildren(dd, auxnode, method)) return 0;
    }
  }
  return 1;
}

static int zddTreeSifting(BdpManager* dd, BdpReorderMethod method) {
  bool tempTree = dd->zddTree == nullptr;
  if (tempTree) {
    dd->zddTree = Gtr_InitGroupTree(0, dd->zddSize);
    if (dd->zddTree == nullptr) {
      dd->errorCode = BdpMemoryOut;
      return 0;
    }
    dd->zddTree->index = dd->zddSize > 0 ? static_cast<unsigned>(dd->invPermZdd[0]) : 0;
  }
  for (int i = 0; i < dd->zddSize; i++) dd->zddSubtables[i].groupNext = static_cast<unsigned>(i);
  int result = zddTreeSiftingAux(dd, dd->zddTree, method);
  if (tempTree) Bdp_FreeZddTree(dd);
  return result;
}

static void zddFixTree(BdpManager* dd, GtrNode* treenode) {
  if (treenode == nullptr) return;
  treenode->low = treenode->index < static_cast<unsigned>(dd->zddSize)
                      ? static_cast<unsigned>(dd->permZdd[treenode->index])
                      : treenode->index;
  if (treenode->child != nullptr) zddFixTree(dd, treenode->child);
  if (treenode->younger != nullptr) zddFixTree(dd, treenode->younger);
  if (treenode->parent != nullptr && treenode->low < treenode->parent->low) {
    treenode->parent->low = treenode->low;
    treenode->parent->index = treenode->index;
  }
  if (treenode == dd->zddTree) {
    // The root holds the whole order (as the BDD tree's root).
    treenode->low = 0;
    treenode->index = dd->zddSize > 0 ? static_cast<unsigned>(dd->invPermZdd[0]) : 0;
    Gtr_SortChildren(treenode);
  }
}

GtrNode* Bdp_MakeZddTreeNode(BdpManager* dd, unsigned int low, unsigned int size,
                             unsigned int type) {
  unsigned level =
      low < static_cast<unsigned>(dd->zddSize) ? static_cast<unsigned>(dd->permZdd[low]) : low;
  if (static_cast<uint64_t>(level) + size - 1 > static_cast<uint64_t>(INT_MAX)) return nullptr;
  if (dd->zddTree == nullptr) {
    dd->zddTree = Gtr_InitGroupTree(0, dd->zddSize);
    if (dd->zddTree == nullptr) return nullptr;
    dd->zddTree->index = dd->zddSize > 0 ? static_cast<unsigned>(dd->invPermZdd[0]) : 0;
  }
  GtrNode* tree = dd->zddTree;
  if (tree->size < level + size) tree->size = level + size;
  GtrNode* group = Gtr_MakeGroup(tree, level, size, type);
  if (group != nullptr) group->index = low;
  return group;
}

// ---------------------------------------------------------------------------
// The entry point

// Halves the buckets of the ZDD levels that reordering left sparse.
static void zdd_shrink_sparse(BdpManager* dd) {
  if (dd->reclaimed > dd->allocated * 0.5) return;
  for (int i = 0; i < dd->zddSize; i++) {
    BdpSubtable* sub = &dd->zddSubtables[i];
    unsigned oldslots = sub->slots;
    if (oldslots < 8ull * sub->keys || oldslots <= dd->initSlots) continue;
    unsigned slots = oldslots >> 1;
    int shift = sub->shift + 1;
    BdpNode** buckets = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * slots));
    if (buckets == nullptr) return;
    for (unsigned j = 0; j < slots; j++) buckets[j] = nullptr;
    for (unsigned j = 0; j < oldslots; j++) {
      BdpNode* p = sub->buckets[j];
      while (p != nullptr) {
        BdpNode* next = p->next;
        unsigned pos = bdpHash(p->thenChild, p->elseChild, shift);
        p->next = buckets[pos];
        buckets[pos] = p;
        p = next;
      }
    }
    MMfree(sub->buckets);
    sub->buckets = buckets;
    sub->slots = slots;
    sub->shift = shift;
    sub->maxKeys = 4 * slots;
    dd->memoryInUse -= (oldslots - slots) * sizeof(BdpNode*);
    dd->slots -= oldslots - slots;
    dd->minDead = static_cast<unsigned>(dd->gcFraction * dd->slots);
    unsigned long hard = dd->maxCacheHard, four = 4ul * dd->slots;
    dd->cacheSlack =
        static_cast<int>(static_cast<long>(hard < four ? hard : four) - 2l * dd->cacheSlots);
  }
}

int Bdp_zddReduceHeap(BdpManager* dd, BdpReorderMethod heuristic, int minsize) {
  if (dd->zddKeys - dd->zddDead < static_cast<unsigned>(minsize)) return 1;
  if (heuristic == BDP_REORDER_SAME) heuristic = dd->autoMethodZdd;
  if (heuristic == BDP_REORDER_NONE) return 1;
  dd->reorderings++;
  long localTime = util_cpu_time();
  if (!bdp_zdd_hooks(dd, dd->preReorderingHook,
                     reinterpret_cast<void*>(static_cast<intptr_t>(heuristic))))
    return 0;
  bdpCacheFlush(dd);
  if (!zdd_collect(dd)) return 0;
  dd->zddTotalNumberSwapping = 0;
  int result = zddTreeSifting(dd, heuristic);
  if (result == 0) return 0;
  zddFixTree(dd, dd->zddTree);
  zdd_shrink_sparse(dd);
  if (dd->bddRealign && !bdpBddAlignToZdd(dd)) return 0;
  unsigned n = 2 * dd->zddKeys;
  if (dd->reorderings < 20 || n > dd->nextReordering)
    dd->nextReordering = n;
  else
    dd->nextReordering += 20;
  dd->reordered = 1;
  if (!bdp_zdd_hooks(dd, dd->postReorderingHook,
                     reinterpret_cast<void*>(static_cast<intptr_t>(localTime))))
    return 0;
  dd->reorderingTime += util_cpu_time() - localTime;
  return result;
}

int Bdp_zddShuffleHeap(BdpManager*, int*) {
  bdpNotProvided(__func__);
}

// ---------------------------------------------------------------------------
// Adjacent levels

int bdpZddNextHigh(BdpManager*, int x) {
  return x + 1;
}
int bdpZddNextLow(BdpManager*, int x) {
  return x - 1;
}

static inline void zdd_free_node(BdpManager* dd, BdpNode* n) {
  n->ref = 0;
  n->next = dd->freeNodes;
  dd->freeNodes = n;
  dd->freeCount++;
}

static inline void zdd_prepend(BdpSubtable* list, BdpNode* f) {
  BdpNode** bucket = &list->buckets[bdpHash(f->thenChild, f->elseChild, list->shift)];
  f->next = *bucket;
  *bucket = f;
}

// Finds (index, T, E) in a level's chains and adds a reference, or creates
// it there with one reference from the records the caller reserved.
static BdpNode* zdd_level_node(BdpManager* dd, BdpSubtable* list, unsigned index, BdpNode* T,
                               BdpNode* E, unsigned* keys) {
  BdpNode** bucket = &list->buckets[bdpHash(T, E, list->shift)];
  for (BdpNode* p = *bucket; p != nullptr; p = p->next) {
    if (p->thenChild == T && p->elseChild == E && p->index == index) {
      bdpSatInc(p->ref);
      return p;
    }
  }
  BdpNode* n = bdpDynamicAllocNode(dd);
  n->index = index;
  n->ref = 1;
  n->thenChild = T;
  n->elseChild = E;
  n->next = *bucket;
  *bucket = n;
  (*keys)++;
  bdpSatInc(T->ref);
  bdpSatInc(E->ref);
  return n;
}

// One reference more on a child that a node takes over as it is.
static inline BdpNode* zdd_keep(BdpNode* f) {
  bdpSatInc(f->ref);
  return f;
}

// The sets of f with and without the variable of the level below: the
// children of f when f is a node of that level (index yindex or marked),
// else nothing with it and f itself without it.
static inline void zdd_split(BdpNode* f, unsigned yindex, unsigned marked, BdpNode* empty,
                             BdpNode** with, BdpNode** without) {
  if (f->index == yindex || f->index == marked) {
    *with = f->thenChild;
    *without = f->elseChild;
  } else {
    *with = empty;
    *without = f;
  }
}

// Frees the unreferenced nodes of a level and takes out the nodes whose
// index is marked, chained through next; keys counts what stays.
static BdpNode* zdd_sweep(BdpManager* dd, BdpSubtable* list, unsigned marked, unsigned* keys) {
  BdpNode* taken = nullptr;
  for (unsigned j = 0; j < list->slots; j++) {
    BdpNode** prev = &list->buckets[j];
    BdpNode* g = *prev;
    while (g != nullptr) {
      BdpNode* next = g->next;
      if (g->ref == 0 || g->index == marked) {
        *prev = next;
        (*keys)--;
        if (g->ref == 0) {
          bdpSatDec(g->thenChild->ref);
          bdpSatDec(g->elseChild->ref);
          zdd_free_node(dd, g);
        } else {
          g->next = taken;
          taken = g;
        }
      } else {
        prev = &g->next;
      }
      g = next;
    }
  }
  return taken;
}

// Makes sure the records a level operation may create are there before it
// changes anything, so that a lack of memory leaves the levels as they were.
static int zdd_reserve(BdpManager* dd, uint64_t records) {
  if (records > UINT_MAX || !bdpReserveNodes(dd, static_cast<unsigned>(records))) {
    fprintf(dd->err, "Error: bdpZddSwapInPlace out of memory\n");
    return 0;
  }
  return 1;
}

int bdpZddSwapInPlace(BdpManager* dd, int x, int y) {
  dd->zddTotalNumberSwapping++;
  unsigned xindex = static_cast<unsigned>(dd->invPermZdd[x]);
  unsigned yindex = static_cast<unsigned>(dd->invPermZdd[y]);
  BdpSubtable* xs = &dd->zddSubtables[x];
  BdpSubtable* ys = &dd->zddSubtables[y];
  unsigned oldxkeys = xs->keys, oldykeys = ys->keys;

  // The nodes of x with a child at y move to y; the others stay.
  BdpNode* work = nullptr;
  unsigned moving = 0;
  for (unsigned j = 0; j < xs->slots; j++) {
    BdpNode** prev = &xs->buckets[j];
    BdpNode* f = *prev;
    while (f != nullptr) {
      BdpNode* next = f->next;
      if (f->thenChild->index == yindex || f->elseChild->index == yindex) {
        *prev = next;
        f->next = work;
        work = f;
        moving++;
      } else {
        prev = &f->next;
      }
      f = next;
    }
  }
  if (!zdd_reserve(dd, 2ull * moving)) {
    while (work != nullptr) {
      BdpNode* next = work->next;
      zdd_prepend(xs, work);
      work = next;
    }
    return 0;
  }

  BdpNode* empty = dd->falseLeaf;
  unsigned xkeys = oldxkeys - moving;
  for (BdpNode* f = work; f != nullptr; f = f->next) {
    BdpNode* f1 = f->thenChild;
    BdpNode* f0 = f->elseChild;
    BdpNode *f11, *f10, *f01, *f00;
    zdd_split(f1, yindex, yindex, empty, &f11, &f10);
    zdd_split(f0, yindex, yindex, empty, &f01, &f00);
    bdpSatDec(f1->ref);
    bdpSatDec(f0->ref);
    // Sets with y are those of f11 with x and of f01 without; sets
    // without y those of f10 with x and of f00 without.
    BdpNode* newf1 =
        f11 == empty ? zdd_keep(f01) : zdd_level_node(dd, xs, xindex, f11, f01, &xkeys);
    BdpNode* newf0 =
        f10 == empty ? zdd_keep(f00) : zdd_level_node(dd, xs, xindex, f10, f00, &xkeys);
    f->thenChild = newf1;
    f->elseChild = newf0;
    f->index = yindex;
  }

  // Only nodes of y can have lost their last reference: none of them is
  // referred to by the nodes just made, which point below y.
  unsigned ykeys = oldykeys;
  (void)zdd_sweep(dd, ys, BDP_CONST_INDEX, &ykeys);
  while (work != nullptr) {
    BdpNode* next = work->next;
    zdd_prepend(ys, work);
    work = next;
  }
  ykeys += moving;

  xs->keys = xkeys;
  ys->keys = ykeys;
  // The lists follow their variables; the group rings and dead counts stay
  // with the levels.
  std::swap(*xs, *ys);
  std::swap(xs->groupNext, ys->groupNext);
  std::swap(xs->dead, ys->dead);
  xs->maxKeys = 4 * xs->slots;
  ys->maxKeys = 4 * ys->slots;
  dd->permZdd[xindex] = y;
  dd->permZdd[yindex] = x;
  dd->invPermZdd[x] = static_cast<int>(yindex);
  dd->invPermZdd[y] = static_cast<int>(xindex);
  dd->zddKeys += xkeys + ykeys;
  dd->zddKeys -= oldxkeys + oldykeys;
  if (dd->zddUniverse != nullptr) dd->zddUniverse[y] = dd->zddUniverse[x]->thenChild;
  return static_cast<int>(dd->zddKeys);
}

// Replaces the variable a of level x by a XOR b, b the variable of level
// y = x + 1: a set that holds b changes membership of a. Applied twice it
// restores the diagrams.
int bdpZddLinearInPlace(BdpManager* dd, int x, int y) {
  unsigned xindex = static_cast<unsigned>(dd->invPermZdd[x]);
  unsigned yindex = static_cast<unsigned>(dd->invPermZdd[y]);
  BdpSubtable* xs = &dd->zddSubtables[x];
  BdpSubtable* ys = &dd->zddSubtables[y];
  unsigned oldxkeys = xs->keys, oldykeys = ys->keys;
  if (!zdd_reserve(dd, 2ull * oldxkeys + oldykeys)) return 0;
  BdpNode* empty = dd->falseLeaf;

  // Take every node out of x. A node whose sets with a all hold b and whose
  // sets without a never do loses a and becomes a node of y.
  BdpNode* special = nullptr;
  BdpNode* normal = nullptr;
  for (unsigned j = 0; j < xs->slots; j++) {
    BdpNode* f = xs->buckets[j];
    xs->buckets[j] = nullptr;
    while (f != nullptr) {
      BdpNode* next = f->next;
      BdpNode* f1 = f->thenChild;
      BdpNode* f0 = f->elseChild;
      bdpSatDec(f1->ref);
      bdpSatDec(f0->ref);
      if (f1->index == yindex && f1->elseChild == empty && f0->index != yindex) {
        f->next = special;
        special = f;
      } else {
        f->next = normal;
        normal = f;
      }
      f = next;
    }
  }
  // Nodes of y still referred to from above x move to x; they are marked
  // by the index of x until then.
  for (unsigned j = 0; j < ys->slots; j++)
    for (BdpNode* g = ys->buckets[j]; g != nullptr; g = g->next)
      if (g->ref != 0) g->index = xindex;

  unsigned xkeys = 0, ykeys = oldykeys;
  // Specials go first in their chains, so that the lookups below find them
  // before an unreferenced old node with the same children.
  while (special != nullptr) {
    BdpNode* f = special;
    special = f->next;
    BdpNode* g = f->thenChild;
    f->thenChild = zdd_keep(g->thenChild);
    bdpSatInc(f->elseChild->ref);
    f->index = yindex;
    zdd_prepend(ys, f);
    ykeys++;
  }
  while (normal != nullptr) {
    BdpNode* f = normal;
    normal = f->next;
    BdpNode* f1 = f->thenChild;
    BdpNode* f0 = f->elseChild;
    BdpNode *f11, *f10, *f01, *f00;
    zdd_split(f1, yindex, xindex, empty, &f11, &f10);
    zdd_split(f0, yindex, xindex, empty, &f01, &f00);
    f->thenChild = f01 == empty ? zdd_keep(f10) : zdd_level_node(dd, ys, yindex, f01, f10, &ykeys);
    f->elseChild = f11 == empty ? zdd_keep(f00) : zdd_level_node(dd, ys, yindex, f11, f00, &ykeys);
    zdd_prepend(xs, f);
    xkeys++;
  }

  // Free the unreferenced nodes of y and take the marked ones out; then a
  // marked node (b, t, e) becomes (a, (b, t, empty), e).
  BdpNode* marked = zdd_sweep(dd, ys, xindex, &ykeys);
  while (marked != nullptr) {
    BdpNode* g = marked;
    marked = g->next;
    BdpNode* t = g->thenChild;
    g->thenChild = zdd_level_node(dd, ys, yindex, t, empty, &ykeys);
    bdpSatDec(t->ref);
    zdd_prepend(xs, g);
    xkeys++;
  }

  xs->keys = xkeys;
  ys->keys = ykeys;
  dd->zddKeys += xkeys + ykeys;
  dd->zddKeys -= oldxkeys + oldykeys;
  if (dd->zddUniverse != nullptr) dd->zddUniverse[y] = dd->zddUniverse[x]->thenChild;
  return static_cast<int>(dd->zddKeys);
}

// ---------------------------------------------------------------------------
// Alignment with the BDD order

int bdpZddAlignToBdd(BdpManager* dd) {
  if (dd->zddSize == 0) return 1;
  // With no BDD variables there is no order to follow, and no multiple.
  if (dd->size == 0 || dd->zddSize % dd->size != 0) return 0;
  int M = dd->zddSize / dd->size;
  int* invpermZ = static_cast<int*>(bdpTryAlloc(sizeof(int) * dd->zddSize));
  if (invpermZ == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  // BDD variable b owns the M ZDD variables M b .. M b + M - 1; its block
  // goes to the ZDD levels of its BDD level, in the block's current order.
  // (Taking the M variables from the level of M b on would name some
  // variables twice, and align nothing, once a ZDD reordering without
  // groups has split the blocks.)
  for (int i = 0; i < dd->size; i++) {
    int* block = &invpermZ[M * i];
    int first = M * dd->invPerm[i];
    for (int j = 0; j < M; j++) {
      int level = dd->permZdd[first + j], k = j;
      for (; k > 0 && block[k - 1] > level; k--) block[k] = block[k - 1];
      block[k] = level;
    }
    for (int j = 0; j < M; j++) block[j] = dd->invPermZdd[block[j]];
  }
  int result = zdd_collect(dd);
  dd->zddTotalNumberSwapping = 0;
  for (int level = 0; level < dd->zddSize && result; level++) {
    for (int l = dd->permZdd[invpermZ[level]]; l > level && result; l--)
      result = bdpZddSwapInPlace(dd, l - 1, l) != 0;
  }
  MMfree(invpermZ);
  zddFixTree(dd, dd->zddTree);
  return result;
}
