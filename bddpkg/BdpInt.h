// The package's records and internal steps, shared by its source files and
// by white-box tests.
#ifndef BDDPKG_BDPINT_H
#define BDDPKG_BDPINT_H

#include <cstdint>
#include <cstdio>

#include "bddpkg/Bdp.h"

#define BDP_CONST_INDEX 2147483647u
#define BDP_MAXREF 0xffffffffu
#define BDP_P1 12582917u
#define BDP_P2 4256249u
#define BDP_MAX_INDEX 2147483646
// Node records are 32 bytes and aligned on 32: bit 0 of a reference is the
// complement mark, bits 1 to 3 carry cache tags.
#define BDP_NODE_ALIGN 32
#define BDP_NODES_PER_BLOCK 1023
#define BDP_BLOCK_BYTES (BDP_NODES_PER_BLOCK * BDP_NODE_ALIGN)
#define BDP_DEFAULT_LOOSE_DIVISOR 5
#define BDP_MIN_HIT_PERCENT 30
#define BDP_NOT_A_PATH 1000000
// The leaf value of "undefined" in the partial if-then.
#define BDP_UNDEFINED_VALUE (reinterpret_cast<node_ptr>(static_cast<intptr_t>(-100)))

struct alignas(BDP_NODE_ALIGN) BdpNode {
  uint32_t index;
  uint32_t ref;
  BdpNode* next;
  // A leaf keeps its value where an internal node keeps its then-child.
  union {
    BdpNode* thenChild;
    node_ptr value;
  };
  BdpNode* elseChild;
};
static_assert(sizeof(BdpNode) == BDP_NODE_ALIGN, "node records must stay compact");

struct BdpSubtable {
  BdpNode** buckets;
  int shift;
  unsigned slots;
  unsigned keys;
  unsigned maxKeys;
  unsigned dead;
  unsigned groupNext;
  int bindVar;
  int varType;
  int pairIndex;
  int varHandled;
  int varToBeGrouped;
};

struct BdpCacheEntry {
  uintptr_t f;
  uintptr_t g;
  uintptr_t h;
  BdpNode* data;
};

struct BdpLocalCache {
  BdpNode** items;  // slots items of itemSize references: value then keys
  unsigned itemSize;
  unsigned keySize;
  unsigned slots;
  int shift;
  double lookUps;
  double minHit;
  double hits;
  unsigned maxSlots;
  BdpManager* manager;
  BdpLocalCache* next;
};

struct BdpHashItem {
  BdpHashItem* next;
  intptr_t count;
  BdpNode* value;
  BdpNode* key[1];
};

struct BdpHashTable {
  unsigned keySize;
  unsigned itemSize;
  BdpHashItem** buckets;
  BdpHashItem* freeItems;
  BdpHashItem** itemBlocks;
  unsigned numBuckets;
  int shift;
  unsigned size;
  unsigned maxSize;
  BdpManager* manager;
};

struct BdpHook {
  BdpHookFun f;
  BdpHook* next;
};

struct BdpMove {
  unsigned x;
  unsigned y;
  unsigned flags;
  int size;
  BdpMove* next;
};
static_assert(sizeof(BdpMove) <= sizeof(BdpNode), "moves live in node records");

struct BdpManager {
  BdpNode sentinel;
  BdpNode* one;
  BdpNode* zero;
  BdpNode* trueLeaf;
  BdpNode* falseLeaf;
  void* env;
  BdpPrintNodeFun printNodeFun;
  BdpSprintNodeFun sprintNodeFun;
  BdpTypeErrorFun typeErrorFun;
  BdpFatalErrorFun fatalErrorFun;
  BdpIsFailureFun isFailureFun;
  BdpNode* plusInfinity;
  BdpNode* minusInfinity;
  BdpNode* background;
  BdpCacheEntry* cacheMemory;
  BdpCacheEntry* cache;
  // A flag per block of 2^BDP_CACHE_BLOCK_LOG entries, set by each insertion
  // into the block: a flush or clean visits only the flagged blocks, so a
  // cache that holds a few entries is cleared without reading (and so
  // mapping) every page of it.
  unsigned char* cacheDirty;
  unsigned cacheSlots;
  int cacheShift;
  double cacheMisses;
  double cacheHits;
  double minHit;
  int cacheSlack;
  unsigned maxCacheHard;
  int size;
  int zddSize;
  int maxSize;
  int maxZddSize;
  BdpSubtable* subtables;
  BdpSubtable* zddSubtables;
  BdpSubtable constants;
  unsigned slots;
  unsigned keys;
  unsigned zddKeys;
  unsigned dead;
  unsigned zddDead;
  unsigned maxLive;
  unsigned minDead;
  double gcFraction;
  int gcEnabled;
  unsigned looseUpTo;
  unsigned initSlots;
  BdpNode** stack;
  double allocated;
  double reclaimed;
  int isolated;
  int* perm;
  int* permZdd;
  int* invPerm;
  int* invPermZdd;
  BdpNode** vars;
  int* varMap;  // null until set
  BdpNode** zddUniverse;
  int linearSize;
  uint64_t* interact;
  // Rows of linearSize bits, one per variable index (bdpLinear.cc).
  uint64_t* linear;
  BdpNode** memoryBlocks;
  // Node blocks are carved from larger regions (bdpTable.cc): the regions
  // made, the next block's place in the newest one and the blocks left there.
  void** blockRegions;
  char* regionNext;
  unsigned regionBlocksLeft;
  BdpNode* freeNodes;
  unsigned freeCount;  // records on freeNodes, so a swap can reserve its own
  char* reserve;
  BdpNode** deathRow;
  int deathRowDepth;
  int nextDead;
  unsigned deadMask;
  node_ptr epsilon;
  int reordered;
  int reorderings;
  int siftMaxVar;
  int siftMaxSwap;
  // Swaps done by the current BDD and ZDD reordering, checked against
  // siftMaxSwap; kept per manager so two managers never share a budget.
  int totalNumberSwapping;
  int zddTotalNumberSwapping;
  double maxGrowth;
  double maxGrowthAlternate;
  int reorderingCycle;
  int autodyn;
  int autodynZdd;
  BdpReorderMethod autoMethod;
  BdpReorderMethod autoMethodZdd;
  int zddRealign;
  int bddRealign;
  unsigned nextReordering;
  // Automatic reorderings in a row that shrank the diagrams by less than a
  // tenth (at most 3): each quadruples the wait for the next.
  int fruitlessReorderings;
  // The trigger that twice the live nodes after the last reordering gave,
  // before any such wait (4004 at start).
  unsigned plainNextReordering;
  unsigned countDead;
  GtrNode* tree;
  GtrNode* zddTree;
  int groupcheck;
  int recomb;
  int symmviolation;
  int arcviolation;
  int populationSize;
  int numberXovers;
  BdpLocalCache* localCaches;
  void* applicationHook;
  BdpHook* preGCHook;
  BdpHook* postGCHook;
  BdpHook* preReorderingHook;
  BdpHook* postReorderingHook;
  FILE* out;
  FILE* err;
  BdpErrorCode errorCode;
  uint64_t memoryInUse;
  uint64_t memoryTarget;
  uint64_t maxMemory;
  int garbageCollections;
  int64_t garbageCollectionTime;
  int64_t reorderingTime;
  double totalCacheHits;
  double totalCacheMisses;
  double cacheCollisions;
  double cacheInserts;
  double cacheLastInserts;
  double cacheDeletions;
  unsigned peakLiveNodes;
};

// ---- Reference helpers
inline BdpNode* bdpRegular(BdpNode* p) {
  return reinterpret_cast<BdpNode*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(1));
}
inline BdpNode* bdpComplement(BdpNode* p) {
  return reinterpret_cast<BdpNode*>(reinterpret_cast<uintptr_t>(p) | uintptr_t(1));
}
inline BdpNode* bdpNot(BdpNode* p) {
  return reinterpret_cast<BdpNode*>(reinterpret_cast<uintptr_t>(p) ^ uintptr_t(1));
}
inline BdpNode* bdpNotCond(BdpNode* p, bool c) {
  return reinterpret_cast<BdpNode*>(reinterpret_cast<uintptr_t>(p) ^ uintptr_t(c));
}
inline bool bdpIsComplement(BdpNode* p) {
  return (reinterpret_cast<uintptr_t>(p) & 1) != 0;
}
inline bool bdpIsConstant(BdpNode* n) {
  return bdpRegular(n)->index == BDP_CONST_INDEX;
}
inline BdpNode* bdpT(BdpNode* n) {
  return n->thenChild;
}
inline BdpNode* bdpE(BdpNode* n) {
  return n->elseChild;
}
inline node_ptr bdpV(BdpNode* n) {
  return n->value;
}
// Counts saturate: a count that reached all-ones stays there for good, so
// that a node referenced more than 2^32 - 1 times is never freed early.
inline void bdpSatInc(uint32_t& r) {
  if (r != BDP_MAXREF) ++r;
}
inline void bdpSatDec(uint32_t& r) {
  if (r != BDP_MAXREF) --r;
}
inline unsigned bdpHash(BdpNode* t, BdpNode* e, int shift) {
  uint32_t a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(t));
  uint32_t b = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e));
  return ((a * BDP_P1 + b) * BDP_P2) >> shift;
}
// The four cofactors of a node f at level x over the variable yidx of the
// level below, complement marks applied: f11 = f(x=1, y=1), f10 = f(x=1,
// y=0), f01 = f(x=0, y=1), f00 = f(x=0, y=0). Exchanging or transforming two
// adjacent levels rebuilds f from these.
struct BdpLevelCofactors {
  BdpNode* f11;
  BdpNode* f10;
  BdpNode* f01;
  BdpNode* f00;
};
inline BdpLevelCofactors bdpLevelCofactors(BdpNode* f, uint32_t yidx) {
  BdpNode* f1 = f->thenChild;
  BdpNode* f0 = bdpRegular(f->elseChild);
  bool comple = bdpIsComplement(f->elseChild);
  BdpLevelCofactors c;
  if (f1->index == yidx) {
    c.f11 = f1->thenChild;
    c.f10 = f1->elseChild;
  } else {
    c.f11 = c.f10 = f1;
  }
  if (f0->index == yidx) {
    c.f01 = bdpNotCond(f0->thenChild, comple);
    c.f00 = bdpNotCond(f0->elseChild, comple);
  } else {
    c.f01 = c.f00 = bdpNotCond(f0, comple);
  }
  return c;
}
inline unsigned bdpLevel(BdpManager* dd, BdpNode* n) {
  unsigned i = bdpRegular(n)->index;
  return i == BDP_CONST_INDEX ? BDP_CONST_INDEX : static_cast<unsigned>(dd->perm[i]);
}
inline BdpNode* bdpOne(BdpManager* dd) {
  return dd->trueLeaf;
}
inline BdpNode* bdpLogicZero(BdpManager* dd) {
  return bdpNot(dd->trueLeaf);
}
// The identity of an operation in the computed cache.
template <typename F>
inline uintptr_t bdpOp(F f) {
  return reinterpret_cast<uintptr_t>(f);
}

// The retry loop of every public operation: repeated while a reordering
// interrupted it.
#define BDP_RETRY(dd, res, expr) \
  do {                           \
    (dd)->reordered = 0;         \
    (res) = (expr);              \
  } while ((dd)->reordered == 1)

// ---- Table (bdpTable.cc)
BdpManager* bdpInitTable(unsigned numVars, unsigned numVarsZ, unsigned numSlots,
                         unsigned looseUpTo);
void bdpFreeTable(BdpManager* dd);
BdpNode* bdpUniqueInter(BdpManager* dd, int index, BdpNode* T, BdpNode* E);
BdpNode* bdpUniqueInterIVO(BdpManager* dd, int index, BdpNode* T, BdpNode* E);
BdpNode* bdpUniqueConst(BdpManager* dd, node_ptr value);
BdpNode* bdpUniqueInterZdd(BdpManager* dd, int index, BdpNode* T, BdpNode* E);
void bdpRehash(BdpManager* dd, int i);
void bdpReclaim(BdpManager* dd, BdpNode* n);
void bdpReclaimZdd(BdpManager* dd, BdpNode* n);
void bdpClearDeathRow(BdpManager* dd);
void bdpShrinkDeathRow(BdpManager* dd);
int bdpIsInDeathRow(BdpManager* dd, BdpNode* f);
int bdpTimesInDeathRow(BdpManager* dd, BdpNode* f);
int bdpGarbageCollect(BdpManager* dd, int clearCache);
BdpNode* bdpAllocNode(BdpManager* dd);
BdpNode* bdpDynamicAllocNode(BdpManager* dd);
// Makes sure n records are free, as the reordering allocator would; 0 when
// memory ran out.
int bdpReserveNodes(BdpManager* dd, unsigned n);
void bdpSlowTableGrowth(BdpManager* dd);
void bdpFixLimits(BdpManager* dd);
int bdpResizeTableZdd(BdpManager* dd, int index);
int bdpZddInitUniv(BdpManager* dd);
void bdpZddFreeUniv(BdpManager* dd);
int bdpInsertSubtables(BdpManager* dd, int n, int level);
int bdpDestroySubtables(BdpManager* dd, int n);
void bdpShrinkSubtable(BdpManager* dd, int i);
// Reallocates the per-variable arrays with at least newsize entries, and
// at least twice the old capacity; 0 on failure.
int bdpEnsureCapacity(BdpManager* dd, int newsize);
void ddPatchTree(BdpManager* dd, GtrNode* treenode);
// Allocates with the package's survivable out-of-memory handler installed.
void* bdpTryAlloc(size_t size);
// The same, zero-filled (null is an empty computed-cache entry); freed only
// by bdpFreeZeroed with the same size.
void* bdpTryAllocZeroed(size_t size);
void bdpFreeZeroed(void* block, size_t size);
// The bytes of a computed cache of SLOTS entries, one spare for alignment.
inline size_t bdpCacheBytes(unsigned slots) {
  return sizeof(BdpCacheEntry) * (static_cast<size_t>(slots) + 1);
}
void bdpInitSubtable(BdpManager* dd, BdpSubtable* sub, BdpNode** buckets);
int bdpCountIsolated(BdpManager* dd);

// Build the node (index, t, e) from two results the caller referenced, and
// drop those references: plainly on success, recursively on failure (null).
// The BDD form keeps the then-child regular; the ADD form has no complements.
// Every operation builds its nodes here, so it is inline.
inline BdpNode* bdpBddJoin(BdpManager* dd, int index, BdpNode* t, BdpNode* e) {
  BdpNode* r;
  if (t == e) {
    r = t;
  } else if (bdpIsComplement(t)) {
    r = bdpUniqueInter(dd, index, bdpNot(t), bdpNot(e));
    if (r != nullptr) r = bdpNot(r);
  } else {
    r = bdpUniqueInter(dd, index, t, e);
  }
  if (r == nullptr) {
    Bdp_IterDerefBdd(dd, t);
    Bdp_IterDerefBdd(dd, e);
    return nullptr;
  }
  bdpSatDec(bdpRegular(t)->ref);
  bdpSatDec(bdpRegular(e)->ref);
  return r;
}
// Whether the results t and e of a node-building step are the unchanged
// cofactors ft and fe of its operand f, which lies at the step's top level
// (atTop) and is live: f's own node is then the one the unique table would
// return, so the step can take f without the lookup (most conjunctions give
// an operand back).
inline bool bdpIsOperandNode(BdpNode* f, bool atTop, BdpNode* ft, BdpNode* fe, BdpNode* t,
                             BdpNode* e) {
  return atTop && t == ft && e == fe && bdpRegular(f)->ref != 0;
}
// f as such a step's result: only the temporary references on t and e go.
inline BdpNode* bdpJoinedAs(BdpNode* f, BdpNode* t, BdpNode* e) {
  bdpSatDec(bdpRegular(t)->ref);
  bdpSatDec(bdpRegular(e)->ref);
  return f;
}
BdpNode* bdpAddJoin(BdpManager* dd, int index, BdpNode* t, BdpNode* e);
// The two recursive results of a node-building step, made in turn and each
// referenced: then_part() first, else_part() second. When the second fails
// the first is released with release; false when either failed.
template <typename Then, typename Else>
inline bool bdpBothParts(BdpManager* dd, Then then_part, Else else_part,
                         void (*release)(BdpManager*, BdpNode*), BdpNode** t, BdpNode** e) {
  *t = then_part();
  if (*t == nullptr) return false;
  bdpSatInc(bdpRegular(*t)->ref);
  *e = else_part();
  if (*e == nullptr) {
    release(dd, *t);
    return false;
  }
  bdpSatInc(bdpRegular(*e)->ref);
  return true;
}
// The node (index, then_part(), else_part()): the recursion skeleton shared
// by the BDD and ADD operations. Null when a part or the node failed, with
// every reference taken released.
template <typename Then, typename Else>
inline BdpNode* bdpBddBuild(BdpManager* dd, int index, Then then_part, Else else_part) {
  BdpNode *t, *e;
  if (!bdpBothParts(dd, then_part, else_part, Bdp_IterDerefBdd, &t, &e)) return nullptr;
  return bdpBddJoin(dd, index, t, e);
}
template <typename Then, typename Else>
inline BdpNode* bdpAddBuild(BdpManager* dd, int index, Then then_part, Else else_part) {
  BdpNode *t, *e;
  if (!bdpBothParts(dd, then_part, else_part, Bdp_RecursiveDeref, &t, &e)) return nullptr;
  return bdpAddJoin(dd, index, t, e);
}
// The link in a sorted chain before which (T, E) belongs.
inline BdpNode** bdpSortedLink(BdpNode** bucket, BdpNode* T, BdpNode* E) {
  uintptr_t t = reinterpret_cast<uintptr_t>(T), e = reinterpret_cast<uintptr_t>(E);
  BdpNode** previousP = bucket;
  BdpNode* looking = *previousP;
  while (t < reinterpret_cast<uintptr_t>(looking->thenChild)) {
    previousP = &looking->next;
    looking = *previousP;
  }
  while (t == reinterpret_cast<uintptr_t>(looking->thenChild) &&
         e < reinterpret_cast<uintptr_t>(looking->elseChild)) {
    previousP = &looking->next;
    looking = *previousP;
  }
  return previousP;
}

// ---- Caches (bdpCache.cc)
#define BDP_CACHE_BLOCK_LOG 7
inline void bdpCacheMarkDirty(BdpManager* dd, const BdpCacheEntry* e) {
  dd->cacheDirty[static_cast<size_t>(e - dd->cache) >> BDP_CACHE_BLOCK_LOG] = 1;
}
// The two-operand entry of (op, f, g): ((f + op) x P1 + g) x P2.
inline BdpCacheEntry* bdpCacheEntry2(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g) {
  uint32_t a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f));
  uint32_t b = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(g));
  return &dd->cache[((a + static_cast<uint32_t>(op)) * BDP_P1 + b) * BDP_P2 >> dd->cacheShift];
}
void bdpCacheResize(BdpManager* dd);
// A miss grows the cache while its hit ratio pays for it.
inline void bdpCacheMiss(BdpManager* dd) {
  dd->cacheMisses++;
  if (dd->cacheSlack >= 0 && dd->cacheHits > dd->cacheMisses * dd->minHit) bdpCacheResize(dd);
}
BdpNode* bdpCacheHit(BdpManager* dd, BdpNode* data);
inline BdpNode* bdpCacheLookup2Inline(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g) {
  BdpCacheEntry* e = bdpCacheEntry2(dd, op, f, g);
  uintptr_t uf = reinterpret_cast<uintptr_t>(f), ug = reinterpret_cast<uintptr_t>(g);
  if (e->data != nullptr && e->f == uf && e->g == ug && e->h == op) {
    dd->cacheHits++;
    if (bdpRegular(e->data)->ref == 0) return bdpCacheHit(dd, e->data);
    return e->data;
  }
  bdpCacheMiss(dd);
  return nullptr;
}
inline void bdpCacheInsert2Inline(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g,
                                  BdpNode* data) {
  BdpCacheEntry* e = bdpCacheEntry2(dd, op, f, g);
  dd->cacheCollisions += e->data != nullptr;
  dd->cacheInserts++;
  bdpCacheMarkDirty(dd, e);
  e->f = reinterpret_cast<uintptr_t>(f);
  e->g = reinterpret_cast<uintptr_t>(g);
  e->h = op;
  e->data = data;
}
int bdpInitCache(BdpManager* dd, unsigned cacheSize, unsigned maxCacheSize);
void bdpCacheInsert(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g, BdpNode* h,
                    BdpNode* data);
void bdpCacheInsert2(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g, BdpNode* data);
void bdpCacheInsert1(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* data);
BdpNode* bdpCacheLookup(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g, BdpNode* h);
BdpNode* bdpCacheLookup2(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g);
BdpNode* bdpCacheLookup1(BdpManager* dd, uintptr_t op, BdpNode* f);
BdpNode* bdpCacheLookupZdd(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g, BdpNode* h);
BdpNode* bdpCacheLookup2Zdd(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g);
BdpNode* bdpCacheLookup1Zdd(BdpManager* dd, uintptr_t op, BdpNode* f);
BdpNode* bdpConstantLookup(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g, BdpNode* h);
void bdpCacheResize(BdpManager* dd);
void bdpCacheFlush(BdpManager* dd);
void bdpCacheClean(BdpManager* dd);
int bdpCacheProfile(BdpManager* dd, FILE* fp);
unsigned bdpComputeFloorLog2(unsigned value);
BdpLocalCache* bdpLocalCacheInit(BdpManager* dd, unsigned keySize, unsigned cacheSize,
                                 unsigned maxCacheSize);
void bdpLocalCacheQuit(BdpLocalCache* cache);
void bdpLocalCacheInsert(BdpLocalCache* cache, BdpNode** key, BdpNode* value);
BdpNode* bdpLocalCacheLookup(BdpLocalCache* cache, BdpNode** key);
void bdpLocalCacheClearDead(BdpManager* dd);
void bdpLocalCacheClearAll(BdpManager* dd);
BdpHashTable* bdpHashTableInit(BdpManager* dd, unsigned keySize, unsigned initSize);
void bdpHashTableQuit(BdpHashTable* hash);
int bdpHashTableInsert(BdpHashTable* hash, BdpNode** key, BdpNode* value, intptr_t count);
BdpNode* bdpHashTableLookup(BdpHashTable* hash, BdpNode** key);
int bdpHashTableInsert1(BdpHashTable* hash, BdpNode* f, BdpNode* value, intptr_t count);
BdpNode* bdpHashTableLookup1(BdpHashTable* hash, BdpNode* f);
int bdpHashTableInsert2(BdpHashTable* hash, BdpNode* f, BdpNode* g, BdpNode* value, intptr_t count);
BdpNode* bdpHashTableLookup2(BdpHashTable* hash, BdpNode* f, BdpNode* g);
int bdpHashTableInsert3(BdpHashTable* hash, BdpNode* f, BdpNode* g, BdpNode* h, BdpNode* value,
                        intptr_t count);
BdpNode* bdpHashTableLookup3(BdpHashTable* hash, BdpNode* f, BdpNode* g, BdpNode* h);

// ---- Reordering (bdpReorder.cc, bdpSift.cc, bdpGroup.cc)
int bdpSwapInPlace(BdpManager* dd, int x, int y);
// Whether an automatic reordering with the manager's method is worth its
// cost at the present number of live nodes (see bdpReorder.cc).
bool bdpAutoReorderingPays(const BdpManager* dd);
int bdpNextHigh(BdpManager* dd, int x);
int bdpNextLow(BdpManager* dd, int x);
int bdpInitInteract(BdpManager* dd);
void bdpSetInteract(BdpManager* dd, int x, int y);
int bdpTestInteract(BdpManager* dd, int x, int y);
int bdpBddAlignToZdd(BdpManager* dd);
int bdpTreeSifting(BdpManager* dd, BdpReorderMethod method);
void bddFixTree(BdpManager* dd, GtrNode* treenode);
int bdpSifting(BdpManager* dd, int lower, int upper);
// The variable indices, those whose levels hold the most nodes first: the
// order in which the sifting methods visit variables (MMfree it). Null when
// memory runs out.
int* bdpVarsByLevelSize(BdpManager* dd);
int bdpSwapping(BdpManager* dd, int lower, int upper, BdpReorderMethod heuristic);
// The levels x < y that one step of random swapping exchanges within
// [lower, upper] of the subtables (BDD or ZDD); with the pivot heuristic y
// lies below the fullest level and x above it.
void bdpRandomSwapPair(const BdpSubtable* tables, int lower, int upper, BdpReorderMethod heuristic,
                       int* x, int* y);
int bdpGroupSifting(BdpManager* dd, int lower, int upper, int lazy);
BdpMove* bdpNewMove(BdpManager* dd, int x, int y, unsigned flags, int size);
void bdpFreeMoves(BdpManager* dd, BdpMove* moves);

// ---- Shared by the sifting methods
// The live size every method measures: nodes minus isolated projections.
inline int bdp_live(BdpManager* dd) {
  return static_cast<int>(dd->keys) - dd->isolated;
}
// Whether the projection of variable index is isolated (only the manager
// refers to it).
inline int bdp_iso(BdpManager* dd, int index) {
  return dd->vars[index]->ref == 1;
}
// The lower-bound bookkeeping of sifting one variable, plain or linear.
// Moving the variable at level x down to xHigh can at most remove the
// nodes of the levels below it whose variables interact with it (less
// their isolated projections): the returned R, which each swap decreases.
inline int bdp_sift_down_bound(BdpManager* dd, int x, int xHigh) {
  const int xindex = dd->invPerm[x];
  int R = 0;
  for (int y = xHigh; y > x; y--) {
    const int yindex = dd->invPerm[y];
    if (bdpTestInteract(dd, xindex, yindex))
      R += static_cast<int>(dd->subtables[y].keys) - bdp_iso(dd, yindex);
  }
  return R;
}
// Moving the variable at level y up to xLow: the live size less the nodes
// of the interacting levels in between and of level y itself, the L that
// no position above can go below; each swap adds back what it brings.
inline int bdp_sift_up_bound(BdpManager* dd, int y, int xLow) {
  const int yindex = dd->invPerm[y];
  int L = bdp_live(dd);
  for (int x = xLow + 1; x < y; x++) {
    const int xindex = dd->invPerm[x];
    if (bdpTestInteract(dd, xindex, yindex))
      L -= static_cast<int>(dd->subtables[x].keys) - bdp_iso(dd, xindex);
  }
  return L - (static_cast<int>(dd->subtables[y].keys) - bdp_iso(dd, yindex));
}
// Groups of levels are rings through groupNext: each level names the next
// level of its group, the bottom level names the top.
inline int bdp_next(BdpManager* dd, int x) {
  return static_cast<int>(dd->subtables[x].groupNext);
}
inline void bdp_set_next(BdpManager* dd, int x, int y) {
  dd->subtables[x].groupNext = static_cast<unsigned>(y);
}
inline bool bdp_singleton(BdpManager* dd, int x) {
  return bdp_next(dd, x) == x;
}
// The bottom level of the group that holds level x (x at or below its top).
inline int bdp_bottom(BdpManager* dd, int x) {
  while (bdp_next(dd, x) > x) x = bdp_next(dd, x);
  return x;
}

// After a group of xsize levels starting at xtop and the ysize-level group
// below it have changed places, makes the rings of the two groups again in
// the given level tables (BDD or ZDD): the former lower group now starts at
// xtop.
inline void bdp_relink_exchanged(BdpSubtable* tables, int xtop, int xsize, int ysize) {
  auto link = [&](int a, int b) { tables[a].groupNext = static_cast<unsigned>(b); };
  int z = xtop;
  for (int i = 0; i < ysize - 1; i++, z++) link(z, z + 1);
  link(z, xtop);
  int newxtop = z + 1;
  z = newxtop;
  for (int i = 0; i < xsize - 1; i++, z++) link(z, z + 1);
  link(z, newxtop);
}
// Exchanges the group ending at level x with the group starting at y = x + 1
// by adjacent swaps (bdpSwapInPlace or its ZDD twin) and rebuilds both rings
// in tables; returns the size the last swap returned, 0 when a swap failed.
// (swapx, swapy) is the last swap made: the border between the two groups.
int bdpExchangeGroups(BdpManager* dd, BdpSubtable* tables, int (*swap)(BdpManager*, int, int),
                      int x, int y, int* swapx, int* swapy);

// ---- Further reordering methods, one file each (bdpSymm.cc, bdpLinear.cc,
// bdpWindow.cc, bdpAnneal.cc, bdpGenetic.cc, bdpExact.cc, bdpZddReorder.cc)
int bdpSymmSifting(BdpManager* dd, int lower, int upper);
int bdpSymmSiftingConv(BdpManager* dd, int lower, int upper);
// 1 when the variables at the adjacent levels x and x + 1 are symmetric in
// every diagram of the manager.
int bdpSymmCheck(BdpManager* dd, int x, int y);
int bdpLinearAndSifting(BdpManager* dd, int lower, int upper);
int bdpLinearInPlace(BdpManager* dd, int x, int y);
void bdpUpdateInteractionMatrix(BdpManager* dd, int xindex, int yindex);
int bdpInitLinear(BdpManager* dd);
int bdpResizeLinear(BdpManager* dd);
int bdpWindowReorder(BdpManager* dd, int low, int high, BdpReorderMethod method);
int bdpAnnealing(BdpManager* dd, int lower, int upper);
int bdpGa(BdpManager* dd, int lower, int upper);
int bdpExact(BdpManager* dd, int lower, int upper);
int bdpZddAlignToBdd(BdpManager* dd);

// ---- ZDD reordering (bdpZddReorder.cc, bdpZddSift.cc)
int bdpZddSwapInPlace(BdpManager* dd, int x, int y);
int bdpZddNextHigh(BdpManager* dd, int x);
int bdpZddNextLow(BdpManager* dd, int x);
int bdpZddLinearInPlace(BdpManager* dd, int x, int y);
int bdpZddSifting(BdpManager* dd, int lower, int upper);
int bdpZddSwapping(BdpManager* dd, int lower, int upper, BdpReorderMethod heuristic);
int bdpZddGroupSifting(BdpManager* dd, int lower, int upper);
int bdpZddSymmSifting(BdpManager* dd, int lower, int upper);
int bdpZddSymmSiftingConv(BdpManager* dd, int lower, int upper);
int bdpZddSymmCheck(BdpManager* dd, int x, int y);
int bdpZddLinearSifting(BdpManager* dd, int lower, int upper);

// ---- Recursive steps
BdpNode* bdpBddIteRecur(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* h);
BdpNode* bdpBddAndRecur(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* bdpBddXorRecur(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* bdpBddExistAbstractRecur(BdpManager* dd, BdpNode* f, BdpNode* cube);
BdpNode* bdpBddAndAbstractRecur(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* cube);
BdpNode* bdpBddBooleanDiffRecur(BdpManager* dd, BdpNode* f, BdpNode* var);
BdpNode* bdp_bddCubeDiffRecur(BdpManager* dd, BdpNode* a, BdpNode* b);
int bdpCheckPositiveCube(BdpManager* dd, BdpNode* cube);
BdpNode* bdp_addApplyRecur(BdpManager* dd, BdpLeafOp op, BdpNode* f, BdpNode* g, KorvuEnv_ptr env);
BdpNode* bdp_addAndRecur(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* bdp_addOrRecur(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* bdp_addXorRecur(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* bdp_addIfThenRecur(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* bdp_addElseRecur(BdpManager* dd, BdpNode* f, BdpNode* g);
BdpNode* bdpAddIteRecur(BdpManager* dd, BdpNode* f, BdpNode* g, BdpNode* h);
BdpNode* bdpAddCmplRecur(BdpManager* dd, BdpNode* f);
BdpNode* bdpBddConstrainRecur(BdpManager* dd, BdpNode* f, BdpNode* c);
BdpNode* bdpBddLiteralSetIntersectionRecur(BdpManager* dd, BdpNode* f, BdpNode* g);
void bdpGetBranches(BdpNode* g, BdpNode** g1, BdpNode** g0);
int bdpCheckCube(BdpManager* dd, BdpNode* g);
int bdpIsZeroLeaf(BdpManager* dd, BdpNode* f);

// ---- Node walks (bdpUtil.cc)
void ddClearFlag(BdpNode* f);
int bdpCollectNodes(BdpNode* f, struct st_table* visited);
BdpNode** bdpNodeArray(BdpNode* f, int* n);
int dp2(BdpManager* dd, BdpNode* f, struct st_table* t);
int bdpP(BdpManager* dd, BdpNode* f);
void bdpPrintNode(BdpNode* f, FILE* fp);
int bdpHeapProfile(BdpManager* dd);
void bdpPrintVarGroups(BdpManager* dd, GtrNode* root, int zdd, int silent);

// Named in the interface only; each stops the program.
BdpNode* bdpZddGetNode(BdpManager*, int, BdpNode*, BdpNode*);
BdpNode* bdpZddGetNodeIVO(BdpManager*, int, BdpNode*, BdpNode*);
BdpNode* bdpBddXorExistAbstractRecur(BdpManager*, BdpNode*, BdpNode*, BdpNode*);
BdpNode* bdpBddIntersectRecur(BdpManager*, BdpNode*, BdpNode*);
BdpNode* bdpBddTransfer(BdpManager*, BdpManager*, BdpNode*);
BdpNode* bdpAddBddDoPattern(BdpManager*, BdpNode*);
BdpNode* bdpBddNPAndRecur(BdpManager*, BdpNode*, BdpNode*);
BdpNode* bdpAddConstrainRecur(BdpManager*, BdpNode*, BdpNode*);
BdpNode* bdpBddLICompaction(BdpManager*, BdpNode*, BdpNode*);
// Stops the program: the operation is named in the interface only.
[[noreturn]] void bdpNotProvided(const char* name);

#endif
