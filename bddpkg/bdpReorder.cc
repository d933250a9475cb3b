// The reordering driver: the entry points, the walk over the group tree,
// the adjacent-level swap and the variable interaction matrix.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

// A swap is bound by memory latency: every node it touches is a likely
// cache miss. So the lists it fills keep about one node per bucket (a
// lookup then mostly reads the bucket alone), and the nodes a few steps
// ahead are fetched early.
static constexpr unsigned BDP_SWAP_DENSITY = 1;
static constexpr unsigned BDP_SWAP_AHEAD = 8;

static int bdp_run_hooks(BdpManager* dd, BdpHook* list, const char* text, void* data) {
  for (BdpHook* h = list; h != nullptr; h = h->next)
    if (h->f(dd, text, data) == 0) return 0;
  return 1;
}

int bdpCountIsolated(BdpManager* dd) {
  int isolated = 0;
  for (int i = 0; i < dd->size; i++) isolated += dd->vars[i]->ref == 1;
  return isolated;
}

// Flush the caches, collect garbage and build the interaction matrix.
static int bdp_prepare(BdpManager* dd) {
  bdpCacheFlush(dd);
  bdpLocalCacheClearAll(dd);
  (void)bdpGarbageCollect(dd, 0);
  dd->isolated = bdpCountIsolated(dd);
  return bdpInitInteract(dd);
}

static void bdp_release_interact(BdpManager* dd) {
  MMfree(dd->interact);
  dd->interact = nullptr;
}

// The trigger of the next automatic reordering: twice the live nodes. A
// reordering that shrank the diagrams by less than a tenth says the order
// is about as good as sifting makes it; each such reordering in a row
// quadruples the wait for the next (up to 128 times the live nodes). Sifting
// every variable across all levels costs swaps quadratic in the variables,
// and on thousands of variables a manager otherwise spent most of its time in
// reorderings that changed nothing, one each time the nodes doubled. On
// diagrams of millions of nodes one sifting takes a minute, and one that
// gained 8% was followed by another at twice the size that gained 9%.
static unsigned bdpNextReorderingAfter(BdpManager* dd, unsigned sizeBefore) {
  if (static_cast<uint64_t>(dd->keys) * 10 > static_cast<uint64_t>(sizeBefore) * 9) {
    if (dd->fruitlessReorderings < 3) dd->fruitlessReorderings++;
  } else {
    dd->fruitlessReorderings = 0;
  }
  const uint64_t live = dd->keys - dd->constants.keys + 1;
  auto after = [&](int fruitless) {
    const uint64_t wanted =
        (live << (1 + 2 * fruitless)) + static_cast<uint64_t>(dd->constants.keys);
    const unsigned n = wanted > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(wanted);
    if (dd->reorderings < 20 || n > dd->nextReordering) return n;
    return dd->nextReordering + 20;
  };
  dd->plainNextReordering = after(0);
  return after(dd->fruitlessReorderings);
}

void Bdp_ForgetFruitlessReorderings(BdpManager* dd) {
  dd->fruitlessReorderings = 0;
  if (dd->nextReordering > dd->plainNextReordering) dd->nextReordering = dd->plainNextReordering;
}

// The sifting methods move each of up to siftMaxVar variables across all
// levels: min(vars, siftMaxVar) * vars swaps, up to siftMaxSwap, each of
// which costs at least a scan of a level's slots however few nodes it holds.
// On thousands of variables whose diagrams hold a few tens of nodes a level,
// such a pass costs far more than building the diagrams did and can gain no
// more than their size, so an automatic one waits until the live nodes are
// at least an eighth of the swaps it may make. Up to about 180 variables
// the bound is below the first trigger of 4004 nodes and changes nothing.
bool bdpAutoReorderingPays(const BdpManager* dd) {
  switch (dd->autoMethod) {
    case BDP_REORDER_SIFT:
    case BDP_REORDER_SIFT_CONVERGE:
    case BDP_REORDER_SYMM_SIFT:
    case BDP_REORDER_SYMM_SIFT_CONV:
    case BDP_REORDER_GROUP_SIFT:
    case BDP_REORDER_GROUP_SIFT_CONV:
    case BDP_REORDER_LINEAR:
    case BDP_REORDER_LINEAR_CONVERGE:
    case BDP_REORDER_LAZY_SIFT:
      break;
    default:
      return true;
  }
  const uint64_t vars = static_cast<uint64_t>(dd->size);
  const uint64_t sifted =
      std::min<uint64_t>(vars, static_cast<uint64_t>(std::max(dd->siftMaxVar, 0)));
  const uint64_t swaps =
      std::min<uint64_t>(sifted * vars, static_cast<uint64_t>(std::max(dd->siftMaxSwap, 0)));
  const uint64_t live = dd->keys - (dd->dead & dd->countDead);
  return live * 8 >= swaps;
}

int Bdp_ReduceHeap(BdpManager* dd, BdpReorderMethod heuristic, int minsize) {
  if (dd->keys - dd->dead < static_cast<unsigned>(minsize)) return 1;
  if (heuristic == BDP_REORDER_SAME) heuristic = dd->autoMethod;
  if (heuristic == BDP_REORDER_NONE) return 1;
  dd->reorderings++;
  long localTime = util_cpu_time();
  if (!bdp_run_hooks(dd, dd->preReorderingHook, "BDD",
                     reinterpret_cast<void*>(static_cast<intptr_t>(heuristic))))
    return 0;
  if (!bdp_prepare(dd)) return 0;
  dd->totalNumberSwapping = 0;
  const unsigned sizeBefore = dd->keys;  // all live: the garbage is collected
  if (dd->keys > dd->peakLiveNodes) dd->peakLiveNodes = dd->keys;
  int result;
  if (dd->reorderingCycle != 0 && dd->reorderings % dd->reorderingCycle == 0) {
    double saveGrowth = dd->maxGrowth;
    dd->maxGrowth = dd->maxGrowthAlternate;
    result = bdpTreeSifting(dd, heuristic);
    dd->maxGrowth = saveGrowth;
  } else {
    result = bdpTreeSifting(dd, heuristic);
  }
  if (result == 0) {
    bdp_release_interact(dd);
    return 0;
  }
  bddFixTree(dd, dd->tree);
  bdp_release_interact(dd);
  if (dd->zddRealign && !bdpZddAlignToBdd(dd)) return 0;
  dd->nextReordering = bdpNextReorderingAfter(dd, sizeBefore);
  dd->reordered = 1;
  if (!bdp_run_hooks(dd, dd->postReorderingHook, "BDD",
                     reinterpret_cast<void*>(static_cast<intptr_t>(localTime))))
    return 0;
  dd->reorderingTime += util_cpu_time() - localTime;
  return result;
}

// ---------------------------------------------------------------------------
// The group tree walk

static int bdp_run_method(BdpManager* dd, int lower, int upper, BdpReorderMethod method) {
  switch (method) {
    case BDP_REORDER_RANDOM:
    case BDP_REORDER_RANDOM_PIVOT:
      return bdpSwapping(dd, lower, upper, method);
    // The extended symmetry check that groupcheck 5 and 7 name is not part of
    // this package: group sifting then joins no variables by that check.
    case BDP_REORDER_GROUP_SIFT:
      if (dd->groupcheck != 0 && dd->groupcheck != 5 && dd->groupcheck != 7) {
        fprintf(dd->err, "Unknown group ckecking method\n");
        return 0;
      }
      return bdpGroupSifting(dd, lower, upper, 0);
    case BDP_REORDER_GROUP_SIFT_CONV:
      // A pass is group sifting followed by window 4; the window's result
      // is the pass's.
      if (dd->groupcheck != 0 && dd->groupcheck != 5 && dd->groupcheck != 7)
        fprintf(dd->err, "Unknown group ckecking method\n");
      else
        (void)bdpGroupSifting(dd, lower, upper, 0);
      return bdpWindowReorder(dd, lower, upper, BDP_REORDER_WINDOW4);
    case BDP_REORDER_LAZY_SIFT:
      return bdpGroupSifting(dd, lower, upper, 1);
    case BDP_REORDER_SYMM_SIFT:
      return bdpSymmSifting(dd, lower, upper);
    case BDP_REORDER_SYMM_SIFT_CONV:
      return bdpSymmSiftingConv(dd, lower, upper);
    case BDP_REORDER_WINDOW2:
    case BDP_REORDER_WINDOW3:
    case BDP_REORDER_WINDOW4:
    case BDP_REORDER_WINDOW2_CONV:
    case BDP_REORDER_WINDOW3_CONV:
    case BDP_REORDER_WINDOW4_CONV:
      return bdpWindowReorder(dd, lower, upper, method);
    case BDP_REORDER_ANNEALING:
      return bdpAnnealing(dd, lower, upper);
    case BDP_REORDER_GENETIC:
      return bdpGa(dd, lower, upper);
    case BDP_REORDER_LINEAR:
    case BDP_REORDER_LINEAR_CONVERGE:
      return bdpLinearAndSifting(dd, lower, upper);
    case BDP_REORDER_EXACT:
      return bdpExact(dd, lower, upper);
    default:
      return bdpSifting(dd, lower, upper);
  }
}

static bool bdp_converging(BdpReorderMethod m) {
  return m == BDP_REORDER_SIFT_CONVERGE || m == BDP_REORDER_SYMM_SIFT_CONV ||
         m == BDP_REORDER_WINDOW2_CONV || m == BDP_REORDER_WINDOW3_CONV ||
         m == BDP_REORDER_WINDOW4_CONV || m == BDP_REORDER_GROUP_SIFT_CONV ||
         m == BDP_REORDER_LINEAR_CONVERGE;
}

static int ddReorderChildren(BdpManager* dd, GtrNode* treenode, BdpReorderMethod method) {
  if (treenode->low >= static_cast<unsigned>(dd->size)) return 1;
  int lower = dd->perm[treenode->index];
  int upper = lower + static_cast<int>(treenode->size) - 1;
  if (upper >= dd->size) {
    if (treenode->child == nullptr) {
      upper = dd->size - 1;
    } else {
      // Stop before the first child that straddles the variable count, or
      // at the last existing level when none does.
      int cut = dd->size;
      for (GtrNode* c = treenode->child; c != nullptr; c = c->younger) {
        if (c->low < static_cast<unsigned>(dd->size) &&
            c->low + c->size - 1 >= static_cast<unsigned>(dd->size)) {
          cut = static_cast<int>(c->low);
        }
      }
      upper = cut - 1;
    }
    if (upper == -1) return 1;
  }
  if (method < BDP_REORDER_RANDOM || method > BDP_REORDER_EXACT) return 0;
  int result;
  if (treenode->flags == GTR_FIXED) {
    // Not reordered inside, but still merged below into one block.
    result = 1;
  } else if (bdp_converging(method)) {
    for (;;) {
      int before = static_cast<int>(dd->keys) - dd->isolated;
      result = bdp_run_method(dd, lower, upper, method);
      if (!result || static_cast<int>(dd->keys) - dd->isolated >= before) break;
    }
  } else {
    result = bdp_run_method(dd, lower, upper, method);
  }
  if (treenode != dd->tree) {
    for (int l = lower; l < upper; l++) dd->subtables[l].groupNext = static_cast<unsigned>(l + 1);
    dd->subtables[upper].groupNext = static_cast<unsigned>(lower);
    unsigned oldIndex = treenode->index;
    treenode->index = static_cast<unsigned>(dd->invPerm[lower]);
    for (GtrNode* a = treenode->parent; a != nullptr && a->index == oldIndex; a = a->parent)
      a->index = treenode->index;
  }
  return result;
}

// Returns 0 on the first failure, otherwise the result of the last
// reordering it ran (1 when it ran none), so that a method's count (the
// grouped variables of symmetric sifting) reaches the caller.
static int ddTreeSiftingAux(BdpManager* dd, GtrNode* treenode, BdpReorderMethod method) {
  int result = 1;
  for (GtrNode* auxnode = treenode; auxnode != nullptr; auxnode = auxnode->younger) {
    if (auxnode->child != nullptr) {
      if (!ddTreeSiftingAux(dd, auxnode->child, method)) return 0;
      int saveCheck = dd->groupcheck;
      dd->groupcheck = 0;
      BdpReorderMethod m =
          method == BDP_REORDER_LAZY_SIFT ? BDP_REORDER_LAZY_SIFT : BDP_REORDER_GROUP_SIFT;
      result = ddReorderChildren(dd, auxnode, m);
      dd->groupcheck = saveCheck;
      if (!result) return 0;
    } else if (auxnode->size > 1) {
      result = ddReorderChildren(dd, auxnode, method);
      if (!result) return 0;
    }
  }
  return result;
}

int bdpTreeSifting(BdpManager* dd, BdpReorderMethod method) {
  bool tempTree = dd->tree == nullptr;
  if (tempTree) {
    dd->tree = Gtr_InitGroupTree(0, dd->size);
    if (dd->tree == nullptr) {
      dd->errorCode = BdpMemoryOut;
      return 0;
    }
    dd->tree->index = dd->size > 0 ? static_cast<unsigned>(dd->invPerm[0]) : 0;
  }
  for (int i = 0; i < dd->size; i++) dd->subtables[i].groupNext = static_cast<unsigned>(i);
  int result = ddTreeSiftingAux(dd, dd->tree, method);
  if (tempTree) Bdp_FreeTree(dd);
  return result;
}

void bddFixTree(BdpManager* dd, GtrNode* treenode) {
  if (treenode == nullptr) return;
  treenode->low = treenode->index < static_cast<unsigned>(dd->size)
                      ? static_cast<unsigned>(dd->perm[treenode->index])
                      : treenode->index;
  if (treenode->child != nullptr) bddFixTree(dd, treenode->child);
  if (treenode->younger != nullptr) bddFixTree(dd, treenode->younger);
  if (treenode->parent != nullptr && treenode->low < treenode->parent->low) {
    treenode->parent->low = treenode->low;
    treenode->parent->index = treenode->index;
  }
  if (treenode == dd->tree) {
    // The root holds the whole order, whichever variable a reordering put
    // on top: following the one that was on top before, it came to start
    // below the top level and to reach past the bottom one, and no group
    // could then be made above that start.
    treenode->low = 0;
    treenode->index = dd->size > 0 ? static_cast<unsigned>(dd->invPerm[0]) : 0;
    Gtr_SortChildren(treenode);
  }
}

// ---------------------------------------------------------------------------
// Shuffling to a given order

static int ddCheckPermuation(BdpManager* dd, GtrNode* treenode, const int* perm,
                             const int* invperm) {
  for (GtrNode* n = treenode; n != nullptr; n = n->younger) {
    if (n->low < static_cast<unsigned>(dd->size) && n->size > 0) {
      int minLevel = dd->size, maxLevel = -1;
      unsigned end = n->low + n->size;
      if (end > static_cast<unsigned>(dd->size)) end = static_cast<unsigned>(dd->size);
      for (unsigned l = n->low; l < end; l++) {
        int newLevel = perm[dd->invPerm[l]];
        if (newLevel < minLevel) minLevel = newLevel;
        if (newLevel > maxLevel) maxLevel = newLevel;
      }
      if (maxLevel - minLevel + 1 != static_cast<int>(end - n->low)) return 0;
    }
    (void)invperm;
    if (n->child != nullptr && !ddCheckPermuation(dd, n->child, perm, invperm)) return 0;
  }
  return 1;
}

static int ddUpdateGtrTree(BdpManager* dd, GtrNode* treenode, const int* perm, const int* invperm) {
  for (GtrNode* n = treenode; n != nullptr; n = n->younger) {
    if (n->low < static_cast<unsigned>(dd->size)) {
      unsigned end = n->low + n->size;
      if (end > static_cast<unsigned>(dd->size)) end = static_cast<unsigned>(dd->size);
      int minLevel = dd->size;
      for (unsigned l = n->low; l < end; l++) {
        int newLevel = perm[dd->invPerm[l]];
        if (newLevel < minLevel) minLevel = newLevel;
      }
      if (minLevel == dd->size) return 0;
      n->low = static_cast<unsigned>(minLevel);
      n->index = static_cast<unsigned>(invperm[minLevel]);
    }
    if (n->child != nullptr && !ddUpdateGtrTree(dd, n->child, perm, invperm)) return 0;
  }
  return 1;
}

static int bdp_shuffle(BdpManager* dd, const int* permutation) {
  dd->totalNumberSwapping = 0;
  for (int level = 0; level < dd->size; level++) {
    int position = dd->perm[permutation[level]];
    for (int l = position; l > level; l--)
      if (bdpSwapInPlace(dd, l - 1, l) == 0) return 0;
  }
  return 1;
}

int Bdp_ShuffleHeap(BdpManager* dd, int* permutation) {
  if (dd->size == 0) return 1;
  bool identity = true;
  for (int i = 0; i < dd->size && identity; i++) identity = permutation[i] == dd->invPerm[i];
  if (identity) return 1;
  int* perm = static_cast<int*>(bdpTryAlloc(sizeof(int) * dd->size));
  if (perm == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  // A permutation that names an index twice or out of range is refused.
  for (int i = 0; i < dd->size; i++) perm[i] = -1;
  for (int l = 0; l < dd->size; l++) {
    int idx = permutation[l];
    if (idx < 0 || idx >= dd->size || perm[idx] != -1) {
      MMfree(perm);
      return 0;
    }
    perm[idx] = l;
  }
  if (dd->tree != nullptr && !ddCheckPermuation(dd, dd->tree, perm, permutation)) {
    MMfree(perm);
    return 0;
  }
  if (!bdp_prepare(dd)) {
    MMfree(perm);
    return 0;
  }
  if (dd->keys > dd->peakLiveNodes) dd->peakLiveNodes = dd->keys;
  if (dd->tree != nullptr && !ddUpdateGtrTree(dd, dd->tree, perm, permutation)) {
    bdp_release_interact(dd);
    MMfree(perm);
    return 0;
  }
  int result = bdp_shuffle(dd, permutation);
  bdp_release_interact(dd);
  MMfree(perm);
  if (result) bddFixTree(dd, dd->tree);
  return result;
}

// ---------------------------------------------------------------------------
// The adjacent-level swap

static inline void bdp_insert_sorted(BdpNode** buckets, int shift, BdpNode* f) {
  BdpNode** prev = bdpSortedLink(&buckets[bdpHash(f->thenChild, f->elseChild, shift)], f->thenChild,
                                 f->elseChild);
  f->next = *prev;
  *prev = f;
}

// Accounts for a level's bucket array changing from oldSlots to newSlots.
static void bdp_account_slots(BdpManager* dd, unsigned oldSlots, unsigned newSlots) {
  dd->slots += newSlots - oldSlots;
  dd->memoryInUse += (static_cast<long>(newSlots) - static_cast<long>(oldSlots)) *
                     static_cast<long>(sizeof(BdpNode*));
  dd->minDead = static_cast<unsigned>(dd->gcFraction * dd->slots);
  unsigned long hard = dd->maxCacheHard, four = 4ul * dd->slots;
  dd->cacheSlack =
      static_cast<int>(static_cast<long>(hard < four ? hard : four) - 2l * dd->cacheSlots);
}

// Doubles a level's buckets while it holds more than one node per bucket,
// so that lists filled by a swap keep short chains. On a failed allocation
// the list keeps its size.
static void bdp_grow_list(BdpManager* dd, BdpSubtable* list, unsigned keys) {
  unsigned slots = list->slots;
  int shift = list->shift;
  while (keys > BDP_SWAP_DENSITY * slots) {
    slots <<= 1;
    shift--;
  }
  if (slots == list->slots) return;
  BdpNode** buckets = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * slots));
  if (buckets == nullptr) return;
  BdpNode* sentinel = &dd->sentinel;
  for (unsigned j = 0; j < slots; j++) buckets[j] = sentinel;
  for (unsigned j = 0; j < list->slots; j++) {
    BdpNode* f = list->buckets[j];
    while (f != sentinel) {
      BdpNode* next = f->next;
      bdp_insert_sorted(buckets, shift, f);
      f = next;
    }
  }
  MMfree(list->buckets);
  bdp_account_slots(dd, list->slots, slots);
  list->buckets = buckets;
  list->slots = slots;
  list->shift = shift;
  list->maxKeys = 4 * slots;
}

// Finds or creates (index, T, E) in a level's list during a swap; a
// created node starts with one reference and comes from the records the
// swap reserved.
static BdpNode* bdp_swap_node(BdpManager* dd, BdpSubtable* list, unsigned index, BdpNode* T,
                              BdpNode* E, unsigned* keys) {
  BdpNode** prev = bdpSortedLink(&list->buckets[bdpHash(T, E, list->shift)], T, E);
  BdpNode* look = *prev;
  if (look->thenChild == T && look->elseChild == E) {
    bdpSatInc(look->ref);
    return look;
  }
  // The swap reserved its records: take the next one without the checks of
  // bdpDynamicAllocNode.
  BdpNode* n = dd->freeNodes;
  dd->freeNodes = n->next;
  dd->freeCount--;
  if (dd->freeNodes != nullptr) __builtin_prefetch(dd->freeNodes);
  n->index = index;
  n->ref = 1;
  n->thenChild = T;
  n->elseChild = E;
  n->next = look;
  *prev = n;
  (*keys)++;
  bdpSatInc(T->ref);
  bdpSatInc(bdpRegular(E)->ref);
  if (*keys > BDP_SWAP_DENSITY * list->slots) bdp_grow_list(dd, list, 2 * *keys);
  return n;
}

static void bdp_free_node(BdpManager* dd, BdpNode* n) {
  n->ref = 0;
  n->next = dd->freeNodes;
  dd->freeNodes = n;
  dd->freeCount++;
}

static void bdp_exchange_levels(BdpManager* dd, int x, int y) {
  BdpSubtable* xs = &dd->subtables[x];
  BdpSubtable* ys = &dd->subtables[y];
  std::swap(xs->buckets, ys->buckets);
  std::swap(xs->slots, ys->slots);
  std::swap(xs->shift, ys->shift);
  std::swap(xs->keys, ys->keys);
  xs->maxKeys = 4 * xs->slots;
  ys->maxKeys = 4 * ys->slots;
  std::swap(xs->bindVar, ys->bindVar);
  std::swap(xs->varType, ys->varType);
  std::swap(xs->pairIndex, ys->pairIndex);
  std::swap(xs->varHandled, ys->varHandled);
  std::swap(xs->varToBeGrouped, ys->varToBeGrouped);
  int xindex = dd->invPerm[x], yindex = dd->invPerm[y];
  dd->perm[xindex] = y;
  dd->perm[yindex] = x;
  dd->invPerm[x] = yindex;
  dd->invPerm[y] = xindex;
}

int bdpSwapInPlace(BdpManager* dd, int x, int y) {
  dd->totalNumberSwapping++;
  int xindex = dd->invPerm[x];
  int yindex = dd->invPerm[y];
  if (!bdpTestInteract(dd, xindex, yindex)) {
    bdp_exchange_levels(dd, x, y);
    return static_cast<int>(dd->keys) - dd->isolated;
  }
  BdpSubtable* xs = &dd->subtables[x];
  BdpSubtable* ys = &dd->subtables[y];
  BdpNode* sentinel = &dd->sentinel;
  unsigned oldxkeys = xs->keys, oldykeys = ys->keys;
  int isolatedBefore = (dd->vars[xindex]->ref == 1) + (dd->vars[yindex]->ref == 1);
  const uint32_t yidx = static_cast<uint32_t>(yindex);

  // Work arrays reused from swap to swap, sized for both lists before the
  // node loops, which then store without checks. Growing them is the only
  // allocation before a node changes: a failure leaves both levels as they
  // were. Process-wide scratch, holding nothing between swaps.
  static std::vector<BdpNode*> xnodeStore, workStore, droppedStore;
  static std::vector<unsigned> xbucketStore;
  try {
    if (xnodeStore.size() < oldxkeys) {
      xnodeStore.resize(oldxkeys);
      xbucketStore.resize(oldxkeys);
      workStore.resize(oldxkeys);
    }
    if (droppedStore.size() < oldykeys) droppedStore.resize(oldykeys);
  } catch (const std::bad_alloc&) {
    dd->errorCode = BdpMemoryOut;
    fprintf(dd->err, "Error: bdpSwapInPlace out of memory\n");
    return 0;
  }
  BdpNode** xnodes = xnodeStore.data();
  unsigned* xbucket = xbucketStore.data();
  BdpNode** work = workStore.data();
  BdpNode** yDropped = droppedStore.data();
  size_t nx = 0, moving = 0, nd = 0;

  // Take the x list apart, chain by chain, keeping bucket order. A swap
  // is bound by memory latency, so the node a few chains ahead is fetched
  // early.
  unsigned xslots = xs->slots;
  BdpNode** xb = xs->buckets;
  for (unsigned j = 0; j < xslots; j++) {
    if (j + BDP_SWAP_AHEAD < xslots) __builtin_prefetch(xb[j + BDP_SWAP_AHEAD]);
    for (BdpNode* f = xb[j]; f != sentinel; f = f->next) {
      xnodes[nx] = f;
      xbucket[nx++] = j;
    }
    xb[j] = sentinel;
  }

  // Partition: a node stays when neither child is a y node; the others go
  // to the work list. The children of the nodes ahead are fetched early.
  bool keepSize =
      (oldxkeys * 4 >= xslots || xslots == dd->initSlots) && oldxkeys <= BDP_SWAP_DENSITY * xslots;
  BdpNode** newBuckets = nullptr;
  unsigned newSlots = xslots;
  int newShift = xs->shift;
  if (!keepSize) {
    while (oldxkeys > BDP_SWAP_DENSITY * newSlots) {
      newSlots <<= 1;
      newShift--;
    }
    while (oldxkeys * 4 < newSlots && newSlots > dd->initSlots) {
      newSlots >>= 1;
      newShift++;
    }
    newBuckets = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * newSlots));
    if (newBuckets == nullptr) {
      fprintf(dd->err, "Unable to resize subtable %d for lack of memory\n", x);
    } else {
      for (unsigned j = 0; j < newSlots; j++) newBuckets[j] = sentinel;
    }
  }
  BdpNode** tail = nullptr;
  unsigned tailBucket = ~0u;
  unsigned newxkeys = 0;
  for (size_t i = 0; i < nx; i++) {
    if (i + BDP_SWAP_AHEAD < nx) {
      BdpNode* a = xnodes[i + BDP_SWAP_AHEAD];
      __builtin_prefetch(a->thenChild);
      __builtin_prefetch(bdpRegular(a->elseChild));
    }
    BdpNode* f = xnodes[i];
    if (f->thenChild->index != yidx && bdpRegular(f->elseChild)->index != yidx) {
      newxkeys++;
      if (newBuckets != nullptr) {
        bdp_insert_sorted(newBuckets, newShift, f);
      } else {
        // The staying nodes of a chain come in chain order: append them.
        if (xbucket[i] != tailBucket) {
          tailBucket = xbucket[i];
          tail = &xb[tailBucket];
        }
        f->next = sentinel;
        *tail = f;
        tail = &f->next;
      }
    } else {
      work[moving++] = f;
    }
  }
  if (newBuckets != nullptr) {
    bdp_account_slots(dd, xslots, newSlots);
    MMfree(xs->buckets);
    xs->buckets = newBuckets;
    xs->slots = newSlots;
    xs->shift = newShift;
  }
  xs->keys = newxkeys;

  // Each moving node needs at most two new x nodes. Make sure of the
  // records before changing any node, so that running out of memory leaves
  // the levels as they were rather than half exchanged.
  if (!bdpReserveNodes(dd, static_cast<unsigned>(2 * moving))) {
    for (size_t i = 0; i < moving; i++) bdp_insert_sorted(xs->buckets, xs->shift, work[i]);
    xs->keys = oldxkeys;
    fprintf(dd->err, "Error: bdpSwapInPlace out of memory\n");
    return 0;
  }

  // Re-express the nodes of the work list as yindex nodes over new xindex
  // nodes. They join the y list only after its released nodes are gone, so
  // that unlinking those walks the old chains alone and any growth of the
  // list is sized for the nodes that stay.
  unsigned newykeys = oldykeys;
  for (size_t i = 0; i < moving; i++) {
    if (i + 2 * BDP_SWAP_AHEAD < moving) {
      BdpNode* a = work[i + 2 * BDP_SWAP_AHEAD];
      __builtin_prefetch(a->thenChild);
      __builtin_prefetch(bdpRegular(a->elseChild));
    }
    if (i + BDP_SWAP_AHEAD < moving) {
      // Its children were fetched before; fetch the grandchildren.
      BdpNode* a = work[i + BDP_SWAP_AHEAD];
      BdpNode* a1 = a->thenChild;
      BdpNode* a0 = bdpRegular(a->elseChild);
      if (a1->index == yidx) {
        __builtin_prefetch(a1->thenChild);
        __builtin_prefetch(bdpRegular(a1->elseChild));
      }
      if (a0->index == yidx) {
        __builtin_prefetch(a0->thenChild);
        __builtin_prefetch(bdpRegular(a0->elseChild));
      }
    }
    BdpNode* f = work[i];
    BdpNode* f1 = f->thenChild;
    BdpNode* f0 = bdpRegular(f->elseChild);
    auto [f11, f10, f01, f00] = bdpLevelCofactors(f, yidx);
    bdpSatDec(f1->ref);
    if (f1->ref == 0 && f1->index == yidx) yDropped[nd++] = f1;
    BdpNode* newf1;
    if (f11 == f01) {
      newf1 = f11;
      bdpSatInc(newf1->ref);
    } else {
      newf1 = bdp_swap_node(dd, xs, static_cast<unsigned>(xindex), f11, f01, &xs->keys);
    }
    f->thenChild = newf1;
    bdpSatDec(f0->ref);
    if (f0->ref == 0 && f0->index == yidx) yDropped[nd++] = f0;
    BdpNode* newf0;
    if (f10 == f00) {
      newf0 = f00;
      bdpSatInc(bdpRegular(newf0)->ref);
    } else {
      bool newcomplement = bdpIsComplement(f10);
      if (newcomplement) {
        f10 = bdpNot(f10);
        f00 = bdpNot(f00);
      }
      newf0 = bdp_swap_node(dd, xs, static_cast<unsigned>(xindex), f10, f00, &xs->keys);
      newf0 = bdpNotCond(newf0, newcomplement);
    }
    f->elseChild = newf0;
    f->index = yidx;
  }

  // Free the y nodes that nobody refers to any more. Only y nodes lose
  // references in a swap, and never regain one: the candidates are those
  // whose count reached zero above.
  {
    BdpNode** yb = ys->buckets;
    for (size_t i = 0; i < nd; i++) {
      if (i + BDP_SWAP_AHEAD < nd) {
        BdpNode* a = yDropped[i + BDP_SWAP_AHEAD];
        __builtin_prefetch(&yb[bdpHash(a->thenChild, a->elseChild, ys->shift)]);
      }
      BdpNode* f = yDropped[i];
      if (f->ref != 0) continue;
      BdpNode** prev = bdpSortedLink(&yb[bdpHash(f->thenChild, f->elseChild, ys->shift)],
                                     f->thenChild, f->elseChild);
      *prev = f->next;
      bdpSatDec(f->thenChild->ref);
      bdpSatDec(bdpRegular(f->elseChild)->ref);
      bdp_free_node(dd, f);
      newykeys--;
    }
  }
  newykeys += static_cast<unsigned>(moving);
  if (newykeys > BDP_SWAP_DENSITY * ys->slots) bdp_grow_list(dd, ys, newykeys);
  {
    BdpNode** yb = ys->buckets;
    for (size_t i = 0; i < moving; i++) {
      if (i + BDP_SWAP_AHEAD < moving) {
        BdpNode* a = work[i + BDP_SWAP_AHEAD];
        __builtin_prefetch(&yb[bdpHash(a->thenChild, a->elseChild, ys->shift)]);
      }
      bdp_insert_sorted(yb, ys->shift, work[i]);
    }
  }
  ys->keys = newykeys;
  dd->isolated += (dd->vars[xindex]->ref == 1) + (dd->vars[yindex]->ref == 1) - isolatedBefore;
  dd->keys += xs->keys + ys->keys;
  dd->keys -= oldxkeys + oldykeys;
  bdp_exchange_levels(dd, x, y);
  return static_cast<int>(dd->keys) - dd->isolated;
}

int bdpNextHigh(BdpManager*, int x) {
  return x + 1;
}
int bdpNextLow(BdpManager*, int x) {
  return x - 1;
}

// ---------------------------------------------------------------------------
// The interaction matrix

static inline uint64_t bdp_interact_bit(int n, int x, int y) {
  if (x > y) std::swap(x, y);
  return static_cast<uint64_t>(((2 * static_cast<int64_t>(n) - x - 3) * x) / 2 + y + 1);
}

void bdpSetInteract(BdpManager* dd, int x, int y) {
  uint64_t b = bdp_interact_bit(dd->size, x, y);
  dd->interact[b / 64] |= uint64_t(1) << (b % 64);
}

int bdpTestInteract(BdpManager* dd, int x, int y) {
  if (x == y) return 0;
  uint64_t b = bdp_interact_bit(dd->size, x, y);
  return (dd->interact[b / 64] >> (b % 64)) & 1;
}

static inline BdpNode* bdp_unmarked(BdpNode* p) {
  return reinterpret_cast<BdpNode*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(1));
}
static inline bool bdp_has_mark(BdpNode* p) {
  return reinterpret_cast<uintptr_t>(p) & 1;
}
static inline BdpNode* bdp_with_mark(BdpNode* p) {
  return reinterpret_cast<BdpNode*>(reinterpret_cast<uintptr_t>(p) | 1);
}

// Walks the cone below f, recording its support; nodes are marked through
// their then-pointer for this walk and through next for good.
static void ddSuppInteract(BdpNode* f, int* support) {
  if (bdpIsConstant(f) || bdp_has_mark(f->thenChild)) return;
  support[f->index] = 1;
  ddSuppInteract(f->thenChild, support);
  ddSuppInteract(bdpRegular(f->elseChild), support);
  f->thenChild = bdp_with_mark(f->thenChild);
  f->next = bdp_with_mark(f->next);
}

static void ddClearLocal(BdpNode* f) {
  if (bdpIsConstant(f) || !bdp_has_mark(f->thenChild)) return;
  f->thenChild = bdp_unmarked(f->thenChild);
  ddClearLocal(f->thenChild);
  ddClearLocal(bdpRegular(f->elseChild));
}

int bdpInitInteract(BdpManager* dd) {
  int n = dd->size;
  uint64_t bits = static_cast<uint64_t>(n) * (n > 0 ? n - 1 : 0) / 2 + 1;
  size_t words = static_cast<size_t>(bits / 64 + 1);
  MMfree(dd->interact);
  dd->interact = static_cast<uint64_t*>(bdpTryAlloc(sizeof(uint64_t) * words));
  if (dd->interact == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  memset(dd->interact, 0, sizeof(uint64_t) * words);
  int* support = static_cast<int*>(bdpTryAlloc(sizeof(int) * (n > 0 ? n : 1)));
  if (support == nullptr) {
    bdp_release_interact(dd);
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  BdpNode* sentinel = &dd->sentinel;
  for (int i = 0; i < n; i++) {
    BdpSubtable* sub = &dd->subtables[i];
    for (unsigned j = 0; j < sub->slots; j++) {
      BdpNode* f = sub->buckets[j];
      while (f != sentinel) {
        if (!bdp_has_mark(f->next)) {
          for (int k = 0; k < n; k++) support[k] = 0;
          ddSuppInteract(f, support);
          ddClearLocal(f);
          for (int k = 0; k < n - 1; k++) {
            if (!support[k]) continue;
            for (int l = k + 1; l < n; l++)
              if (support[l]) bdpSetInteract(dd, k, l);
          }
        }
        f = bdp_unmarked(f->next);
      }
    }
  }
  for (int i = 0; i < n; i++) {
    BdpSubtable* sub = &dd->subtables[i];
    for (unsigned j = 0; j < sub->slots; j++) {
      for (BdpNode* f = sub->buckets[j]; f != sentinel; f = f->next)
        f->next = bdp_unmarked(f->next);
    }
  }
  MMfree(support);
  return 1;
}

int bdpBddAlignToZdd(BdpManager* dd) {
  if (dd->size == 0) return 1;
  if (dd->zddSize % dd->size != 0) return 0;
  int M = dd->zddSize / dd->size;
  int* invperm = static_cast<int*>(bdpTryAlloc(sizeof(int) * dd->size));
  if (invperm == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  // BDD variable b stands for the block of ZDD variables b*M .. b*M+M-1.
  // Blocks are ordered by their topmost ZDD level: while ZDD reordering
  // keeps every block together this is the block at levels 0, M, 2M, ...,
  // and once a reordering without groups has split blocks it still names
  // each BDD variable exactly once.
  std::vector<int> top(dd->size);
  for (int b = 0; b < dd->size; b++) {
    int level = dd->permZdd[b * M];
    for (int k = 1; k < M; k++) level = std::min(level, dd->permZdd[b * M + k]);
    top[b] = level;
    invperm[b] = b;
  }
  std::sort(invperm, invperm + dd->size, [&](int a, int b) { return top[a] < top[b]; });
  (void)bdpGarbageCollect(dd, 0);
  dd->isolated = bdpCountIsolated(dd);
  if (!bdpInitInteract(dd)) {
    MMfree(invperm);
    return 0;
  }
  int result = bdp_shuffle(dd, invperm);
  MMfree(invperm);
  bdp_release_interact(dd);
  bddFixTree(dd, dd->tree);
  return result;
}
