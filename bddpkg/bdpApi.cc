// The manager's control panel: switches, parameters, statistics, hooks,
// streams, error code and variable flags.
#include <cmath>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

// BDP_REORDER_SAME keeps the method chosen before. Bdp_AutodynDisable only clears the switch and
// does not give the death row its former depth back.
void Bdp_AutodynEnable(BdpManager* dd, BdpReorderMethod method) {
  dd->autodyn = 1;
  if (method != BDP_REORDER_SAME) dd->autoMethod = method;
  // Reordering rewrites nodes in place: a delayed dereference must not wait
  // across it, so the death row shrinks to one slot for good.
  bdpClearDeathRow(dd);
  // With a mask of 0 every masked position is slot 0, so depth, mask and next position have to
  // change together. The row was emptied first, so no pending dereference is lost with the slots
  // cut off.
  dd->deathRowDepth = 1;
  dd->deadMask = 0;
  dd->nextDead = 0;
  BdpNode** row = static_cast<BdpNode**>(MMrealloc(dd->deathRow, sizeof(BdpNode*)));
  // If the reallocation fails the old, longer block is still valid and stays in use; its depth
  // counts as 1 all the same.
  if (row != nullptr) dd->deathRow = row;
  dd->deathRow[0] = nullptr;
}
void Bdp_AutodynDisable(BdpManager* dd) {
  dd->autodyn = 0;
}
int Bdp_ReorderingStatus(BdpManager* dd, BdpReorderMethod* method) {
  *method = dd->autoMethod;
  return dd->autodyn;
}
void Bdp_AutodynEnableZdd(BdpManager* dd, BdpReorderMethod method) {
  dd->autodynZdd = 1;
  if (method != BDP_REORDER_SAME) dd->autoMethodZdd = method;
}
void Bdp_AutodynDisableZdd(BdpManager* dd) {
  dd->autodynZdd = 0;
}
int Bdp_ReorderingStatusZdd(BdpManager* dd, BdpReorderMethod* method) {
  *method = dd->autoMethodZdd;
  return dd->autodynZdd;
}
int Bdp_zddRealignmentEnabled(BdpManager* dd) {
  return dd->zddRealign;
}
void Bdp_zddRealignEnable(BdpManager* dd) {
  dd->zddRealign = 1;
}
void Bdp_zddRealignDisable(BdpManager* dd) {
  dd->zddRealign = 0;
}
int Bdp_bddRealignmentEnabled(BdpManager* dd) {
  return dd->bddRealign;
}
void Bdp_bddRealignEnable(BdpManager* dd) {
  dd->bddRealign = 1;
}
void Bdp_bddRealignDisable(BdpManager* dd) {
  dd->bddRealign = 0;
}
unsigned Bdp_ReadNextReordering(BdpManager* dd) {
  return dd->nextReordering;
}
void Bdp_SetNextReordering(BdpManager* dd, unsigned next) {
  dd->nextReordering = next;
}
// countDead works the wrong way round for a flag: 0 means that dead nodes are counted, all ones
// that they are not.
int Bdp_DeadAreCounted(BdpManager* dd) {
  return dd->countDead == 0;
}
void Bdp_TurnOnCountDead(BdpManager* dd) {
  dd->countDead = 0;
}
void Bdp_TurnOffCountDead(BdpManager* dd) {
  dd->countDead = ~0u;
}

// minHit is stored as hits per miss, not as a percentage. Setting 30 stores 30 / 70 = 0.4286, and
// reading gives 100 * 0.4286 / 1.4286 = 30; the 0.5 rounds to nearest, so that a small
// floating-point error does not turn 30 into 29.
unsigned Bdp_ReadMinHit(BdpManager* dd) {
  return static_cast<unsigned>(100.0 * dd->minHit / (1.0 + dd->minHit) + 0.5);
}
// hr is a percentage below 100, which keeps the divisor positive.
void Bdp_SetMinHit(BdpManager* dd, unsigned hr) {
  dd->minHit = static_cast<double>(hr) / (100.0 - static_cast<double>(hr));
}
unsigned Bdp_ReadLooseUpTo(BdpManager* dd) {
  return dd->looseUpTo;
}
// Zero asks for a default: the number of nodes that fit into a BDP_DEFAULT_LOOSE_DIVISOR-th part
// of the soft data limit. Any other value is taken as it is.
void Bdp_SetLooseUpTo(BdpManager* dd, unsigned lut) {
  if (lut == 0) {
    unsigned long datalimit = getSoftDataLimit();
    lut = static_cast<unsigned>(datalimit / (BDP_DEFAULT_LOOSE_DIVISOR * sizeof(BdpNode)));
  }
  dd->looseUpTo = lut;
}
unsigned Bdp_ReadMaxCacheHard(BdpManager* dd) {
  return dd->maxCacheHard;
}
// Zero asks for a default: as many entries as fit into a third of the soft data limit.
void Bdp_SetMaxCacheHard(BdpManager* dd, unsigned mc) {
  if (mc == 0) {
    unsigned long datalimit = getSoftDataLimit();
    mc = static_cast<unsigned>(datalimit / (3 * sizeof(BdpCacheEntry)));
  }
  dd->maxCacheHard = mc;
}
// The limit is not stored as such. cacheSlack holds what is left of it beyond twice the current
// size, so 1024 slots with a slack of 3000 mean 5048. Code that resizes the cache must adjust the
// slack too, or the limit read here moves.
unsigned Bdp_ReadMaxCache(BdpManager* dd) {
  return static_cast<unsigned>(2 * static_cast<long>(dd->cacheSlots) + dd->cacheSlack);
}
unsigned Bdp_ReadMaxLive(BdpManager* dd) {
  return dd->maxLive;
}
void Bdp_SetMaxLive(BdpManager* dd, unsigned maxLive) {
  dd->maxLive = maxLive;
}
unsigned long Bdp_ReadMaxMemory(BdpManager* dd) {
  return dd->maxMemory;
}
void Bdp_SetMaxMemory(BdpManager* dd, unsigned long maxMemory) {
  dd->maxMemory = maxMemory;
}
int Bdp_GarbageCollectionEnabled(BdpManager* dd) {
  return dd->gcEnabled;
}
void Bdp_EnableGarbageCollection(BdpManager* dd) {
  dd->gcEnabled = 1;
}
void Bdp_DisableGarbageCollection(BdpManager* dd) {
  dd->gcEnabled = 0;
}
node_ptr Bdp_ReadEpsilon(BdpManager* dd) {
  return dd->epsilon;
}
void Bdp_SetEpsilon(BdpManager* dd, node_ptr ep) {
  dd->epsilon = ep;
}

int Bdp_ReadSiftMaxVar(BdpManager* dd) {
  return dd->siftMaxVar;
}
void Bdp_SetSiftMaxVar(BdpManager* dd, int smv) {
  dd->siftMaxVar = smv;
}
int Bdp_ReadSiftMaxSwap(BdpManager* dd) {
  return dd->siftMaxSwap;
}
void Bdp_SetSiftMaxSwap(BdpManager* dd, int sms) {
  dd->siftMaxSwap = sms;
}
double Bdp_ReadMaxGrowth(BdpManager* dd) {
  return dd->maxGrowth;
}
// A factor, not a node count. The jumps of bdpAnnealing, for one, stop when the size passes this
// factor times the smallest size seen: with 1.2 and 1000 nodes, above 1200.
void Bdp_SetMaxGrowth(BdpManager* dd, double mg) {
  dd->maxGrowth = mg;
}
double Bdp_ReadMaxGrowthAlternate(BdpManager* dd) {
  return dd->maxGrowthAlternate;
}
void Bdp_SetMaxGrowthAlternate(BdpManager* dd, double mg) {
  dd->maxGrowthAlternate = mg;
}
int Bdp_ReadReorderingCycle(BdpManager* dd) {
  return dd->reorderingCycle;
}
void Bdp_SetReorderingCycle(BdpManager* dd, int cycle) {
  dd->reorderingCycle = cycle;
}
int Bdp_ReadGroupcheck(BdpManager* dd) {
  return dd->groupcheck;
}
void Bdp_SetGroupcheck(BdpManager* dd, int gc) {
  dd->groupcheck = gc;
}
int Bdp_ReadRecomb(BdpManager* dd) {
  return dd->recomb;
}
void Bdp_SetRecomb(BdpManager* dd, int recomb) {
  dd->recomb = recomb;
}
int Bdp_ReadSymmviolation(BdpManager* dd) {
  return dd->symmviolation;
}
void Bdp_SetSymmviolation(BdpManager* dd, int v) {
  dd->symmviolation = v;
}
int Bdp_ReadArcviolation(BdpManager* dd) {
  return dd->arcviolation;
}
void Bdp_SetArcviolation(BdpManager* dd, int v) {
  dd->arcviolation = v;
}
int Bdp_ReadPopulationSize(BdpManager* dd) {
  return dd->populationSize;
}
void Bdp_SetPopulationSize(BdpManager* dd, int v) {
  dd->populationSize = v;
}
int Bdp_ReadNumberXovers(BdpManager* dd) {
  return dd->numberXovers;
}
void Bdp_SetNumberXovers(BdpManager* dd, int v) {
  dd->numberXovers = v;
}

// ---- Statistics

int Bdp_ReadSize(BdpManager* dd) {
  return dd->size;
}
int Bdp_ReadZddSize(BdpManager* dd) {
  return dd->zddSize;
}
unsigned Bdp_ReadSlots(BdpManager* dd) {
  return dd->slots;
}

// Counts buckets with at least one node. The end mark differs by table: BDD chains end at the
// manager's sentinel, ZDD and constant chains at null, so an empty BDD bucket is not a null one.
static double bdp_used_buckets(BdpManager* dd) {
  double used = 0;
  for (int i = 0; i < dd->size; i++) {
    BdpSubtable* s = &dd->subtables[i];
    for (unsigned j = 0; j < s->slots; j++) used += s->buckets[j] != &dd->sentinel;
  }
  for (int i = 0; i < dd->zddSize; i++) {
    BdpSubtable* s = &dd->zddSubtables[i];
    for (unsigned j = 0; j < s->slots; j++) used += s->buckets[j] != nullptr;
  }
  for (unsigned j = 0; j < dd->constants.slots; j++) used += dd->constants.buckets[j] != nullptr;
  return used;
}

double Bdp_ReadUsedSlots(BdpManager* dd) {
  return bdp_used_buckets(dd) / dd->slots;
}

// The share of buckets in use if keys were spread at random, for comparison with
// Bdp_ReadUsedSlots. A table with k keys in s slots leaves about s * exp(-k / s) of them empty:
// 256 keys in 256 slots leave about 94, so some 63 percent are used. The sum runs per subtable
// because each has its own load.
double Bdp_ExpectedUsedSlots(BdpManager* dd) {
  double empty = 0;
  auto add = [&](BdpSubtable* s) {
    empty += s->slots * exp(-static_cast<double>(s->keys) / s->slots);
  };
  for (int i = 0; i < dd->size; i++) add(&dd->subtables[i]);
  for (int i = 0; i < dd->zddSize; i++) add(&dd->zddSubtables[i]);
  add(&dd->constants);
  return 1.0 - empty / dd->slots;
}

unsigned Bdp_ReadKeys(BdpManager* dd) {
  return dd->keys;
}
unsigned Bdp_ReadDead(BdpManager* dd) {
  return dd->dead;
}
unsigned Bdp_ReadMinDead(BdpManager* dd) {
  return dd->minDead;
}
unsigned Bdp_ReadCacheSlots(BdpManager* dd) {
  return dd->cacheSlots;
}
// An entry with null data counts as empty.
double Bdp_ReadCacheUsedSlots(BdpManager* dd) {
  double used = 0;
  for (unsigned i = 0; i < dd->cacheSlots; i++) used += dd->cache[i].data != nullptr;
  return used / dd->cacheSlots;
}
// The count is kept in two parts, the current counters and the totals, and both have to be added;
// Bdp_ReadCacheHits does the same.
double Bdp_ReadCacheLookUps(BdpManager* dd) {
  return dd->cacheHits + dd->cacheMisses + dd->totalCacheHits + dd->totalCacheMisses;
}
double Bdp_ReadCacheHits(BdpManager* dd) {
  return dd->cacheHits + dd->totalCacheHits;
}
int Bdp_ReadReorderings(BdpManager* dd) {
  return dd->reorderings;
}
long Bdp_ReadReorderingTime(BdpManager* dd) {
  return dd->reorderingTime;
}
int Bdp_ReadGarbageCollections(BdpManager* dd) {
  return dd->garbageCollections;
}
long Bdp_ReadGarbageCollectionTime(BdpManager* dd) {
  return dd->garbageCollectionTime;
}
unsigned long Bdp_ReadMemoryInUse(BdpManager* dd) {
  return dd->memoryInUse;
}
// Computed from the memory blocks allocated, not from nodes in use. The blocks are chained through
// their first word, which takes up room, so each block counts for one node less than its size.
long Bdp_ReadPeakNodeCount(BdpManager* dd) {
  long count = 0;
  for (BdpNode** b = dd->memoryBlocks; b != nullptr; b = reinterpret_cast<BdpNode**>(b[0]))
    count += BDP_NODES_PER_BLOCK - 1;
  return count;
}
// This reader also writes: the stored peak may lag behind, so it is first raised to the present
// number of live nodes.
int Bdp_ReadPeakLiveNodeCount(BdpManager* dd) {
  unsigned live = dd->keys - dd->dead;
  if (live > dd->peakLiveNodes) dd->peakLiveNodes = live;
  return static_cast<int>(dd->peakLiveNodes);
}
long Bdp_ReadNodeCount(BdpManager* dd) {
  // Dereferences waiting in the death row still hold their nodes alive, so they are carried out
  // before counting.
  bdpClearDeathRow(dd);
  long count = static_cast<long>(dd->keys) - dd->dead;
  // A variable's node with a single reference is taken to be held by the manager alone and is left
  // out, as is an otherwise unused FALSE leaf. With 10 live nodes, 3 such variables and an unused
  // FALSE, the result is 6.
  for (int i = 0; i < dd->size; i++)
    if (dd->vars[i]->ref == 1) count--;
  if (dd->falseLeaf->ref == 1) count--;
  return count;
}
long Bdp_zddReadNodeCount(BdpManager* dd) {
  return static_cast<long>(dd->zddKeys) - dd->zddDead + 2;
}
// This statistic and the five after it are not kept. They return -1.0, which no real count can be.
double Bdp_ReadRecursiveCalls(BdpManager*) {
  return -1.0;
}
double Bdp_ReadNodesFreed(BdpManager*) {
  return -1.0;
}
double Bdp_ReadNodesDropped(BdpManager*) {
  return -1.0;
}
double Bdp_ReadUniqueLookUps(BdpManager*) {
  return -1.0;
}
double Bdp_ReadUniqueLinks(BdpManager*) {
  return -1.0;
}
double Bdp_ReadSwapSteps(BdpManager*) {
  return -1.0;
}

// ---- Levels and variables

unsigned Bdp_NodeReadIndex(BdpNode* node) {
  // A BDD pointer may carry a complement mark, which has to be removed before the node is read.
  return bdpRegular(node)->index;
}
unsigned Bdp_NodeReadRef(BdpNode* node) {
  return bdpRegular(node)->ref;
}
BdpNode* Bdp_UniqueInter(BdpManager* dd, int index, BdpNode* T, BdpNode* E) {
  BdpNode* res;
  BDP_RETRY(dd, res, bdpUniqueInter(dd, index, T, E));
  return res;
}
// Variable index to level; Bdp_ReadInvPerm goes the other way. If variable 0 sits at level 2, this
// gives 2 for 0 and the inverse gives 0 for 2. The constant index stands for itself and is tested
// first, as the range check would turn it into -1.
int Bdp_ReadPerm(BdpManager* dd, int i) {
  if (i == static_cast<int>(BDP_CONST_INDEX)) return i;
  if (i < 0 || i >= dd->size) return -1;
  return dd->perm[i];
}
int Bdp_ReadPermZdd(BdpManager* dd, int i) {
  if (i == static_cast<int>(BDP_CONST_INDEX)) return i;
  if (i < 0 || i >= dd->zddSize) return -1;
  return dd->permZdd[i];
}
int Bdp_ReadInvPerm(BdpManager* dd, int i) {
  if (i == static_cast<int>(BDP_CONST_INDEX)) return i;
  if (i < 0 || i >= dd->size) return -1;
  return dd->invPerm[i];
}
int Bdp_ReadInvPermZdd(BdpManager* dd, int i) {
  if (i == static_cast<int>(BDP_CONST_INDEX)) return i;
  if (i < 0 || i >= dd->zddSize) return -1;
  return dd->invPermZdd[i];
}
BdpNode* Bdp_ReadVars(BdpManager* dd, int i) {
  if (i < 0 || i >= dd->size) return nullptr;
  return dd->vars[i];
}

// ---- Group trees

static void bdp_tree_to_levels(GtrNode* t, const int* perm, int size) {
  // Trees come in with low as a variable index and are kept with low as a level. A group with low
  // 4, where variable 4 is at level 7, ends with index 4 and low 7. The change is made in place,
  // so it must be done once per tree: a second pass would read levels as indices.
  for (GtrNode* n = t; n != nullptr; n = n->younger) {
    n->index = n->low;
    // A low beyond the known variables has no level yet and is left as it is; reading perm there
    // would run past its end.
    if (n->low < static_cast<unsigned>(size)) n->low = static_cast<unsigned>(perm[n->index]);
    if (n->child != nullptr) bdp_tree_to_levels(n->child, perm, size);
  }
}

GtrNode* Bdp_ReadTree(BdpManager* dd) {
  return dd->tree;
}
// The manager takes over the tree: it rewrites it and frees it when another is set or Bdp_FreeTree
// is called. The old tree is freed first, so tree must not be the one already set. Null just
// removes the old one.
void Bdp_SetTree(BdpManager* dd, GtrNode* tree) {
  if (dd->tree != nullptr) Gtr_FreeTree(dd->tree);
  dd->tree = tree;
  if (tree != nullptr) bdp_tree_to_levels(tree, dd->perm, dd->size);
}
void Bdp_FreeTree(BdpManager* dd) {
  if (dd->tree != nullptr) Gtr_FreeTree(dd->tree);
  dd->tree = nullptr;
}
GtrNode* Bdp_ReadZddTree(BdpManager* dd) {
  return dd->zddTree;
}
void Bdp_SetZddTree(BdpManager* dd, GtrNode* tree) {
  if (dd->zddTree != nullptr) Gtr_FreeTree(dd->zddTree);
  dd->zddTree = tree;
  if (tree != nullptr) bdp_tree_to_levels(tree, dd->permZdd, dd->zddSize);
}
void Bdp_FreeZddTree(BdpManager* dd) {
  if (dd->zddTree != nullptr) Gtr_FreeTree(dd->zddTree);
  dd->zddTree = nullptr;
}

// ---- Hooks

static BdpHook** bdp_hook_list(BdpManager* dd, BdpHookKind where) {
  // Returns the address of the list head, not the head itself, so that callers can add or remove
  // the first hook without a special case. An unknown kind gives null, which callers report as 0.
  switch (where) {
    case BDP_PRE_GC_HOOK:
      return &dd->preGCHook;
    case BDP_POST_GC_HOOK:
      return &dd->postGCHook;
    case BDP_PRE_REORDERING_HOOK:
      return &dd->preReorderingHook;
    case BDP_POST_REORDERING_HOOK:
      return &dd->postReorderingHook;
  }
  return nullptr;
}

// Returns 1 when added, 2 when f was already in the list and 0 on failure, so any nonzero value
// means the hook is in place. New hooks go to the end, keeping the order in which they were added.
int Bdp_AddHook(BdpManager* dd, BdpHookFun f, BdpHookKind where) {
  BdpHook** hook = bdp_hook_list(dd, where);
  if (hook == nullptr) return 0;
  while (*hook != nullptr) {
    if ((*hook)->f == f) return 2;
    hook = &(*hook)->next;
  }
  BdpHook* h = static_cast<BdpHook*>(bdpTryAlloc(sizeof(BdpHook)));
  if (h == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  h->f = f;
  h->next = nullptr;
  *hook = h;
  return 1;
}

int Bdp_RemoveHook(BdpManager* dd, BdpHookFun f, BdpHookKind where) {
  BdpHook** hook = bdp_hook_list(dd, where);
  if (hook == nullptr) return 0;
  // hook points at the link that leads to the current entry, so storing h->next through it unlinks
  // the head and a later entry alike. Bdp_AddHook admits no duplicates, so the first match is the
  // only one.
  for (; *hook != nullptr; hook = &(*hook)->next) {
    if ((*hook)->f == f) {
      BdpHook* h = *hook;
      *hook = h->next;
      MMfree(h);
      return 1;
    }
  }
  return 0;
}

int Bdp_IsInHook(BdpManager* dd, BdpHookFun f, BdpHookKind where) {
  BdpHook** hook = bdp_hook_list(dd, where);
  if (hook == nullptr) return 0;
  for (BdpHook* h = *hook; h != nullptr; h = h->next)
    if (h->f == f) return 1;
  return 0;
}

// A converging method shares the name of its plain form; the hook that prints it adds the word,
// going by bdp_is_converging. A new method needs an entry here, or Bdp_StdPreReordHook returns 0
// for it.
static const char* bdp_method_name(long method) {
  switch (method) {
    case BDP_REORDER_RANDOM:
    case BDP_REORDER_RANDOM_PIVOT:
      return "random";
    case BDP_REORDER_SIFT:
    case BDP_REORDER_SIFT_CONVERGE:
      return "sifting";
    case BDP_REORDER_SYMM_SIFT:
    case BDP_REORDER_SYMM_SIFT_CONV:
      return "symmetric sifting";
    case BDP_REORDER_LAZY_SIFT:
      return "lazy sifting";
    case BDP_REORDER_GROUP_SIFT:
    case BDP_REORDER_GROUP_SIFT_CONV:
      return "group sifting";
    case BDP_REORDER_WINDOW2:
    case BDP_REORDER_WINDOW3:
    case BDP_REORDER_WINDOW4:
    case BDP_REORDER_WINDOW2_CONV:
    case BDP_REORDER_WINDOW3_CONV:
    case BDP_REORDER_WINDOW4_CONV:
      return "window";
    case BDP_REORDER_ANNEALING:
      return "annealing";
    case BDP_REORDER_GENETIC:
      return "genetic";
    case BDP_REORDER_LINEAR:
    case BDP_REORDER_LINEAR_CONVERGE:
      return "linear sifting";
    case BDP_REORDER_EXACT:
      return "exact";
    default:
      return nullptr;
  }
}

static bool bdp_is_converging(long method) {
  return method == BDP_REORDER_SIFT_CONVERGE || method == BDP_REORDER_SYMM_SIFT_CONV ||
         method == BDP_REORDER_WINDOW2_CONV || method == BDP_REORDER_WINDOW3_CONV ||
         method == BDP_REORDER_WINDOW4_CONV || method == BDP_REORDER_GROUP_SIFT_CONV ||
         method == BDP_REORDER_LINEAR_CONVERGE;
}

// Exactly "BDD" selects the BDD count; any other string selects the ZDD count.
static long bdp_report_count(BdpManager* dd, const char* str) {
  if (str[0] == 'B' && str[1] == 'D' && str[2] == 'D' && str[3] == '\0')
    return Bdp_ReadNodeCount(dd);
  return Bdp_zddReadNodeCount(dd);
}

// data is the method number itself, cast to a pointer, and must not be followed. The hook leaves
// its line open for Bdp_StdPostReordHook to finish, as in "BDD reordering with converging sifting:
// from 1200 to ... 800 nodes in 0.35 sec".
int Bdp_StdPreReordHook(BdpManager* dd, const char* str, void* data) {
  long method = static_cast<long>(reinterpret_cast<intptr_t>(data));
  if (fprintf(dd->out, "%s reordering with ", str) == EOF) return 0;
  const char* name = bdp_method_name(method);
  if (name == nullptr) return 0;
  if (bdp_is_converging(method) && fprintf(dd->out, "converging ") == EOF) return 0;
  if (fprintf(dd->out, "%s", name) == EOF) return 0;
  if (fprintf(dd->out, ": from %ld to ... ", bdp_report_count(dd, str)) == EOF) return 0;
  // The line has no newline yet, so without the flush it could stay in the buffer while the
  // reordering runs.
  fflush(dd->out);
  return 1;
}

int Bdp_StdPostReordHook(BdpManager* dd, const char* str, void* data) {
  // Here data carries the start time in milliseconds, again as a number in a pointer. A start at
  // 1500 and an end at 1850 give 0.35 seconds.
  long initialTime = static_cast<long>(reinterpret_cast<intptr_t>(data));
  long finalTime = util_cpu_time();
  double totalTimeSec = static_cast<double>(finalTime - initialTime) / 1000.0;
  if (fprintf(dd->out, "%ld nodes in %g sec\n", bdp_report_count(dd, str), totalTimeSec) == EOF)
    return 0;
  return fflush(dd->out) != EOF;
}

// Calling this twice does no harm: Bdp_AddHook returns 2 for a hook already present, which passes
// the test.
int Bdp_EnableReorderingReporting(BdpManager* dd) {
  if (!Bdp_AddHook(dd, Bdp_StdPreReordHook, BDP_PRE_REORDERING_HOOK)) return 0;
  if (!Bdp_AddHook(dd, Bdp_StdPostReordHook, BDP_POST_REORDERING_HOOK)) return 0;
  return 1;
}
// Returns 0 when a hook was not in its list, so switching off reporting that was never on counts
// as a failure.
int Bdp_DisableReorderingReporting(BdpManager* dd) {
  if (!Bdp_RemoveHook(dd, Bdp_StdPreReordHook, BDP_PRE_REORDERING_HOOK)) return 0;
  if (!Bdp_RemoveHook(dd, Bdp_StdPostReordHook, BDP_POST_REORDERING_HOOK)) return 0;
  return 1;
}
int Bdp_ReorderingReporting(BdpManager* dd) {
  return Bdp_IsInHook(dd, Bdp_StdPreReordHook, BDP_PRE_REORDERING_HOOK);
}

BdpErrorCode Bdp_ReadErrorCode(BdpManager* dd) {
  return dd->errorCode;
}
void Bdp_ClearErrorCode(BdpManager* dd) {
  dd->errorCode = BdpNoError;
}
FILE* Bdp_ReadStdout(BdpManager* dd) {
  return dd->out;
}
void Bdp_SetStdout(BdpManager* dd, FILE* fp) {
  dd->out = fp;
}
FILE* Bdp_ReadStderr(BdpManager* dd) {
  return dd->err;
}
void Bdp_SetStderr(BdpManager* dd, FILE* fp) {
  dd->err = fp;
}

// ---- Variable flags

static BdpSubtable* bdp_var_sub(BdpManager* dd, int index) {
  // The flags live in the subtable, which is addressed by level, so the index goes through perm on
  // each call. The pointer should not be kept, since a reordering can give the variable another
  // level.
  if (index < 0 || index >= dd->size) return nullptr;
  return &dd->subtables[dd->perm[index]];
}

// The generated setters return 1, or 0 for an unknown variable. stmt works on s, the variable's
// subtable.
#define BDP_FLAG_SETTER(name, stmt)          \
  int name(BdpManager* dd, int index) {      \
    BdpSubtable* s = bdp_var_sub(dd, index); \
    if (s == nullptr) return 0;              \
    stmt;                                    \
    return 1;                                \
  }
// The generated readers return -1 for an unknown variable. That is nonzero, so a caller that tests
// a yes-or-no reader for truth has to rule it out first.
#define BDP_FLAG_READER(name, expr)          \
  int name(BdpManager* dd, int index) {      \
    BdpSubtable* s = bdp_var_sub(dd, index); \
    if (s == nullptr) return -1;             \
    return (expr);                           \
  }

BDP_FLAG_SETTER(Bdp_bddBindVar, s->bindVar = 1)
BDP_FLAG_SETTER(Bdp_bddUnbindVar, s->bindVar = 0)
int Bdp_bddVarIsBound(BdpManager* dd, int index) {
  // Unlike the generated readers, this one answers 0 for an unknown variable, so its result can be
  // tested directly.
  BdpSubtable* s = bdp_var_sub(dd, index);
  return s == nullptr ? 0 : s->bindVar;
}
// The three types are values of one field, so setting one replaces the others.
BDP_FLAG_SETTER(Bdp_bddSetPiVar, s->varType = 0)
BDP_FLAG_SETTER(Bdp_bddSetPsVar, s->varType = 1)
BDP_FLAG_SETTER(Bdp_bddSetNsVar, s->varType = 2)
BDP_FLAG_READER(Bdp_bddIsPiVar, s->varType == 0)
BDP_FLAG_READER(Bdp_bddIsPsVar, s->varType == 1)
BDP_FLAG_READER(Bdp_bddIsNsVar, s->varType == 2)
int Bdp_bddSetPairIndex(BdpManager* dd, int index, int pairIndex) {
  BdpSubtable* s = bdp_var_sub(dd, index);
  if (s == nullptr) return 0;
  s->pairIndex = pairIndex;
  return 1;
}
// varToBeGrouped holds 0 for no request, 1 for a plain one, 2 for a hard group and 3 for
// ungrouping. The plain setter and the reset leave 2 and 3 alone, while the setters for 2 and 3
// overwrite any state. Bdp_bddIsVarToBeGrouped reports 3 as 0, so it yields 0, 1 or 2 for a known
// variable.
BDP_FLAG_READER(Bdp_bddReadPairIndex, s->pairIndex)
BDP_FLAG_SETTER(Bdp_bddSetVarToBeGrouped, if (s->varToBeGrouped <= 1) s->varToBeGrouped = 1)
BDP_FLAG_SETTER(Bdp_bddSetVarHardGroup, s->varToBeGrouped = 2)
BDP_FLAG_SETTER(Bdp_bddResetVarToBeGrouped, if (s->varToBeGrouped <= 1) s->varToBeGrouped = 0)
BDP_FLAG_READER(Bdp_bddIsVarToBeGrouped, s->varToBeGrouped == 3 ? 0 : s->varToBeGrouped)
BDP_FLAG_SETTER(Bdp_bddSetVarToBeUngrouped, s->varToBeGrouped = 3)
BDP_FLAG_READER(Bdp_bddIsVarToBeUngrouped, s->varToBeGrouped == 3)
BDP_FLAG_READER(Bdp_bddIsVarHardGroup, s->varToBeGrouped == 2)
