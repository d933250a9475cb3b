// The manager, its unique tables, node allocation, reference counting and
// garbage collection.
#include <sys/mman.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

// ---------------------------------------------------------------------------
// Allocation that the package survives failing

void Bdp_OutOfMem(size_t size) {
  fflush(stdout);
  fprintf(stderr, "\nunable to allocate %lu bytes\n", static_cast<unsigned long>(size));
}

void* bdpTryAlloc(size_t size) {
  // The out-of-memory hook is global, so it is swapped for this one request and put back straight
  // after. Other MMalloc calls keep whatever hook was installed. Callers must test the result for
  // null and usually record BdpMemoryOut themselves.
  MMoutOfMemoryHook saved = MMoutOfMemory;
  MMoutOfMemory = Bdp_OutOfMem;
  void* p = MMalloc(size);
  MMoutOfMemory = saved;
  return p;
}

// A large block is mapped fresh from the system, whose zero pages cost only
// what the operations touch. calloc would do the same only until such a block
// is freed: the allocator then raises its mapping threshold and clears later
// blocks of that size whole from its heap, and the checks that build their
// own environments start several managers each, writing their whole caches.
constexpr size_t kMappedBytes = size_t(1) << 20;

void* bdpTryAllocZeroed(size_t size) {
  void* p = nullptr;
  // The size alone decides between mmap and calloc, and bdpFreeZeroed makes the same comparison
  // again. A block must therefore be released with exactly the size requested here; another size
  // could hand a mapped block to free, or a heap block to munmap.
  if (size >= kMappedBytes) {
    p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) p = nullptr;
  } else {
    // A request for 0 bytes asks for one instead, because calloc may return null for 0 and null
    // means failure here.
    p = calloc(1, size == 0 ? 1 : size);
  }
  if (p == nullptr) Bdp_OutOfMem(size);
  return p;
}

// A cleared block that MMrealloc and MMfree accept. calloc takes pages that
// are fresh from the system as they are, where a loop or memset would write
// every page of a table that the manager may never fill.
static void* bdp_try_calloc(size_t size) {
  void* p = calloc(1, size == 0 ? 1 : size);
  if (p == nullptr) Bdp_OutOfMem(size);
  return p;
}

void bdpFreeZeroed(void* block, size_t size) {
  if (block == nullptr) return;
  if (size >= kMappedBytes) {
    (void)munmap(block, size);
  } else {
    free(block);
  }
}

[[noreturn]] void bdpNotProvided(const char* name) {
  // Named, so that whoever reaches one knows which operation to provide.
  fflush(stdout);
  // stdout was flushed first, so the program's earlier output is not lost when abort skips the
  // normal exit.
  fprintf(stderr, "%s: not provided by this decision-diagram package\n", name);
  abort();
}

// Counts how often value can be halved before it reaches 1. For 10 the steps are 5, 2, 1, which
// gives 3. Both 0 and 1 give 0, so callers get a usable shift for them too.
unsigned bdpComputeFloorLog2(unsigned value) {
  unsigned floorLog = 0;
  while (value > 1) {
    floorLog++;
    value >>= 1;
  }
  return floorLog;
}

// Walks every chain of buckets (chains end at end) and visits each node in
// its chain's order: start(lane, bucket) before a chain, visit(lane, node)
// for each node, finish(lane) after it. The chains are walked side by side,
// BDP_CHAIN_LANES at a time: a chain is one dependent load after another,
// and loads of different chains overlap. A node's link is read before it
// is visited, so visit may relink it.
static constexpr unsigned BDP_CHAIN_LANES = 8;
// Up to eight chains are open at once, so the callbacks must keep their state per lane and must
// not rely on one chain ending before the next starts. Order holds within a chain, not between
// chains.
template <typename Start, typename Visit, typename Finish>
static void bdp_walk_chains(BdpNode** buckets, unsigned slots, BdpNode* end, Start start,
                            Visit visit, Finish finish) {
  BdpNode* lane[BDP_CHAIN_LANES];
  unsigned next = 0;
  // Gives lane l the next chain that has nodes. Empty buckets are dealt with on the spot: start
  // and finish still run for them, which lets a caller write the end mark into buckets that
  // receive no node. A null lane means that no buckets are left.
  auto refill = [&](unsigned l) {
    while (next < slots) {
      unsigned j = next++;
      // Fetches the bucket head eight places ahead. The bound keeps the read inside the array near
      // its end.
      if (j + BDP_CHAIN_LANES < slots) __builtin_prefetch(buckets[j + BDP_CHAIN_LANES]);
      BdpNode* head = buckets[j];
      start(l, j);
      if (head != end) {
        lane[l] = head;
        return true;
      }
      finish(l);
    }
    lane[l] = nullptr;
    return false;
  };
  // Counts the lanes that still hold a chain. With three non-empty buckets it starts at 3 and the
  // other lanes stay null; the loop ends when the last chain is finished and no refill succeeds.
  unsigned walking = 0;
  for (unsigned l = 0; l < BDP_CHAIN_LANES; l++) walking += refill(l);
  while (walking > 0) {
    for (unsigned l = 0; l < BDP_CHAIN_LANES; l++) {
      BdpNode* node = lane[l];
      if (node == nullptr) continue;
      lane[l] = node->next;
      visit(l, node);
      if (lane[l] != end) continue;
      finish(l);
      if (!refill(l)) walking--;
    }
  }
}

// The fill value is the chain end that later walks look for: the sentinel for BDD levels, null for
// the constants and ZDD levels. A table filled with the wrong one would be walked past its end.
static BdpNode** bdp_alloc_buckets(unsigned slots, BdpNode* fill) {
  BdpNode** b = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * slots));
  if (b == nullptr) return nullptr;
  for (unsigned j = 0; j < slots; j++) b[j] = fill;
  return b;
}

void bdpInitSubtable(BdpManager* dd, BdpSubtable* sub, BdpNode** buckets) {
  sub->buckets = buckets;
  sub->slots = dd->initSlots;
  // The position is what remains of a 32-bit hash after this shift. With 8 slots the shift is 32 -
  // 3 = 29, which leaves positions 0 to 7. slots must stay a power of two, and whoever doubles it
  // must lower shift by one.
  sub->shift = 32 - static_cast<int>(bdpComputeFloorLog2(dd->initSlots));
  sub->keys = 0;
  // Allows an average of four nodes per chain before the table is grown or collected: 8 slots hold
  // up to 32 keys.
  sub->maxKeys = 4 * dd->initSlots;
  sub->dead = 0;
  sub->groupNext = 0;
  sub->bindVar = 0;
  sub->varType = 0;
  sub->pairIndex = 0;
  sub->varHandled = 0;
  sub->varToBeGrouped = 0;
}

// ---------------------------------------------------------------------------
// Creation and destruction

// The manager embeds a node record, aligned above what malloc promises; it is
// freed with MMfree like every other block (free takes aligned_alloc's).
static BdpManager* bdpAllocManager() {
  constexpr size_t align = alignof(BdpManager);
  // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up.
  // With an alignment of 64, 1000 bytes become 1024.
  constexpr size_t bytes = (sizeof(BdpManager) + align - 1) & ~(align - 1);
  void* p = aligned_alloc(align, bytes);
  if (p == nullptr) Bdp_OutOfMem(bytes);
  return static_cast<BdpManager*>(p);
}

BdpManager* bdpInitTable(unsigned numVars, unsigned numVarsZ, unsigned numSlots,
                         unsigned looseUpTo) {
  BdpManager* dd = bdpAllocManager();
  if (dd == nullptr) return nullptr;
  // The failure paths depend on this clearing: bdpFreeTable can run on a half-built manager
  // because pointers not yet set are null, and so are the region, cache and hook lists.
  memset(static_cast<void*>(dd), 0, sizeof(BdpManager));
  dd->size = static_cast<int>(numVars);
  dd->zddSize = static_cast<int>(numVarsZ);
  dd->maxSize = static_cast<int>(numVars) > 10 ? static_cast<int>(numVars) : 10;
  dd->maxZddSize = static_cast<int>(numVarsZ) > 10 ? static_cast<int>(numVarsZ) : 10;
  // Picks the smallest power of two that holds numSlots, from 8 up to 2^30. A request for 100
  // gives 128, a request for 0 gives 8.
  unsigned shift = 3;
  while ((1u << shift) < numSlots && shift < 30) shift++;
  dd->initSlots = 1u << shift;
  // Counts the slots of all levels plus one table for the constants. With 10 BDD variables, no ZDD
  // variables and 256 slots each this is 11 * 256 = 2816, so minDead starts at 4.0 * 2816 = 11264.
  dd->slots = (numVars + numVarsZ + 1) * dd->initSlots;
  dd->gcFraction = 4.0;
  dd->minDead = static_cast<unsigned>(dd->gcFraction * dd->slots);
  dd->looseUpTo = looseUpTo;
  dd->gcEnabled = 1;
  dd->maxLive = ~0u;
  dd->out = stdout;
  dd->err = stderr;
  dd->epsilon = reinterpret_cast<node_ptr>(~uintptr_t(0));
  dd->siftMaxVar = 1000;
  dd->siftMaxSwap = 2000000;
  dd->totalNumberSwapping = 0;
  dd->zddTotalNumberSwapping = 0;
  dd->maxGrowth = 1.2;
  dd->maxGrowthAlternate = 2.4;
  dd->autoMethod = BDP_REORDER_SIFT;
  dd->autoMethodZdd = BDP_REORDER_SIFT;
  dd->nextReordering = 4004;
  dd->fruitlessReorderings = 0;
  dd->plainNextReordering = 4004;
  dd->countDead = ~0u;
  dd->groupcheck = 7;
  dd->maxMemory = static_cast<uint64_t>(INT64_MAX);

  int maxS = dd->maxSize, maxZ = dd->maxZddSize;
  dd->subtables = static_cast<BdpSubtable*>(bdpTryAlloc(sizeof(BdpSubtable) * maxS));
  dd->zddSubtables = static_cast<BdpSubtable*>(bdpTryAlloc(sizeof(BdpSubtable) * maxZ));
  dd->perm = static_cast<int*>(bdpTryAlloc(sizeof(int) * maxS));
  dd->invPerm = static_cast<int*>(bdpTryAlloc(sizeof(int) * maxS));
  dd->permZdd = static_cast<int*>(bdpTryAlloc(sizeof(int) * maxZ));
  dd->invPermZdd = static_cast<int*>(bdpTryAlloc(sizeof(int) * maxZ));
  // BDD and ZDD walks share this stack. A walk leaves at most one pending else child per level,
  // and the extra place is slot 0, whose null marks the bottom.
  int stackSize = (maxS > maxZ ? maxS : maxZ) + 1;
  dd->stack = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * stackSize));
  // The depth is rounded down to a power of two so that deadMask can wrap the index. A looseUpTo
  // of 10000 gives 2500 and then a depth of 2048 with mask 2047.
  unsigned depth = 1u << bdpComputeFloorLog2(looseUpTo / 4 > 0 ? looseUpTo / 4 : 1);
  dd->deathRow = static_cast<BdpNode**>(bdp_try_calloc(sizeof(BdpNode*) * depth));
  BdpNode** cbuckets = bdp_alloc_buckets(dd->initSlots, nullptr);
  if (dd->subtables == nullptr || dd->zddSubtables == nullptr || dd->perm == nullptr ||
      dd->invPerm == nullptr || dd->permZdd == nullptr || dd->invPermZdd == nullptr ||
      dd->stack == nullptr || dd->deathRow == nullptr || cbuckets == nullptr) {
    MMfree(dd->subtables);
    MMfree(dd->zddSubtables);
    MMfree(dd->perm);
    MMfree(dd->invPerm);
    MMfree(dd->permZdd);
    MMfree(dd->invPermZdd);
    MMfree(dd->stack);
    MMfree(dd->deathRow);
    MMfree(cbuckets);
    MMfree(dd);
    return nullptr;
  }
  dd->stack[0] = nullptr;
  dd->deathRowDepth = static_cast<int>(depth);
  dd->deadMask = depth - 1;
  bdpInitSubtable(dd, &dd->constants, cbuckets);
  for (unsigned i = 0; i < numVars; i++) {
    BdpNode** b = bdp_alloc_buckets(dd->initSlots, &dd->sentinel);
    if (b == nullptr) {
      // The subtables array itself is not cleared, so entries from i on hold no valid pointers.
      // The buckets made so far are freed here and both sizes set to 0, which keeps bdpFreeTable
      // away from the rest.
      for (unsigned j = 0; j < i; j++) MMfree(dd->subtables[j].buckets);
      dd->size = 0;
      dd->zddSize = 0;
      MMfree(cbuckets);
      dd->constants.buckets = nullptr;
      bdpFreeTable(dd);
      return nullptr;
    }
    bdpInitSubtable(dd, &dd->subtables[i], b);
    // A level that points to itself is a group of one, the starting state that the sifting code
    // expects of each level.
    dd->subtables[i].groupNext = i;
    dd->perm[i] = static_cast<int>(i);
    dd->invPerm[i] = static_cast<int>(i);
  }
  for (unsigned i = 0; i < numVarsZ; i++) {
    BdpNode** b = bdp_alloc_buckets(dd->initSlots, nullptr);
    if (b == nullptr) {
      // Limits bdpFreeTable to the ZDD levels that already have buckets; the BDD levels are
      // complete by now.
      dd->zddSize = static_cast<int>(i);
      bdpFreeTable(dd);
      return nullptr;
    }
    bdpInitSubtable(dd, &dd->zddSubtables[i], b);
    dd->permZdd[i] = static_cast<int>(i);
    dd->invPermZdd[i] = static_cast<int>(i);
  }
  dd->memoryInUse = sizeof(BdpManager) + (maxS + maxZ) * (sizeof(BdpSubtable) + 2 * sizeof(int)) +
                    (numVars + 1) * dd->initSlots * sizeof(BdpNode*) +
                    stackSize * sizeof(BdpNode*) + depth * sizeof(BdpNode*);
  return dd;
}

BdpManager* Bdp_Init(unsigned numVars, unsigned numVarsZ, unsigned numSlots, unsigned cacheSize,
                     unsigned long maxMemory, node_ptr zero, node_ptr one, node_ptr falseValue,
                     node_ptr trueValue, BdpPrintNodeFun printNodeFun,
                     BdpSprintNodeFun sprintNodeFun, BdpTypeErrorFun typeErrorFun,
                     BdpFatalErrorFun fatalErrorFun, void* env) {
  // With 0 the limit is taken from the system. A missing limit or one above 2^62 is replaced by 64
  // MB, since the table, cache and reserve sizes below are all fractions of this number.
  if (maxMemory == 0) {
    maxMemory = getSoftDataLimit();
    if (maxMemory == 0 || maxMemory == ~0ul ||
        static_cast<uint64_t>(maxMemory) > (uint64_t{1} << 62))
      maxMemory = 64ul << 20;
  }
  unsigned long looseUpTo = maxMemory / (BDP_DEFAULT_LOOSE_DIVISOR * sizeof(BdpNode));
  if (looseUpTo > 0xffffffffUL) looseUpTo = 0xffffffffUL;
  BdpManager* dd = bdpInitTable(numVars, numVarsZ, numSlots, static_cast<unsigned>(looseUpTo));
  if (dd == nullptr) return nullptr;
  // Nine tenths of the limit. bdpRehash compares memoryInUse with it to start collecting more
  // eagerly. Dividing before multiplying keeps a large limit from overflowing.
  dd->memoryTarget = (maxMemory / 10) * 9;
  unsigned long maxCache = maxMemory / (3 * sizeof(BdpCacheEntry));
  if (maxCache > 0x7fffffffUL) maxCache = 0x7fffffffUL;
  if (!bdpInitCache(dd, cacheSize, static_cast<unsigned>(maxCache))) {
    bdpFreeTable(dd);
    return nullptr;
  }
  // A 64th of the limit is held back, 1 MB for 64 MB. bdpAllocNode and bdpReserveNodes give it up
  // when memory runs out, so work can go on for a while. Failing to get it is tolerated:
  // bdpAllocNode then collects garbage before it asks for a new block.
  dd->reserve = static_cast<char*>(bdpTryAlloc(maxMemory / 64 + 4));
  if (dd->reserve == nullptr) fprintf(dd->err, "Unable to set aside memory\n");

  // The leaves come before the projection functions, whose arcs both lead to trueLeaf. Each leaf
  // is referenced at once, because a later allocation may collect garbage. When two of the four
  // values are the same pointer, bdpUniqueConst returns the same leaf, which then gets one
  // reference per role.
  dd->trueLeaf = bdpUniqueConst(dd, trueValue);
  if (dd->trueLeaf == nullptr) goto fail;
  Bdp_Ref(dd->trueLeaf);
  dd->falseLeaf = bdpUniqueConst(dd, falseValue);
  if (dd->falseLeaf == nullptr) goto fail;
  Bdp_Ref(dd->falseLeaf);
  dd->env = env;
  dd->printNodeFun = printNodeFun;
  dd->sprintNodeFun = sprintNodeFun;
  dd->typeErrorFun = typeErrorFun;
  dd->fatalErrorFun = fatalErrorFun;
  dd->one = bdpUniqueConst(dd, one);
  if (dd->one == nullptr) goto fail;
  Bdp_Ref(dd->one);
  dd->zero = bdpUniqueConst(dd, zero);
  if (dd->zero == nullptr) goto fail;
  Bdp_Ref(dd->zero);
  dd->plusInfinity = reinterpret_cast<BdpNode*>(~uintptr_t(0));
  dd->minusInfinity = reinterpret_cast<BdpNode*>(~uintptr_t(0));
  dd->background = dd->falseLeaf;

  dd->vars = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * dd->maxSize));
  if (dd->vars == nullptr) {
    dd->errorCode = BdpMemoryOut;
    goto fail;
  }
  for (int i = 0; i < dd->maxSize; i++) dd->vars[i] = nullptr;
  for (unsigned i = 0; i < numVars; i++) {
    // Variable i is the node with then arc true and else arc the complement of true. The reference
    // taken below belongs to the manager and keeps the node alive when no client uses it.
    dd->vars[i] = bdpUniqueInter(dd, static_cast<int>(i), dd->trueLeaf, bdpNot(dd->trueLeaf));
    if (dd->vars[i] == nullptr) goto fail;
    Bdp_Ref(dd->vars[i]);
  }
  if (numVarsZ != 0) (void)bdpZddInitUniv(dd);
  dd->memoryInUse += sizeof(BdpNode*) * dd->maxSize;
  return dd;
fail:
  Bdp_Quit(dd);
  return nullptr;
}

void Bdp_Quit(BdpManager* dd) {
  if (dd == nullptr) return;
  if (dd->reserve != nullptr) FREE(dd->reserve);
  bdpFreeTable(dd);
}

void bdpFreeTable(BdpManager* dd) {
  // Must come first: releasing the universe walks nodes and uses the stack and the ZDD subtables,
  // all of which are freed below.
  if (dd->zddUniverse != nullptr) bdpZddFreeUniv(dd);
  void** region = dd->blockRegions;
  while (region != nullptr) {
    // The link to the next region lies inside the region, so it is read before the region is
    // freed. Freeing the regions releases every node at once; no counts are updated.
    void** next = static_cast<void**>(region[0]);
    free(region);
    region = next;
  }
  for (int i = 0; i < dd->size; i++) MMfree(dd->subtables[i].buckets);
  for (int i = 0; i < dd->zddSize; i++) MMfree(dd->zddSubtables[i].buckets);
  MMfree(dd->constants.buckets);
  MMfree(dd->subtables);
  MMfree(dd->zddSubtables);
  // The size is computed again from cacheSlots, so cacheSlots must still describe the block that
  // cacheMemory points to.
  bdpFreeZeroed(dd->cacheMemory, bdpCacheBytes(dd->cacheSlots));
  free(dd->cacheDirty);
  MMfree(dd->perm);
  MMfree(dd->permZdd);
  MMfree(dd->invPerm);
  MMfree(dd->invPermZdd);
  MMfree(dd->vars);
  MMfree(dd->varMap);
  MMfree(dd->stack);
  MMfree(dd->deathRow);
  if (dd->tree != nullptr) Gtr_FreeTree(dd->tree);
  if (dd->zddTree != nullptr) Gtr_FreeTree(dd->zddTree);
  MMfree(dd->interact);
  MMfree(dd->linear);
  while (dd->localCaches != nullptr) bdpLocalCacheQuit(dd->localCaches);
  BdpHook* lists[4] = {dd->preGCHook, dd->postGCHook, dd->preReorderingHook,
                       dd->postReorderingHook};
  for (BdpHook* h : lists) {
    while (h != nullptr) {
      BdpHook* next = h->next;
      MMfree(h);
      h = next;
    }
  }
  MMfree(dd);
}

void Bdp_SetIsFailureFun(BdpManager* dd, BdpIsFailureFun fun) {
  dd->isFailureFun = fun;
}

// ---------------------------------------------------------------------------
// Limits and table growth

void bdpFixLimits(BdpManager* dd) {
  // Call this after each change of slots, since both limits derive from it. With slots 10000,
  // cacheSlots 4096 and a hard limit of 1000000, the cache may reach 40000 and cacheSlack becomes
  // 40000 - 8192 = 31808. As 4096 is less than 5000, the cache is resized at once. A negative
  // slack prevents that.
  dd->minDead = static_cast<unsigned>(dd->gcFraction * static_cast<double>(dd->slots));
  unsigned long hard = dd->maxCacheHard;
  unsigned long four = 4ul * dd->slots;
  unsigned long lim = hard < four ? hard : four;
  dd->cacheSlack = static_cast<int>(static_cast<long>(lim) - 2l * dd->cacheSlots);
  if (dd->cacheSlots < dd->slots / 2 && dd->cacheSlack >= 0) bdpCacheResize(dd);
}

int bdpEnsureCapacity(BdpManager* dd, int newsize) {
  // Grow at least geometrically: a client that declares its variables one
  // block at a time must not copy the arrays once per block.
  if (dd->maxSize <= INT_MAX / 2 && newsize < 2 * dd->maxSize) newsize = 2 * dd->maxSize;
  // All new arrays are obtained before an old one is touched, so a failure leaves the manager as
  // it was, with errorCode set. For example, maxSize 32 and a request for 50 gives room for 64.
  BdpSubtable* st = static_cast<BdpSubtable*>(bdpTryAlloc(sizeof(BdpSubtable) * newsize));
  BdpNode** nvars = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * newsize));
  int* nperm = static_cast<int*>(bdpTryAlloc(sizeof(int) * newsize));
  int* ninv = static_cast<int*>(bdpTryAlloc(sizeof(int) * newsize));
  int* nmap =
      dd->varMap != nullptr ? static_cast<int*>(bdpTryAlloc(sizeof(int) * newsize)) : nullptr;
  // The stack serves the ZDD walks as well, so it must cover the larger of the two ranges. Its
  // contents are not copied: no walk may be in progress when this runs.
  int stackNeeded = (newsize > dd->maxZddSize ? newsize : dd->maxZddSize) + 1;
  BdpNode** nstack = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * stackNeeded));
  if (!st || !nvars || !nperm || !ninv || !nstack || (dd->varMap != nullptr && !nmap)) {
    MMfree(st);
    MMfree(nvars);
    MMfree(nperm);
    MMfree(ninv);
    MMfree(nmap);
    MMfree(nstack);
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  memcpy(st, dd->subtables, sizeof(BdpSubtable) * dd->size);
  memcpy(nvars, dd->vars, sizeof(BdpNode*) * dd->size);
  memcpy(nperm, dd->perm, sizeof(int) * dd->size);
  memcpy(ninv, dd->invPerm, sizeof(int) * dd->size);
  if (nmap) memcpy(nmap, dd->varMap, sizeof(int) * dd->size);
  for (int i = dd->size; i < newsize; i++) nvars[i] = nullptr;
  dd->memoryInUse +=
      (newsize - dd->maxSize) * (sizeof(BdpNode*) + 2 * sizeof(int) + sizeof(BdpSubtable));
  MMfree(dd->subtables);
  MMfree(dd->vars);
  MMfree(dd->perm);
  MMfree(dd->invPerm);
  MMfree(dd->varMap);
  MMfree(dd->stack);
  nstack[0] = nullptr;
  dd->subtables = st;
  dd->vars = nvars;
  dd->perm = nperm;
  dd->invPerm = ninv;
  dd->varMap = nmap;
  dd->stack = nstack;
  dd->maxSize = newsize;
  return 1;
}

// Makes the variable range reach index, creating the projection functions
// of the new indices.
static int ddResizeTable(BdpManager* dd, int index) {
  int oldsize = dd->size;
  if (index >= dd->maxSize && !bdpEnsureCapacity(dd, index + 10)) return 0;
  for (int i = oldsize; i <= index; i++) {
    BdpNode** b = bdp_alloc_buckets(dd->initSlots, &dd->sentinel);
    if (b == nullptr) {
      for (int j = oldsize; j < i; j++) MMfree(dd->subtables[j].buckets);
      dd->errorCode = BdpMemoryOut;
      return 0;
    }
    bdpInitSubtable(dd, &dd->subtables[i], b);
    dd->subtables[i].groupNext = static_cast<unsigned>(i);
    // The old variables occupy levels 0 to oldsize - 1, so each new index can take the level of
    // the same number, at the bottom of the order.
    dd->perm[i] = i;
    dd->invPerm[i] = i;
    if (dd->varMap != nullptr) dd->varMap[i] = i;
  }
  dd->memoryInUse += (index + 1 - oldsize) * dd->initSlots * sizeof(BdpNode*);
  dd->slots += (index + 1 - oldsize) * dd->initSlots;
  bdpFixLimits(dd);
  // Set before the projection functions are made. bdpUniqueInter compares the index with size and
  // would otherwise enter this resize again.
  dd->size = index + 1;
  int saveAutodyn = dd->autodyn;
  // Reordering stays off while new variables lack their projection functions; bdpUniqueInter could
  // otherwise start it in the middle of the loop. The saved setting is put back on both ways out.
  dd->autodyn = 0;
  for (int i = oldsize; i <= index; i++) {
    dd->vars[i] = bdpUniqueInter(dd, i, dd->trueLeaf, bdpNot(dd->trueLeaf));
    if (dd->vars[i] == nullptr) {
      dd->autodyn = saveAutodyn;
      // Undoes a partial extension. The new projection functions are dereferenced and then
      // collected, so that they are out of the chains and caches before their buckets are freed
      // and size goes back.
      for (int j = oldsize; j < i; j++) {
        Bdp_IterDerefBdd(dd, dd->vars[j]);
        dd->vars[j] = nullptr;
      }
      (void)bdpGarbageCollect(dd, 1);
      for (int j = oldsize; j <= index; j++) {
        MMfree(dd->subtables[j].buckets);
        dd->subtables[j].buckets = nullptr;
      }
      dd->size = oldsize;
      dd->slots -= (index + 1 - oldsize) * dd->initSlots;
      bdpFixLimits(dd);
      return 0;
    }
    Bdp_Ref(dd->vars[i]);
  }
  dd->autodyn = saveAutodyn;
  return 1;
}

void bdpRehash(BdpManager* dd, int i) {
  // Collection gets more eager in two steps. Past looseUpTo slots the fraction falls from 4.0 to
  // 1.0; past memoryTarget it falls to 0.2. With 100000 slots minDead goes from 400000 to 100000
  // and then to 20000. On the second step a collection that frees anything takes the place of
  // growing the table.
  if (dd->gcFraction == 4.0 && dd->slots > dd->looseUpTo) {
    dd->gcFraction = 1.0;
    dd->minDead = dd->slots;
  } else if (dd->gcFraction != 0.2 && dd->memoryInUse > dd->memoryTarget) {
    dd->gcFraction = 0.2;
    dd->minDead = static_cast<unsigned>(0.2 * dd->slots);
    bdpShrinkDeathRow(dd);
    if (bdpGarbageCollect(dd, 1) > 0) return;
  }
  if (i != static_cast<int>(BDP_CONST_INDEX)) {
    BdpSubtable* sub = &dd->subtables[i];
    unsigned oldslots = sub->slots;
    BdpNode** oldbuckets = sub->buckets;
    unsigned slots = oldslots << 1;
    int shift = sub->shift - 1;
    BdpNode** buckets = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * slots));
    if (buckets == nullptr) {
      fprintf(dd->err, "Unable to resize subtable %d for lack of memory\n", i);
      (void)bdpGarbageCollect(dd, 1);
      // The old buckets are untouched and still valid, so failing to grow costs longer chains and
      // nothing else. Slower growth then raises maxKeys, so that the next insertion does not try
      // again at once.
      if (dd->reserve != nullptr) {
        FREE(dd->reserve);
        bdpSlowTableGrowth(dd);
      }
      return;
    }
    BdpNode* sentinel = &dd->sentinel;
    // Each old chain splits in two by the new hash bit; order is kept.
    BdpNode** evenP[BDP_CHAIN_LANES];
    BdpNode** oddP[BDP_CHAIN_LANES];
    bdp_walk_chains(
        oldbuckets, oldslots, sentinel,
        [&](unsigned l, unsigned j) {
          // One less shift brings one more hash bit into the position, so old bucket 5 feeds new
          // buckets 10 and 11. Keeping the order matters because bdpSortedLink relies on sorted
          // chains.
          evenP[l] = &buckets[j << 1];
          oddP[l] = &buckets[(j << 1) + 1];
        },
        [&](unsigned l, BdpNode* node) {
          BdpNode*** tail = bdpHash(node->thenChild, node->elseChild, shift) & 1 ? oddP : evenP;
          *tail[l] = node;
          // The tail now points at this node's own link. The walk has already read that link, so
          // overwriting it later does not lose the rest of the old chain.
          tail[l] = &node->next;
        },
        [&](unsigned l) { *evenP[l] = *oddP[l] = sentinel; });
    MMfree(oldbuckets);
    sub->buckets = buckets;
    sub->slots = slots;
    sub->shift = shift;
    sub->maxKeys = slots * 4;
    dd->memoryInUse += (slots - oldslots) * sizeof(BdpNode*);
    dd->slots += slots - oldslots;
    bdpFixLimits(dd);
    return;
  }
  BdpSubtable* sub = &dd->constants;
  unsigned oldslots = sub->slots;
  unsigned slots = oldslots << 1;
  int shift = sub->shift - 1;
  BdpNode** buckets = bdp_alloc_buckets(slots, nullptr);
  if (buckets == nullptr) {
    fprintf(dd->err, "Unable to resize constant subtable for lack of memory\n");
    (void)bdpGarbageCollect(dd, 1);
    // Raises the threshold of every level as well as this one, so that the failed growth is not
    // attempted again on each new node.
    for (int k = 0; k < dd->size; k++) dd->subtables[k].maxKeys <<= 1;
    dd->constants.maxKeys <<= 1;
    return;
  }
  for (unsigned j = 0; j < oldslots; j++) {
    BdpNode* node = sub->buckets[j];
    while (node != nullptr) {
      BdpNode* next = node->next;
      uintptr_t v = reinterpret_cast<uintptr_t>(node->value);
      // Must give the same position as bdp_leaf_hash for the new shift; otherwise bdpUniqueConst
      // would miss existing leaves and create duplicates. Leaf chains are unsorted, so pushing at
      // the head is enough.
      unsigned pos = ((static_cast<uint32_t>(v) * BDP_P1 +
                       static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32)) *
                      BDP_P2) >>
                     shift;
      node->next = buckets[pos];
      buckets[pos] = node;
      node = next;
    }
  }
  MMfree(sub->buckets);
  sub->buckets = buckets;
  sub->slots = slots;
  sub->shift = shift;
  sub->maxKeys = slots * 4;
  dd->memoryInUse += (slots - oldslots) * sizeof(BdpNode*);
  dd->slots += slots - oldslots;
  bdpFixLimits(dd);
}

// ---------------------------------------------------------------------------
// Node constructors

BdpNode* bdpUniqueInter(BdpManager* dd, int index, BdpNode* T, BdpNode* E) {
  // T must be a regular pointer, since its count is read directly, while E may be complemented.
  // The caller must hold references to both, because the steps below can collect garbage. An index
  // beyond the current range extends it.
  if (index >= dd->size) {
    if (!ddResizeTable(dd, index)) return nullptr;
  }
  int level = dd->perm[index];
  BdpSubtable* sub = &dd->subtables[level];
  unsigned pos = bdpHash(T, E, sub->shift);
  // Finds the link where the pair is or belongs in the sorted chain. The sentinel ends the chain
  // as a real record, so its children can be compared without a test for null.
  BdpNode** previousP = bdpSortedLink(&sub->buckets[pos], T, E);
  BdpNode* looking = *previousP;
  if (looking->thenChild == T && looking->elseChild == E) {
    // The node is still in the table but counted as dead. Reviving it restores the counts of its
    // descendants before it is handed out again.
    if (looking->ref == 0) bdpReclaim(dd, looking);
    return looking;
  }
  // countDead acts as a mask: all ones subtracts the dead nodes and compares live ones with the
  // trigger, while 0 would count every node.
  if (dd->autodyn && dd->keys - (dd->dead & dd->countDead) >= dd->nextReordering &&
      bdpAutoReorderingPays(dd)) {
    int before = dd->reorderings;
    int ok = Bdp_ReduceHeap(dd, dd->autoMethod, 10);
    if (ok == 0) {
      dd->reordered = 2;
      return nullptr;
    }
    // Null here means that the order changed, not that memory ran out. The caller's recursion was
    // based on the old levels and has to start again.
    if (dd->reorderings != before) return nullptr;
    // Nothing was reordered (method "none", or too few live nodes): move the
    // trigger on, or every retry would land here again.
    unsigned n = 2 * (dd->keys - dd->constants.keys + 1) + dd->constants.keys;
    // With 4100 keys, 100 of them constants, n is 2 * 4001 + 100 = 8102, so a trigger of 4004
    // moves to 8102. If n is no higher than the trigger, the trigger still rises by 20.
    dd->nextReordering = n > dd->nextReordering ? n : dd->nextReordering + 20;
  }
  if (sub->keys > sub->maxKeys) {
    // Collecting is preferred to growing when the whole package has enough dead nodes, or half as
    // many while over 95% of this level is dead.
    if (dd->gcEnabled && ((dd->dead > dd->minDead) ||
                          ((dd->dead > dd->minDead / 2) && (sub->dead > sub->keys * 0.95)))) {
      (void)bdpGarbageCollect(dd, 1);
    } else {
      bdpRehash(dd, level);
    }
    // Both ways may relink this chain or change the shift, so the old position and link are no
    // longer usable.
    pos = bdpHash(T, E, sub->shift);
    previousP = bdpSortedLink(&sub->buckets[pos], T, E);
  }
  int gcNumber = dd->garbageCollections;
  BdpNode* looking2 = bdpAllocNode(dd);
  if (looking2 == nullptr) return nullptr;
  dd->keys++;
  sub->keys++;
  // The allocation may itself have collected garbage. The saved link could then lie in a node that
  // was just freed, and inserting through it would lose the new node.
  if (gcNumber != dd->garbageCollections) {
    pos = bdpHash(T, E, sub->shift);
    previousP = bdpSortedLink(&sub->buckets[pos], T, E);
  }
  // ref is not written because records on the free list already have count 0. The new node has
  // count 0 without being counted as dead, so the caller must reference it before anything that
  // can collect garbage.
  looking2->index = static_cast<uint32_t>(index);
  looking2->thenChild = T;
  looking2->elseChild = E;
  looking2->next = *previousP;
  *previousP = looking2;
  bdpSatInc(T->ref);
  bdpSatInc(bdpRegular(E)->ref);
  return looking2;
}

// Consumes the caller's references to t and e on every path. On success the new node's arcs keep
// the children alive and the result comes back unreferenced. When t equals e no node is needed and
// that child is the result; on failure both children are released in full.
BdpNode* bdpAddJoin(BdpManager* dd, int index, BdpNode* t, BdpNode* e) {
  BdpNode* r = t == e ? t : bdpUniqueInter(dd, index, t, e);
  if (r == nullptr) {
    Bdp_RecursiveDeref(dd, t);
    Bdp_RecursiveDeref(dd, e);
    return nullptr;
  }
  Bdp_Deref(t);
  Bdp_Deref(e);
  return r;
}

// Builds the result through ITE on the projection function instead of making the node directly, so
// index need not lie above the top variables of T and E. The projection function is referenced
// during the recursion, which may collect garbage.
BdpNode* bdpUniqueInterIVO(BdpManager* dd, int index, BdpNode* T, BdpNode* E) {
  BdpNode* v = bdpUniqueInter(dd, index, dd->trueLeaf, bdpNot(dd->trueLeaf));
  if (v == nullptr) return nullptr;
  Bdp_Ref(v);
  BdpNode* result = bdpBddIteRecur(dd, v, T, E);
  Bdp_RecursiveDeref(dd, v);
  return result;
}

static inline unsigned bdp_leaf_hash(node_ptr value, int shift) {
  uintptr_t v = reinterpret_cast<uintptr_t>(value);
  return ((static_cast<uint32_t>(v) * BDP_P1 +
           static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32)) *
          BDP_P2) >>
         shift;
}

BdpNode* bdpUniqueConst(BdpManager* dd, node_ptr value) {
  BdpSubtable* sub = &dd->constants;
  if (sub->keys > sub->maxKeys) {
    // Collects when more than nine tenths of the leaves are dead: with 100 keys, 91 dead ones
    // suffice (910 > 900). The 64-bit products cannot overflow.
    if (dd->gcEnabled && ((dd->dead > dd->minDead) || (10 * static_cast<uint64_t>(sub->dead) >
                                                       9 * static_cast<uint64_t>(sub->keys)))) {
      (void)bdpGarbageCollect(dd, 1);
    } else {
      bdpRehash(dd, static_cast<int>(BDP_CONST_INDEX));
    }
  }
  unsigned pos = bdp_leaf_hash(value, sub->shift);
  for (BdpNode* looking = sub->buckets[pos]; looking != nullptr; looking = looking->next) {
    // Leaves are told apart by the pointer itself. Two pointers to equal data give two different
    // leaves.
    if (looking->value == value) {
      if (looking->ref == 0) bdpReclaim(dd, looking);
      return looking;
    }
  }
  BdpNode* n = bdpAllocNode(dd);
  if (n == nullptr) return nullptr;
  dd->keys++;
  sub->keys++;
  pos = bdp_leaf_hash(value, sub->shift);
  n->index = BDP_CONST_INDEX;
  n->value = value;
  n->elseChild = nullptr;
  n->next = sub->buckets[pos];
  sub->buckets[pos] = n;
  return n;
}

BdpNode* Bdp_addConst(BdpManager* dd, node_ptr value) {
  return bdpUniqueConst(dd, value);
}

// ---------------------------------------------------------------------------
// ZDD unique table: the universe and the table; ZDD operations are not part
// of this package.

int bdpResizeTableZdd(BdpManager* dd, int index) {
  int oldsize = dd->zddSize;
  if (index >= dd->maxZddSize) {
    int newsize = index + 10;
    if (dd->maxZddSize <= INT_MAX / 2 && newsize < 2 * dd->maxZddSize) newsize = 2 * dd->maxZddSize;
    BdpSubtable* st = static_cast<BdpSubtable*>(bdpTryAlloc(sizeof(BdpSubtable) * newsize));
    int* nperm = static_cast<int*>(bdpTryAlloc(sizeof(int) * newsize));
    int* ninv = static_cast<int*>(bdpTryAlloc(sizeof(int) * newsize));
    int stackNeeded = (newsize > dd->maxSize ? newsize : dd->maxSize) + 1;
    BdpNode** nstack = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * stackNeeded));
    if (!st || !nperm || !ninv || !nstack) {
      MMfree(st);
      MMfree(nperm);
      MMfree(ninv);
      MMfree(nstack);
      dd->errorCode = BdpMemoryOut;
      return 0;
    }
    for (int i = 0; i < oldsize; i++) {
      st[i] = dd->zddSubtables[i];
      nperm[i] = dd->permZdd[i];
      ninv[i] = dd->invPermZdd[i];
    }
    MMfree(dd->zddSubtables);
    MMfree(dd->permZdd);
    MMfree(dd->invPermZdd);
    MMfree(dd->stack);
    nstack[0] = nullptr;
    dd->zddSubtables = st;
    dd->permZdd = nperm;
    dd->invPermZdd = ninv;
    dd->stack = nstack;
    dd->maxZddSize = newsize;
  }
  for (int i = oldsize; i <= index; i++) {
    BdpNode** b = bdp_alloc_buckets(dd->initSlots, nullptr);
    if (b == nullptr) {
      for (int j = oldsize; j < i; j++) MMfree(dd->zddSubtables[j].buckets);
      dd->errorCode = BdpMemoryOut;
      return 0;
    }
    bdpInitSubtable(dd, &dd->zddSubtables[i], b);
    dd->permZdd[i] = i;
    dd->invPermZdd[i] = i;
  }
  dd->memoryInUse += (index + 1 - oldsize) * dd->initSlots * sizeof(BdpNode*);
  dd->slots += (index + 1 - oldsize) * dd->initSlots;
  bdpFixLimits(dd);
  // Set before bdpZddInitUniv, whose calls of bdpUniqueInterZdd would otherwise resize again. The
  // old universe has one node per old level, so it is dropped and built anew over all levels.
  dd->zddSize = index + 1;
  int save = dd->autodynZdd;
  dd->autodynZdd = 0;
  if (dd->zddUniverse != nullptr) bdpZddFreeUniv(dd);
  int ok = bdpZddInitUniv(dd);
  dd->autodynZdd = save;
  return ok;
}

BdpNode* bdpUniqueInterZdd(BdpManager* dd, int index, BdpNode* T, BdpNode* E) {
  if (index >= dd->zddSize) {
    if (!bdpResizeTableZdd(dd, index)) return nullptr;
  }
  int level = dd->permZdd[index];
  BdpSubtable* sub = &dd->zddSubtables[level];
  if (sub->keys > sub->maxKeys) {
    if (dd->gcEnabled && (dd->zddDead > dd->minDead || 10 * static_cast<uint64_t>(sub->dead) >
                                                           9 * static_cast<uint64_t>(sub->keys))) {
      (void)bdpGarbageCollect(dd, 1);
    } else {
      if (dd->slots > dd->looseUpTo) {
        dd->minDead = dd->slots;
        dd->gcFraction = 1.0;
      }
      unsigned slots = sub->slots;
      int shift = sub->shift;
      // Doubles until four nodes per slot cover the present keys. With 8 slots and 33 keys one
      // step to 16 is enough, since 64 is not below 33.
      do {
        slots <<= 1;
        shift--;
      } while (slots * 4 < sub->keys);
      BdpNode** buckets = bdp_alloc_buckets(slots, nullptr);
      if (buckets == nullptr) {
        fprintf(dd->err, "Unable to resize ZDD subtable %d for lack of memory.\n", level);
        (void)bdpGarbageCollect(dd, 1);
        for (int k = 0; k < dd->zddSize; k++) dd->zddSubtables[k].maxKeys <<= 1;
      } else {
        for (unsigned j = 0; j < sub->slots; j++) {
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
        dd->memoryInUse += (slots - sub->slots) * sizeof(BdpNode*);
        dd->slots += slots - sub->slots;
        sub->buckets = buckets;
        sub->slots = slots;
        sub->shift = shift;
        sub->maxKeys = slots * 4;
        bdpFixLimits(dd);
      }
    }
  }
  // Looked up after any growth or collection, so the position fits the current table. ZDD chains
  // are unsorted and end in null, hence the plain scan.
  unsigned pos = bdpHash(T, E, sub->shift);
  for (BdpNode* p = sub->buckets[pos]; p != nullptr; p = p->next) {
    if (p->thenChild == T && p->elseChild == E) {
      if (p->ref == 0) bdpReclaimZdd(dd, p);
      return p;
    }
  }
  if (dd->autodynZdd && dd->zddKeys - (dd->zddDead & dd->countDead) >= dd->nextReordering) {
    int before = dd->reorderings;
    if (Bdp_zddReduceHeap(dd, dd->autoMethodZdd, 10) == 0) {
      dd->reordered = 2;
      return nullptr;
    }
    if (dd->reorderings != before) return nullptr;
    // Nothing was reordered: move the trigger on, or every retry would
    // land here again.
    unsigned n = 2 * dd->zddKeys;
    dd->nextReordering = n > dd->nextReordering ? n : dd->nextReordering + 20;
  }
  BdpNode* n = bdpAllocNode(dd);
  if (n == nullptr) return nullptr;
  dd->zddKeys++;
  sub->keys++;
  pos = bdpHash(T, E, sub->shift);
  n->index = static_cast<uint32_t>(index);
  n->ref = 0;
  n->thenChild = T;
  n->elseChild = E;
  n->next = sub->buckets[pos];
  sub->buckets[pos] = n;
  bdpSatInc(T->ref);
  bdpSatInc(E->ref);
  return n;
}

int bdpZddInitUniv(BdpManager* dd) {
  int size = dd->zddSize;
  dd->zddUniverse = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * (size > 0 ? size : 1)));
  if (dd->zddUniverse == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  dd->memoryInUse += sizeof(BdpNode*) * size;
  BdpNode* res = dd->trueLeaf;
  Bdp_Ref(res);
  // Works from the bottom level up; each node has the one below it as both children, ending in
  // trueLeaf. Once res is referenced, its two arcs hold prev, so prev's own reference is given
  // back. In the end just the top node's reference belongs to the manager.
  for (int i = size - 1; i >= 0; i--) {
    BdpNode* prev = res;
    res = bdpUniqueInterZdd(dd, dd->invPermZdd[i], prev, prev);
    if (res == nullptr) {
      Bdp_RecursiveDerefZdd(dd, prev);
      for (int j = i + 1; j < size; j++) (void)j;
      MMfree(dd->zddUniverse);
      dd->zddUniverse = nullptr;
      return 0;
    }
    Bdp_Ref(res);
    Bdp_RecursiveDerefZdd(dd, prev);
    dd->zddUniverse[i] = res;
  }
  return 1;
}

void bdpZddFreeUniv(BdpManager* dd) {
  if (dd->zddUniverse == nullptr) return;
  // Releasing the top node is enough: the other entries are held by the arcs of the node above
  // them.
  if (dd->zddSize > 0) Bdp_RecursiveDerefZdd(dd, dd->zddUniverse[0]);
  MMfree(dd->zddUniverse);
  dd->zddUniverse = nullptr;
}

// ---------------------------------------------------------------------------
// Reading the special nodes

BdpNode* Bdp_ReadOne(BdpManager* dd) {
  return dd->one;
}
BdpNode* Bdp_ReadZero(BdpManager* dd) {
  return dd->zero;
}
BdpNode* Bdp_ReadTrue(BdpManager* dd) {
  return dd->trueLeaf;
}
BdpNode* Bdp_ReadFalse(BdpManager* dd) {
  return dd->falseLeaf;
}
// This is the complement of trueLeaf and differs from the separate leaf that Bdp_ReadFalse
// returns.
BdpNode* Bdp_ReadLogicFalse(BdpManager* dd) {
  return bdpNot(dd->trueLeaf);
}
BdpNode* Bdp_ReadLogicZero(BdpManager* dd) {
  return bdpNot(dd->one);
}
BdpNode* Bdp_ReadPlusInfinity(BdpManager* dd) {
  return dd->plusInfinity;
}
BdpNode* Bdp_ReadMinusInfinity(BdpManager* dd) {
  return dd->minusInfinity;
}
BdpNode* Bdp_ReadBackground(BdpManager* dd) {
  return dd->background;
}
void Bdp_SetBackground(BdpManager* dd, BdpNode* bck) {
  // Takes no reference, so the caller has to keep bck alive for as long as it is the background.
  dd->background = bck;
}
BdpNode* Bdp_ReadZddTrue(BdpManager* dd, int i) {
  // Negative levels give null, and levels past the last ZDD variable give the true leaf, on which
  // the universe chain ends.
  if (i < 0) return nullptr;
  if (i < dd->zddSize) return dd->zddUniverse[i];
  return dd->trueLeaf;
}
int Bdp_IsNonConstant(BdpNode*) {
  bdpNotProvided(__func__);
}
node_ptr Bdp_V(BdpNode* f) {
  return bdpRegular(f)->value;
}
BdpNode* Bdp_T(BdpNode* f) {
  // The complement mark of f is dropped, not passed on to the child. A caller that follows a
  // complemented pointer must complement the child itself.
  return bdpRegular(f)->thenChild;
}
BdpNode* Bdp_E(BdpNode* f) {
  return bdpRegular(f)->elseChild;
}
int Bdp_IsConstant(BdpNode* f) {
  return bdpIsConstant(f);
}
BdpNode* Bdp_Regular(BdpNode* f) {
  return bdpRegular(f);
}
BdpNode* Bdp_Not(BdpNode* f) {
  return bdpNot(f);
}
int Bdp_IsComplement(BdpNode* f) {
  return bdpIsComplement(f);
}

// ---------------------------------------------------------------------------
// References

void Bdp_Ref(BdpNode* n) {
  bdpSatInc(bdpRegular(n)->ref);
}

void Bdp_Deref(BdpNode* n) {
  // Lowers the count without any dead bookkeeping, even when it reaches 0. Use it to hand over a
  // result that will be referenced again soon; to let go of a node use Bdp_RecursiveDeref, or the
  // dead counts will not match at the next collection.
  bdpSatDec(bdpRegular(n)->ref);
}

static inline void bdp_note_peak(BdpManager* dd) {
  // Live nodes decrease through dereferencing, so taking the reading just before each release
  // catches the high points.
  unsigned live = dd->keys - dd->dead;
  if (live > dd->peakLiveNodes) dd->peakLiveNodes = live;
}

static void bdp_deref_walk(BdpManager* dd, BdpNode* N, bool leaves) {
  BdpNode** stack = dd->stack;
  // Slot 0 of the stack holds null. Popping it brings SP to 0 and ends the loop, so N is not read
  // after that.
  int SP = 1;
  do {
    // The last reference is going: the node becomes dead and its children each lose the reference
    // of its arcs. The node stays in its table until a collection, so it can still be found and
    // revived.
    if (N->ref == 1) {
      N->ref = 0;
      dd->dead++;
      if (leaves && N->index == BDP_CONST_INDEX) {
        dd->constants.dead++;
        N = stack[--SP];
      } else {
        dd->subtables[dd->perm[N->index]].dead++;
        stack[SP++] = bdpRegular(N->elseChild);
        N = N->thenChild;
      }
    } else {
      // A saturated count stays; zero counts are a caller's error left alone.
      if (N->ref != 0) bdpSatDec(N->ref);
      N = stack[--SP];
    }
  } while (SP != 0);
}

void Bdp_RecursiveDeref(BdpManager* dd, BdpNode* n) {
  bdp_note_peak(dd);
  bdp_deref_walk(dd, bdpRegular(n), true);
}

void Bdp_IterDerefBdd(BdpManager* dd, BdpNode* n) {
  bdp_note_peak(dd);
  bdp_deref_walk(dd, bdpRegular(n), true);
}

void Bdp_DelayedDerefBdd(BdpManager* dd, BdpNode* n) {
  bdp_note_peak(dd);
  n = bdpRegular(n);
  // A node with other references cannot die from this one, so its count is lowered at once.
  // Otherwise the release waits in the death row, which saves killing and reviving nodes that are
  // soon needed again.
  if (n->index == BDP_CONST_INDEX || n->ref > 1) {
    bdpSatDec(n->ref);
    return;
  }
  BdpNode* old = dd->deathRow[dd->nextDead];
  if (old != nullptr) Bdp_IterDerefBdd(dd, old);
  dd->deathRow[dd->nextDead] = n;
  // The row is a ring: with depth 4, slot 3 is followed by (3 + 1) & 3 = 0. Its previous occupant
  // has just been released for real.
  dd->nextDead = static_cast<int>((dd->nextDead + 1) & dd->deadMask);
}

void Bdp_RecursiveDerefZdd(BdpManager* dd, BdpNode* n) {
  BdpNode** stack = dd->stack;
  int SP = 1;
  BdpNode* N = n;
  do {
    bdpSatDec(N->ref);
    if (N->ref == 0 && N->index != BDP_CONST_INDEX) {
      dd->zddDead++;
      dd->zddSubtables[dd->permZdd[N->index]].dead++;
      stack[SP++] = N->elseChild;
      N = N->thenChild;
    } else if (N->ref == 0) {
      // Leaves are shared with the BDD side, so a dying leaf is entered in dead and
      // constants.dead, not in the ZDD counts.
      dd->dead++;
      dd->constants.dead++;
      N = stack[--SP];
    } else {
      N = stack[--SP];
    }
  } while (SP != 0);
}

// Reverses the bookkeeping of a recursive dereference for a dead node that has been found again.
// Descendants that were dead are revived and gain their arc's reference; live ones just gain the
// reference, and the walk stops there.
void bdpReclaim(BdpManager* dd, BdpNode* n) {
  BdpNode** stack = dd->stack;
  int SP = 1;
  double initialDead = dd->dead;
  BdpNode* N = bdpRegular(n);
  do {
    if (N->ref == 0) {
      N->ref = 1;
      dd->dead--;
      if (N->index == BDP_CONST_INDEX) {
        dd->constants.dead--;
        N = stack[--SP];
      } else {
        dd->subtables[dd->perm[N->index]].dead--;
        stack[SP++] = bdpRegular(N->elseChild);
        N = N->thenChild;
      }
    } else {
      bdpSatInc(N->ref);
      N = stack[--SP];
    }
  } while (SP != 0);
  N = bdpRegular(n);
  // Takes back the count that the walk gave the root. It ends with count 0 but no longer counted
  // as dead, like a newly made node, and the caller must reference it.
  bdpSatDec(N->ref);
  dd->reclaimed += initialDead - dd->dead;
}

void bdpReclaimZdd(BdpManager* dd, BdpNode* n) {
  BdpNode** stack = dd->stack;
  int SP = 1;
  BdpNode* N = n;
  do {
    bdpSatInc(N->ref);
    if (N->ref == 1) {
      dd->reclaimed++;
      if (N->index == BDP_CONST_INDEX) {
        dd->dead--;
        dd->constants.dead--;
        N = stack[--SP];
      } else {
        dd->zddDead--;
        dd->zddSubtables[dd->permZdd[N->index]].dead--;
        stack[SP++] = N->elseChild;
        N = N->thenChild;
      }
    } else {
      N = stack[--SP];
    }
  } while (SP != 0);
  bdpSatDec(n->ref);
}

// ---------------------------------------------------------------------------
// The death row

void bdpClearDeathRow(BdpManager* dd) {
  for (int i = 0; i < dd->deathRowDepth; i++) {
    // Slots fill from 0 upward and are emptied together, so the first null one ends the used part.
    if (dd->deathRow[i] == nullptr) break;
    Bdp_IterDerefBdd(dd, dd->deathRow[i]);
    dd->deathRow[i] = nullptr;
  }
  dd->nextDead = 0;
}

void bdpShrinkDeathRow(BdpManager* dd) {
  // Keeps a quarter of the row. From depth 16, slots 4 to 15 are released, the mask becomes 3 and
  // a nextDead of 9 returns to 0. Depths below 4 cannot be divided and are left alone.
  if (dd->deathRowDepth < 4) return;
  for (int i = dd->deathRowDepth / 4; i < dd->deathRowDepth; i++) {
    if (dd->deathRow[i] == nullptr) break;
    Bdp_IterDerefBdd(dd, dd->deathRow[i]);
    dd->deathRow[i] = nullptr;
  }
  dd->deathRowDepth /= 4;
  dd->deadMask = static_cast<unsigned>(dd->deathRowDepth - 1);
  if (static_cast<unsigned>(dd->nextDead) > dd->deadMask) dd->nextDead = 0;
  BdpNode** row =
      static_cast<BdpNode**>(MMrealloc(dd->deathRow, sizeof(BdpNode*) * dd->deathRowDepth));
  // A failed reallocation leaves the old, larger block in place, which still works with the
  // smaller depth.
  if (row != nullptr) dd->deathRow = row;
}

int bdpIsInDeathRow(BdpManager* dd, BdpNode* f) {
  // The row stores regular pointers, so f must be regular to be found. The result is the slot, or
  // -1 if the node is not there.
  for (int i = 0; i < dd->deathRowDepth; i++)
    if (f == dd->deathRow[i]) return i;
  return -1;
}

int bdpTimesInDeathRow(BdpManager* dd, BdpNode* f) {
  int count = 0;
  for (int i = 0; i < dd->deathRowDepth; i++) count += f == dd->deathRow[i];
  return count;
}

// ---------------------------------------------------------------------------
// Garbage collection

static int bdp_gc_run_hooks(BdpManager* dd, BdpHook* list, const char* text, void* data) {
  for (BdpHook* h = list; h != nullptr; h = h->next)
    if (h->f(dd, text, data) == 0) return 0;
  return 1;
}

[[noreturn]] static void bdp_dead_mismatch(BdpManager* dd) {
  fprintf(dd->err, "  dead count != deleted\n");
  fprintf(dd->err,
          "  This problem is often due to a missing call to Bdp_Ref\n  or to an extra call to "
          "Bdp_RecursiveDeref.\n  See the decision-diagram package documentation for "
          "additional details.");
  fflush(dd->err);
  abort();
}

static BdpNode* bdp_block_records(BdpNode** block) {
  // The first word of a block links it to the next block; the records begin at the next aligned
  // address after it. With an alignment of 32, a block at 0x1000 has its first record at 0x1020.
  // That space is why a block holds one record less than BDP_NODES_PER_BLOCK.
  uintptr_t start = reinterpret_cast<uintptr_t>(block) + sizeof(BdpNode*);
  start = (start + BDP_NODE_ALIGN - 1) & ~uintptr_t(BDP_NODE_ALIGN - 1);
  return reinterpret_cast<BdpNode*>(start);
}

// Unlinks the nodes with count 0 from the chains of a level (chains end at
// end), keeping the order of the others; returns how many.
static unsigned bdp_sweep(BdpSubtable* sub, BdpNode* end) {
  unsigned deleted = 0;
  BdpNode** lastP[BDP_CHAIN_LANES];
  bdp_walk_chains(
      sub->buckets, sub->slots, end, [&](unsigned l, unsigned j) { lastP[l] = &sub->buckets[j]; },
      [&](unsigned l, BdpNode* node) {
        // The children's counts need no change, because they were lowered when the node died. A
        // chain with counts 0, 2, 0, 1 keeps its second and fourth nodes. The dropped records are
        // not touched; the free list rebuild finds them by their count of 0.
        if (node->ref == 0) {
          deleted++;
        } else {
          *lastP[l] = node;
          lastP[l] = &node->next;
        }
      },
      [&](unsigned l) { *lastP[l] = end; });
  return deleted;
}

// Sweeps every level whose dead count is not 0, checking that count;
// returns the nodes freed.
static unsigned bdp_collect_levels(BdpManager* dd, BdpSubtable* levels, int count, BdpNode* end) {
  unsigned total = 0;
  for (int i = 0; i < count; i++) {
    BdpSubtable* sub = &levels[i];
    if (sub->dead == 0) continue;
    unsigned deleted = bdp_sweep(sub, end);
    // Both numbers agree as long as each node with count 0 was entered as dead. A stray Bdp_Deref
    // or a missing Bdp_Ref shows up here, and going on would free nodes still in use.
    if (deleted != sub->dead) {
      fprintf(dd->err, "%s: problem in table %d\n", "bdpGarbageCollect", i);
      bdp_dead_mismatch(dd);
    }
    sub->keys -= deleted;
    sub->dead = 0;
    total += deleted;
  }
  return total;
}

int bdpGarbageCollect(BdpManager* dd, int clearCache) {
  // Delayed releases are carried out first, so that their nodes count as dead and can be freed in
  // this run.
  bdpClearDeathRow(dd);
  if (!bdp_gc_run_hooks(dd, dd->preGCHook, "DD", nullptr)) return 0;
  // Nothing is dead, so the caches stay intact; the closing hooks run all the same to match the
  // opening ones.
  if (dd->dead + dd->zddDead == 0) {
    bdp_gc_run_hooks(dd, dd->postGCHook, "DD", nullptr);
    return 0;
  }
  // The tables are still small enough for loose growth, so the threshold is raised back to four
  // times the slots and nothing is freed. Callers see 0, as when there was nothing to collect.
  if (clearCache && dd->gcFraction == 1.0 && dd->slots <= dd->looseUpTo && dd->reserve != nullptr) {
    dd->minDead = static_cast<unsigned>(4.0 * dd->slots);
    dd->gcFraction = 4.0;
    return 0;
  }
  long localTime = util_cpu_time();
  dd->garbageCollections++;
  // The caches can hold dead nodes without references. They must be cleaned while those nodes are
  // still intact, before their records can be handed out again.
  if (clearCache) {
    bdpCacheClean(dd);
    bdpLocalCacheClearDead(dd);
  }
  BdpNode* sentinel = &dd->sentinel;
  unsigned totalDeleted = bdp_collect_levels(dd, dd->subtables, dd->size, sentinel);
  if (dd->constants.dead != 0) {
    unsigned deleted = bdp_sweep(&dd->constants, nullptr);
    if (deleted != dd->constants.dead) {
      fprintf(dd->err, "%s: problem in constants\n", "bdpGarbageCollect");
      bdp_dead_mismatch(dd);
    }
    dd->constants.keys -= deleted;
    dd->constants.dead = 0;
    totalDeleted += deleted;
  }
  if (totalDeleted != dd->dead) bdp_dead_mismatch(dd);
  dd->keys -= totalDeleted;
  dd->dead = 0;

  unsigned zddDeleted = bdp_collect_levels(dd, dd->zddSubtables, dd->zddSize, nullptr);
  if (zddDeleted != dd->zddDead) bdp_dead_mismatch(dd);
  dd->zddKeys -= zddDeleted;
  dd->zddDead = 0;

  // Rebuild the free list: newest block first, records in address order.
  BdpNode* freeList = nullptr;
  BdpNode** tail = &freeList;
  unsigned freeCount = 0;
  // Scans all blocks instead of adding to the old list. Records that were already free also have
  // count 0, so the new list is complete, and every node with count 0 must have left its chain by
  // now.
  for (BdpNode** block = dd->memoryBlocks; block != nullptr;
       block = reinterpret_cast<BdpNode**>(block[0])) {
    BdpNode* rec = bdp_block_records(block);
    for (int k = 0; k < BDP_NODES_PER_BLOCK - 1; k++) {
      if (rec[k].ref == 0) {
        *tail = &rec[k];
        tail = &rec[k].next;
        freeCount++;
      }
    }
  }
  *tail = nullptr;
  dd->freeNodes = freeList;
  dd->freeCount = freeCount;
  dd->garbageCollectionTime += util_cpu_time() - localTime;
  if (!bdp_gc_run_hooks(dd, dd->postGCHook, "DD", nullptr)) return 0;
  // Callers such as bdpRehash take 0 as no progress. It is also returned when a hook fails, even
  // if nodes were freed before that.
  return static_cast<int>(totalDeleted + zddDeleted);
}

// ---------------------------------------------------------------------------
// Node allocation

// Node blocks (the accounting unit of node memory) are carved from regions
// of one huge page: reordering and the operations read nodes all over the
// node memory, and with small pages most of those reads would also miss the
// address translation caches. A region starts with the link of the
// manager's region list; a manager's first region uses small pages, so that
// a small, short-lived manager never pays for clearing a huge page. When no
// region can be had, a block is a region of its own, taken as before.
static constexpr size_t BDP_REGION_BYTES = size_t(2) << 20;
static constexpr size_t BDP_REGION_HEADER = BDP_NODE_ALIGN;
static constexpr unsigned BDP_BLOCKS_PER_REGION =
    static_cast<unsigned>((BDP_REGION_BYTES - BDP_REGION_HEADER) / BDP_BLOCK_BYTES);

static void bdp_link_region(BdpManager* dd, void** region) {
  region[0] = dd->blockRegions;
  dd->blockRegions = region;
}

static BdpNode** bdp_block_memory(BdpManager* dd, bool survivable) {
  if (dd->regionBlocksLeft == 0) {
    void* region = nullptr;
    if (posix_memalign(&region, BDP_REGION_BYTES, BDP_REGION_BYTES) == 0) {
#ifdef MADV_HUGEPAGE
      // This is a hint to the system whose failure is harmless. The list is still empty for the
      // first region, which therefore skips it.
      if (dd->blockRegions != nullptr) (void)madvise(region, BDP_REGION_BYTES, MADV_HUGEPAGE);
#endif
      bdp_link_region(dd, static_cast<void**>(region));
      dd->regionNext = static_cast<char*>(region) + BDP_REGION_HEADER;
      dd->regionBlocksLeft = BDP_BLOCKS_PER_REGION;
    } else {
      size_t bytes = BDP_REGION_HEADER + BDP_BLOCK_BYTES;
      // A survivable request comes back as null on failure. Otherwise MMalloc runs with the hook
      // that is currently installed, as the last attempt once the reserve is gone.
      void** single = static_cast<void**>(survivable ? bdpTryAlloc(bytes) : MMalloc(bytes));
      if (single == nullptr) return nullptr;
      bdp_link_region(dd, single);
      // regionBlocksLeft stays 0, so the next block tries for a full region again.
      return reinterpret_cast<BdpNode**>(reinterpret_cast<char*>(single) + BDP_REGION_HEADER);
    }
  }
  BdpNode** block = reinterpret_cast<BdpNode**>(dd->regionNext);
  dd->regionNext += BDP_BLOCK_BYTES;
  dd->regionBlocksLeft--;
  return block;
}

static BdpNode** bdp_new_block(BdpManager* dd, bool survivable = true) {
  BdpNode** block = bdp_block_memory(dd, survivable);
  if (block == nullptr) return nullptr;
  dd->memoryInUse += BDP_BLOCK_BYTES;
  block[0] = reinterpret_cast<BdpNode*>(dd->memoryBlocks);
  dd->memoryBlocks = block;
  BdpNode* rec = bdp_block_records(block);
  for (int k = 0; k < BDP_NODES_PER_BLOCK - 1; k++) {
    rec[k].ref = 0;
    rec[k].next = k + 1 < BDP_NODES_PER_BLOCK - 1 ? &rec[k + 1] : nullptr;
  }
  // The last record leads on to the records that were already free, so the new block is used first
  // and in address order.
  rec[BDP_NODES_PER_BLOCK - 2].next = dd->freeNodes;
  dd->freeNodes = rec;
  dd->freeCount += BDP_NODES_PER_BLOCK - 1;
  return block;
}

BdpNode* bdpAllocNode(BdpManager* dd) {
  if (dd->freeNodes == nullptr) {
    // The limit is checked when the free list is empty, so the live count can pass maxLive by the
    // records still free.
    if (dd->keys - dd->dead + dd->zddKeys - dd->zddDead > dd->maxLive) {
      dd->errorCode = BdpTooManyNodes;
      return nullptr;
    }
    if (dd->reserve == nullptr || dd->memoryInUse > dd->maxMemory) {
      (void)bdpGarbageCollect(dd, 1);
    }
    if (dd->freeNodes == nullptr) {
      if (dd->memoryInUse > dd->maxMemory) {
        dd->errorCode = BdpMaxMemExceeded;
        return nullptr;
      }
      // The fallbacks run from cheap to costly: a new block, then a collection, then giving up the
      // reserve for one more block with table growth slowed. If the list is still empty after
      // that, the hook is called and null is returned with BdpMemoryOut.
      if (bdp_new_block(dd) == nullptr) {
        int retry = bdpGarbageCollect(dd, 1);
        if (retry == 0 || dd->freeNodes == nullptr) {
          if (dd->reserve != nullptr) {
            FREE(dd->reserve);
            bdpSlowTableGrowth(dd);
            (void)bdp_new_block(dd, false);
          }
          if (dd->freeNodes == nullptr) {
            MMoutOfMemory(BDP_BLOCK_BYTES);
            dd->errorCode = BdpMemoryOut;
            return nullptr;
          }
        }
      }
    }
  }
  dd->allocated++;
  // The record comes with count 0 and unset children. Callers must fill it in, link it into a
  // table and raise the key counts before the next collection, which would otherwise take it as
  // free.
  BdpNode* node = dd->freeNodes;
  dd->freeNodes = node->next;
  dd->freeCount--;
  return node;
}

int bdpReserveNodes(BdpManager* dd, unsigned n) {
  // On success at least n records are free, so the next n calls of bdpDynamicAllocNode cannot
  // fail. Unlike bdpAllocNode this does not collect garbage, so existing nodes and chains stay
  // where they are.
  while (dd->freeCount < n) {
    if (bdp_new_block(dd) != nullptr) continue;
    if (dd->reserve == nullptr) {
      MMoutOfMemory(BDP_BLOCK_BYTES);
      dd->errorCode = BdpMemoryOut;
      return 0;
    }
    FREE(dd->reserve);
    dd->maxCacheHard = dd->cacheSlots - 1;
    dd->cacheSlack = -static_cast<int>(dd->cacheSlots + 1);
    for (int i = 0; i < dd->size; i++) dd->subtables[i].maxKeys <<= 2;
  }
  return 1;
}

BdpNode* bdpDynamicAllocNode(BdpManager* dd) {
  if (dd->freeNodes == nullptr && !bdpReserveNodes(dd, 1)) return nullptr;
  BdpNode* node = dd->freeNodes;
  dd->freeNodes = node->next;
  dd->freeCount--;
  // A swap takes many records in a row from a list in no address order.
  if (dd->freeNodes != nullptr) __builtin_prefetch(dd->freeNodes);
  return node;
}

void bdpSlowTableGrowth(BdpManager* dd) {
  // Keeps the cache from growing again. With 1024 cache slots the hard limit is 1023, and when
  // bdpFixLimits recomputes the slack it gets at most 1023 - 2048, which is negative.
  dd->maxCacheHard = dd->cacheSlots - 1;
  dd->cacheSlack = -static_cast<int>(dd->cacheSlots + 1);
  // Four times as many keys per level are accepted before bdpRehash runs, 128 instead of 32 for 8
  // slots. Chains get longer in exchange for memory.
  for (int i = 0; i < dd->size; i++) dd->subtables[i].maxKeys <<= 2;
  dd->gcFraction = 0.2;
  dd->minDead = static_cast<unsigned>(0.2 * dd->slots);
  bdpShrinkDeathRow(dd);
  fprintf(dd->err, "Slowing down table growth: ");
  fprintf(dd->err, "GC fraction = %.2f\t", dd->gcFraction);
  fprintf(dd->err, "minDead = %u\n", dd->minDead);
}

// ---------------------------------------------------------------------------
// Leftover references

int Bdp_CheckZeroRef(BdpManager* dd) {
  bdpClearDeathRow(dd);
  // The references that trueLeaf has with no client left: one from the manager, two from the arcs
  // of each projection function and two from the bottom node of the ZDD universe. Three variables
  // with ZDDs give 1 + 6 + 2 = 9.
  unsigned expected = 1 + 2 * static_cast<unsigned>(dd->size) + (dd->zddSize != 0 ? 2 : 0);
  int count = 0;
  BdpNode* sentinel = &dd->sentinel;
  for (int i = 0; i < dd->size; i++) {
    BdpSubtable* sub = &dd->subtables[i];
    for (unsigned j = 0; j < sub->slots; j++) {
      for (BdpNode* n = sub->buckets[j]; n != sentinel; n = n->next) {
        // Dead nodes have nothing left over, and a saturated count no longer tells how many
        // references there are.
        if (n->ref == 0 || n->ref == BDP_MAXREF) continue;
        if (n == dd->vars[n->index] && n->ref == 1) continue;
        count++;
      }
    }
  }
  for (int i = 0; i < dd->zddSize; i++) {
    BdpSubtable* sub = &dd->zddSubtables[i];
    for (unsigned j = 0; j < sub->slots; j++) {
      for (BdpNode* n = sub->buckets[j]; n != nullptr; n = n->next) {
        if (n->ref == 0 || n->ref == BDP_MAXREF) continue;
        // The top universe node has the manager's one reference and the others have two from the
        // node above, so up to 2 is normal.
        if (dd->zddUniverse != nullptr && n == dd->zddUniverse[i] && n->ref <= 2) continue;
        count++;
      }
    }
  }
  BdpSubtable* sub = &dd->constants;
  for (unsigned j = 0; j < sub->slots; j++) {
    for (BdpNode* n = sub->buckets[j]; n != nullptr; n = n->next) {
      if (n->ref == 0 || n->ref == BDP_MAXREF) continue;
      if (n == dd->trueLeaf) {
        if (n->ref != expected) count++;
      } else if ((n == dd->falseLeaf || n == dd->one || n == dd->zero) && n->ref == 1) {
        continue;
      } else {
        count++;
      }
    }
  }
  return count;
}

int Bdp_Prime(int p) {
  p--;
  for (;;) {
    p++;
    // Tries p and then each larger number, testing odd ones by odd divisors up to the square root.
    // From 14 it passes 14, 15 (divisible by 3) and 16 and returns 17. Even numbers are skipped,
    // so 2 gives 3.
    if (p & 1) {
      bool pr = true;
      for (int i = 3; i * i <= p; i += 2) {
        if (p % i == 0) {
          pr = false;
          break;
        }
      }
      if (pr) return p;
    }
  }
}
