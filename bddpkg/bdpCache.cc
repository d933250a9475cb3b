// The computed cache, local caches and exact hash tables of the recursive
// operations.
#include <cmath>
#include <cstring>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

// Keeps results of recursive operations in three kinds of store: one global cache, local caches
// keyed by arrays of nodes, and exact tables that count uses. In both caches a hash picks a single
// slot, and a newer insertion replaces what was there. The caches hold no references, so their
// ordinary lookups revive a dead result, and entries naming dead nodes must be dropped before
// those nodes are freed. Local caches hang on a list in the manager, through which the clearing
// passes find them. Exact tables do reference their values and release each one after its given
// number of lookups.
static inline uintptr_t bdp_clean(uintptr_t r) {
  return r & ~uintptr_t(15);
}
static inline BdpNode* bdp_node(uintptr_t r) {
  return reinterpret_cast<BdpNode*>(r);
}
static inline uintptr_t bdp_word(BdpNode* n) {
  return reinterpret_cast<uintptr_t>(n);
}
static inline uint32_t lo32(uintptr_t v) {
  return static_cast<uint32_t>(v);
}

// Cache memory holds one entry more, so the entries can start aligned.
static BdpCacheEntry* bdp_align_cache(BdpCacheEntry* mem) {
  // The mask rounds up to a multiple of the entry size, which works only while that size is a
  // power of two. With 32-byte entries, address 0x1010 becomes 0x1020, and the spare entry pays
  // for the 16 bytes skipped.
  uintptr_t a = reinterpret_cast<uintptr_t>(mem);
  a = (a + sizeof(BdpCacheEntry) - 1) & ~uintptr_t(sizeof(BdpCacheEntry) - 1);
  return reinterpret_cast<BdpCacheEntry*>(a);
}

// The added one gives a cache smaller than a block its single flag. When slots is an exact
// multiple of the block size, the last block is empty, and bdp_block_range returns first equal to
// last for it.
static unsigned bdp_dirty_blocks(unsigned slots) {
  return (slots >> BDP_CACHE_BLOCK_LOG) + 1;
}

static unsigned char* bdp_dirty_flags(unsigned slots) {
  return static_cast<unsigned char*>(calloc(bdp_dirty_blocks(slots), 1));
}

// The entries of dirty block b, [*first, *last).
static void bdp_block_range(const BdpManager* dd, unsigned b, unsigned* first, unsigned* last) {
  *first = b << BDP_CACHE_BLOCK_LOG;
  // The end is clipped to cacheSlots, so a partial or empty last block never leads past the array.
  unsigned end = *first + (1u << BDP_CACHE_BLOCK_LOG);
  *last = end < dd->cacheSlots ? end : dd->cacheSlots;
}

// Returns 1, or 0 with errorCode set and no cache memory kept. The size is the larger of the
// request and half the unique table's slots, rounded down to a power of two. A request of 1000
// with 4096 slots gives 2048 entries, logSize 11 and cacheShift 21.
int bdpInitCache(BdpManager* dd, unsigned cacheSize, unsigned maxCacheSize) {
  unsigned want = cacheSize > dd->slots / 2 ? cacheSize : dd->slots / 2;
  unsigned logSize = bdpComputeFloorLog2(want);
  dd->cacheSlots = 1u << logSize;
  dd->cacheMemory = static_cast<BdpCacheEntry*>(bdpTryAllocZeroed(bdpCacheBytes(dd->cacheSlots)));
  if (dd->cacheMemory == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  dd->cacheDirty = bdp_dirty_flags(dd->cacheSlots);
  if (dd->cacheDirty == nullptr) {
    bdpFreeZeroed(dd->cacheMemory, bdpCacheBytes(dd->cacheSlots));
    dd->cacheMemory = nullptr;
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  dd->cache = bdp_align_cache(dd->cacheMemory);
  dd->memoryInUse += (dd->cacheSlots + 1) * sizeof(BdpCacheEntry);
  dd->cacheShift = 32 - static_cast<int>(logSize);
  dd->maxCacheHard = maxCacheSize;
  // The slack is the soft limit minus twice the current size, and bdpCacheResize keeps that
  // relation. With 4096 slots, a large maxCacheSize and 2048 entries it is 16384 - 4096 = 12288.
  unsigned long four = 4ul * dd->slots;
  unsigned long lim = maxCacheSize < four ? maxCacheSize : four;
  dd->cacheSlack = static_cast<int>(static_cast<long>(lim) - 2l * dd->cacheSlots);
  Bdp_SetMinHit(dd, BDP_MIN_HIT_PERCENT);
  // Misses start at an offset instead of zero, and the running total starts at its negative. The
  // sum of the two is therefore the true count, while the comparison of hits with misses starts
  // out weighted against growth.
  dd->cacheMisses = static_cast<double>(static_cast<long>(dd->cacheSlots * dd->minHit + 1));
  dd->cacheHits = 0;
  dd->totalCacheHits = 0;
  dd->totalCacheMisses = -dd->cacheMisses;
  dd->cacheCollisions = dd->cacheInserts = dd->cacheLastInserts = dd->cacheDeletions = 0;
  return 1;
}

// Takes the top bits of a 32-bit product, so with shift equal to 32 - log2(slots) the result is a
// valid index. Only the low halves of the words are mixed in, hence lookups must still compare the
// full words.
static inline unsigned bdp_hash3(uintptr_t f, uintptr_t g, uintptr_t h, int shift) {
  return ((lo32(f) + lo32(h)) * BDP_P1 + lo32(g)) * BDP_P2 >> shift;
}

// Packs op into the free low bits of two operands: bits 1 to 3 go into f, and the bits from 4 up
// into g. An op of 0x2e tags f with 0xe and g with 2. Bit 0 of op is not stored, as that bit of f
// belongs to the complement mark. An op whose h is a node needs bit 1 set, because bdpCacheClean
// looks at h only then.
void bdpCacheInsert(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g, BdpNode* h,
                    BdpNode* data) {
  uintptr_t uf = bdp_word(f) | (op & 0xe);
  uintptr_t ug = bdp_word(g) | (op >> 4);
  uintptr_t uh = bdp_word(h);
  BdpCacheEntry* e = &dd->cache[bdp_hash3(uf, ug, uh, dd->cacheShift)];
  // Counts every overwrite of an occupied slot, even one by the same key.
  dd->cacheCollisions += e->data != nullptr;
  dd->cacheInserts++;
  // The block must be flagged whenever an entry is written, because flush, clean and resize skip
  // unflagged blocks and would leave the entry behind.
  bdpCacheMarkDirty(dd, e);
  e->f = uf;
  e->g = ug;
  e->h = uh;
  e->data = data;
}

// The whole op goes into h and f stays untagged. With bit 1 of f clear, bdpCacheClean does not
// mistake the op for a node pointer.
void bdpCacheInsert2(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g, BdpNode* data) {
  BdpCacheEntry* e = &dd->cache[bdp_hash3(bdp_word(f), bdp_word(g), op, dd->cacheShift)];
  dd->cacheCollisions += e->data != nullptr;
  dd->cacheInserts++;
  bdpCacheMarkDirty(dd, e);
  e->f = bdp_word(f);
  e->g = bdp_word(g);
  e->h = op;
  e->data = data;
}

// f is stored in g as well, since bdpCacheClean follows g in every occupied entry and needs a node
// there.
void bdpCacheInsert1(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* data) {
  BdpCacheEntry* e = &dd->cache[bdp_hash3(bdp_word(f), bdp_word(f), op, dd->cacheShift)];
  dd->cacheCollisions += e->data != nullptr;
  dd->cacheInserts++;
  bdpCacheMarkDirty(dd, e);
  e->f = bdp_word(f);
  e->g = bdp_word(f);
  e->h = op;
  e->data = data;
}

// A hit on a dead result: revived, as every hit's result must be live.
BdpNode* bdpCacheHit(BdpManager* dd, BdpNode* data) {
  bdpReclaim(dd, bdpRegular(data));
  return data;
}

static inline BdpNode* bdp_hit(BdpManager* dd, BdpNode* data, bool zdd) {
  dd->cacheHits++;
  BdpNode* reg = bdpRegular(data);
  // A count of 0 means the node is dead but still in its table, so it can be brought back instead
  // of rebuilt. BDD and ZDD nodes have separate reclaim functions, which is why the caller must
  // say which kind it expects.
  if (reg->ref == 0) {
    if (zdd)
      bdpReclaimZdd(dd, reg);
    else
      bdpReclaim(dd, reg);
  }
  return data;
}

static inline BdpNode* bdp_lookup3(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g, BdpNode* h,
                                   bool zdd) {
  uintptr_t uf = bdp_word(f) | (op & 0xe);
  uintptr_t ug = bdp_word(g) | (op >> 4);
  uintptr_t uh = bdp_word(h);
  BdpCacheEntry* e = &dd->cache[bdp_hash3(uf, ug, uh, dd->cacheShift)];
  // An empty slot is recognised by null data alone, so stale operand words in a flushed entry
  // can't produce a hit.
  if (e->data != nullptr && e->f == uf && e->g == ug && e->h == uh)
    return bdp_hit(dd, e->data, zdd);
  bdpCacheMiss(dd);
  return nullptr;
}

static inline BdpNode* bdp_lookup2(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g, bool zdd) {
  BdpCacheEntry* e = &dd->cache[bdp_hash3(bdp_word(f), bdp_word(g), op, dd->cacheShift)];
  if (e->data != nullptr && e->f == bdp_word(f) && e->g == bdp_word(g) && e->h == op)
    return bdp_hit(dd, e->data, zdd);
  bdpCacheMiss(dd);
  return nullptr;
}

static inline BdpNode* bdp_lookup1(BdpManager* dd, uintptr_t op, BdpNode* f, bool zdd) {
  BdpCacheEntry* e = &dd->cache[bdp_hash3(bdp_word(f), bdp_word(f), op, dd->cacheShift)];
  // g is not compared here, so one op must not be used with both the one-operand and the
  // two-operand insertions.
  if (e->data != nullptr && e->f == bdp_word(f) && e->h == op) return bdp_hit(dd, e->data, zdd);
  bdpCacheMiss(dd);
  return nullptr;
}

BdpNode* bdpCacheLookup(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g, BdpNode* h) {
  return bdp_lookup3(dd, op, f, g, h, false);
}
BdpNode* bdpCacheLookup2(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g) {
  return bdp_lookup2(dd, op, f, g, false);
}
BdpNode* bdpCacheLookup1(BdpManager* dd, uintptr_t op, BdpNode* f) {
  return bdp_lookup1(dd, op, f, false);
}
BdpNode* bdpCacheLookupZdd(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g, BdpNode* h) {
  return bdp_lookup3(dd, op, f, g, h, true);
}
BdpNode* bdpCacheLookup2Zdd(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g) {
  return bdp_lookup2(dd, op, f, g, true);
}
BdpNode* bdpCacheLookup1Zdd(BdpManager* dd, uintptr_t op, BdpNode* f) {
  return bdp_lookup1(dd, op, f, true);
}

// Returns the data exactly as stored, without reading its reference count. The result may be the
// marker value 1, which bdpCacheClean also treats specially and which can't be followed as a node.
// Since nothing is revived, a real node returned from here may be dead.
BdpNode* bdpConstantLookup(BdpManager* dd, uintptr_t op, BdpNode* f, BdpNode* g, BdpNode* h) {
  uintptr_t uf = bdp_word(f) | (op & 0xe);
  uintptr_t ug = bdp_word(g) | (op >> 4);
  uintptr_t uh = bdp_word(h);
  BdpCacheEntry* e = &dd->cache[bdp_hash3(uf, ug, uh, dd->cacheShift)];
  if (e->data != nullptr && e->f == uf && e->g == ug && e->h == uh) {
    dd->cacheHits++;
    return e->data;
  }
  bdpCacheMiss(dd);
  return nullptr;
}

// Doubles the cache and rehashes its entries. Both allocations come before any change to the
// manager, so a failure leaves the old cache working.
void bdpCacheResize(BdpManager* dd) {
  unsigned oldslots = dd->cacheSlots;
  unsigned slots = oldslots << 1;
  BdpCacheEntry* mem = static_cast<BdpCacheEntry*>(bdpTryAllocZeroed(bdpCacheBytes(slots)));
  unsigned char* dirty = mem == nullptr ? nullptr : bdp_dirty_flags(slots);
  if (mem != nullptr && dirty == nullptr) {
    bdpFreeZeroed(mem, bdpCacheBytes(slots));
    mem = nullptr;
  }
  if (mem == nullptr) {
    // Pulls both limits below the present size. With 1024 slots the hard limit becomes 1023 and
    // the slack -1025, which again stands for a soft limit of 2048 - 1025 = 1023.
    dd->maxCacheHard = oldslots - 1;
    dd->cacheSlack = -static_cast<int>(oldslots + 1);
    return;
  }
  BdpCacheEntry* oldcache = dd->cache;
  BdpCacheEntry* oldmem = dd->cacheMemory;
  unsigned char* olddirty = dd->cacheDirty;
  dd->cacheMemory = mem;
  dd->cache = bdp_align_cache(mem);
  dd->cacheDirty = dirty;
  dd->cacheSlots = slots;
  // One more hash bit is used from here on, so the shift must change before the entries are
  // rehashed. As the index is made of the top bits, the entry at i moves to 2i or 2i+1, and no two
  // old entries meet in a slot.
  dd->cacheShift--;
  dd->memoryInUse += (slots - oldslots) * sizeof(BdpCacheEntry);
  // Twice the new size exceeds twice the old one by exactly slots, which keeps the slack relation
  // set up in bdpInitCache.
  dd->cacheSlack -= static_cast<int>(slots);
  double moved = 0;
  for (unsigned i = 0; i < oldslots; i++) {
    if (!olddirty[i >> BDP_CACHE_BLOCK_LOG]) {
      // Moves i to the last entry of the block, and the loop's increment then enters the next one.
      // With blocks of 8 entries, 8 becomes 15 and then 16.
      i |= (1u << BDP_CACHE_BLOCK_LOG) - 1;
      continue;
    }
    BdpCacheEntry* old = &oldcache[i];
    if (old->data == nullptr) continue;
    // The stored words already carry their op tags, so this repeats the hash of the insertion,
    // whichever insert function made the entry.
    BdpCacheEntry* e = &dd->cache[bdp_hash3(old->f, old->g, old->h, dd->cacheShift)];
    *e = *old;
    bdpCacheMarkDirty(dd, e);
    moved++;
  }
  bdpFreeZeroed(oldmem, bdpCacheBytes(oldslots));
  free(olddirty);
  double offset = static_cast<double>(static_cast<long>(slots * dd->minHit + 1));
  // Moves the finished period into the total without changing the sum. With a total of -11, 50
  // misses and a new offset of 21, the total becomes 18 and the misses 21, and both pairs add up
  // to 39.
  dd->totalCacheMisses += dd->cacheMisses - offset;
  dd->cacheMisses = offset;
  dd->totalCacheHits += dd->cacheHits;
  dd->cacheHits = 0;
  // Makes the difference between the two counters equal the entries now present, so the next flush
  // isn't skipped while moved entries remain.
  dd->cacheLastInserts = dd->cacheInserts - moved;
}

// Entries lie only in flagged blocks, and with none inserted since the last
// flush (or moved by a resize) there is none at all: a manager that computed
// little is reordered without reading its whole cache, which would map every
// page of it.
void bdpCacheFlush(BdpManager* dd) {
  if (dd->cacheInserts == dd->cacheLastInserts) return;
  const unsigned blocks = bdp_dirty_blocks(dd->cacheSlots);
  for (unsigned b = 0; b < blocks; b++) {
    if (!dd->cacheDirty[b]) continue;
    // The flag may be cleared because the loop below empties the entire block.
    dd->cacheDirty[b] = 0;
    unsigned first, last;
    bdp_block_range(dd, b, &first, &last);
    for (unsigned i = first; i < last; i++) {
      if (dd->cache[i].data != nullptr) {
        dd->cacheDeletions++;
        dd->cache[i].data = nullptr;
      }
    }
  }
  dd->cacheLastInserts = dd->cacheInserts;
}

// Drops the entries that name a node about to be freed.
void bdpCacheClean(BdpManager* dd) {
  // Must run while dead nodes can still be read, because it inspects their counts. Flags stay set,
  // as live entries may remain in the block.
  for (unsigned i = 0; i < dd->cacheSlots; i++) {
    if (!dd->cacheDirty[i >> BDP_CACHE_BLOCK_LOG]) {
      i |= (1u << BDP_CACHE_BLOCK_LOG) - 1;
      continue;
    }
    BdpCacheEntry* c = &dd->cache[i];
    if (c->data == nullptr) continue;
    // bdp_clean strips the op tags and complement bits before f and g are followed. h is followed
    // only if bit 1 of f marks it as a node, and data only if it is not the marker 1.
    bool dead = bdp_node(bdp_clean(c->f))->ref == 0 || bdp_node(bdp_clean(c->g))->ref == 0 ||
                ((c->f & 2) && bdpRegular(bdp_node(c->h))->ref == 0) ||
                (c->data != bdp_node(1) && bdpRegular(c->data)->ref == 0);
    if (dead) {
      c->data = nullptr;
      dd->cacheDeletions++;
    }
  }
}

int bdpCacheProfile(BdpManager* dd, FILE* fp) {
  double empty = 0;
  for (unsigned i = 0; i < dd->cacheSlots; i++) empty += dd->cache[i].h == 0;
  double slots = dd->cacheSlots;
  double used = 100.0 - 100.0 * empty / slots;
  // For n insertions spread at random, the expected share of used slots is 1 - exp(-n / slots). As
  // many insertions as slots gives about 63.21%.
  double expected = 100.0 * (1.0 - exp(-(dd->cacheInserts - dd->cacheLastInserts) / slots));
  return fprintf(fp, "Cache used slots = %.2f%% (expected %.2f%%)\n", used, expected) != EOF;
}

// ---------------------------------------------------------------------------
// Local caches

static inline unsigned bdp_key_hash(BdpNode** key, unsigned keySize, int shift) {
  // key[0] is read unconditionally, so a key has at least one word. Each step multiplies the
  // running value, which makes the order of the words matter.
  uint32_t val = lo32(bdp_word(key[0])) * BDP_P2;
  for (unsigned i = 1; i < keySize; i++) val = val * BDP_P1 + lo32(bdp_word(key[i]));
  return val >> shift;
}

// Each item is the value followed by the key words, laid out in one flat array. With keySize 3 an
// item takes 4 pointers, and slot 5 starts at items[20]. Returns null with errorCode set if either
// allocation fails.
BdpLocalCache* bdpLocalCacheInit(BdpManager* dd, unsigned keySize, unsigned cacheSize,
                                 unsigned maxCacheSize) {
  BdpLocalCache* c = static_cast<BdpLocalCache*>(bdpTryAlloc(sizeof(BdpLocalCache)));
  if (c == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  c->manager = dd;
  c->keySize = keySize;
  c->itemSize = keySize + 1;
  unsigned want = cacheSize > dd->slots / 2 ? cacheSize : dd->slots / 2;
  unsigned logSize = bdpComputeFloorLog2(want);
  c->slots = 1u << logSize;
  c->items = static_cast<BdpNode**>(
      bdpTryAlloc(sizeof(BdpNode*) * static_cast<size_t>(c->slots) * c->itemSize));
  if (c->items == nullptr) {
    MMfree(c);
    dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  memset(c->items, 0, sizeof(BdpNode*) * static_cast<size_t>(c->slots) * c->itemSize);
  c->shift = 32 - static_cast<int>(logSize);
  c->maxSlots = maxCacheSize < dd->slots ? maxCacheSize : dd->slots;
  c->minHit = dd->minHit;
  // The seeded look-up count delays the first growth. With 1024 slots and a minHit of 0.25 it
  // starts at 257, so more than 64 hits are needed before a miss can trigger a resize.
  c->lookUps = static_cast<double>(static_cast<long>(c->slots * c->minHit + 1));
  c->hits = 0;
  dd->memoryInUse +=
      sizeof(BdpNode*) * static_cast<size_t>(c->slots) * c->itemSize + sizeof(BdpLocalCache);
  c->next = dd->localCaches;
  dd->localCaches = c;
  return c;
}

// Gives back the memory charged at creation and by resizes. No values are dereferenced, as
// insertion took no references.
void bdpLocalCacheQuit(BdpLocalCache* c) {
  BdpManager* dd = c->manager;
  dd->memoryInUse -=
      sizeof(BdpNode*) * static_cast<size_t>(c->slots) * c->itemSize + sizeof(BdpLocalCache);
  // Walking the address of each link lets the first cache be unlinked like any other. This must
  // precede the frees, or the manager's clearing passes would follow a freed cache.
  for (BdpLocalCache** p = &dd->localCaches; *p != nullptr; p = &(*p)->next) {
    if (*p == c) {
      *p = c->next;
      break;
    }
  }
  MMfree(c->items);
  MMfree(c);
}

void bdpLocalCacheInsert(BdpLocalCache* c, BdpNode** key, BdpNode* value) {
  unsigned pos = bdp_key_hash(key, c->keySize, c->shift);
  BdpNode** item = c->items + static_cast<size_t>(pos) * c->itemSize;
  item[0] = value;
  memcpy(item + 1, key, sizeof(BdpNode*) * c->keySize);
}

// Doubling sends the item at i to 2i or 2i+1, as in bdpCacheResize, so the copies never overwrite
// one another.
static void bdp_local_cache_resize(BdpLocalCache* c) {
  unsigned slots = c->slots << 1;
  BdpNode** items = static_cast<BdpNode**>(
      bdpTryAlloc(sizeof(BdpNode*) * static_cast<size_t>(slots) * c->itemSize));
  if (items == nullptr) {
    // Puts the limit below the current size, so the test in bdpLocalCacheLookup fails from now on
    // and the allocation isn't retried.
    c->maxSlots = c->slots - 1;
    return;
  }
  memset(items, 0, sizeof(BdpNode*) * static_cast<size_t>(slots) * c->itemSize);
  BdpNode** old = c->items;
  unsigned oldslots = c->slots;
  c->items = items;
  c->slots = slots;
  c->shift--;
  c->manager->memoryInUse += sizeof(BdpNode*) * static_cast<size_t>(oldslots) * c->itemSize;
  for (unsigned i = 0; i < oldslots; i++) {
    BdpNode** item = old + static_cast<size_t>(i) * c->itemSize;
    if (item[0] == nullptr) continue;
    unsigned pos = bdp_key_hash(item + 1, c->keySize, c->shift);
    memcpy(items + static_cast<size_t>(pos) * c->itemSize, item, sizeof(BdpNode*) * c->itemSize);
  }
  MMfree(old);
  c->lookUps = static_cast<double>(static_cast<long>(c->slots * c->minHit + 1));
  c->hits = 0;
}

BdpNode* bdpLocalCacheLookup(BdpLocalCache* c, BdpNode** key) {
  c->lookUps++;
  unsigned pos = bdp_key_hash(key, c->keySize, c->shift);
  BdpNode** item = c->items + static_cast<size_t>(pos) * c->itemSize;
  // Keys are compared as raw words, so a node and its complement are different keys.
  if (item[0] != nullptr && memcmp(item + 1, key, sizeof(BdpNode*) * c->keySize) == 0) {
    c->hits++;
    BdpNode* value = bdpRegular(item[0]);
    if (value->ref == 0) bdpReclaim(c->manager, value);
    return item[0];
  }
  // Growth is considered only on a miss, because a resize frees the array that item points into.
  if (c->slots < c->maxSlots && c->hits > c->lookUps * c->minHit) bdp_local_cache_resize(c);
  return nullptr;
}

// Every key word is followed as a node, so keys may not contain null or plain numbers. Like
// bdpCacheClean, this has to run before dead nodes are freed.
void bdpLocalCacheClearDead(BdpManager* dd) {
  for (BdpLocalCache* c = dd->localCaches; c != nullptr; c = c->next) {
    for (unsigned i = 0; i < c->slots; i++) {
      BdpNode** item = c->items + static_cast<size_t>(i) * c->itemSize;
      if (item[0] == nullptr) continue;
      bool dead = bdpRegular(item[0])->ref == 0;
      for (unsigned k = 1; !dead && k <= c->keySize; k++) dead = bdpRegular(item[k])->ref == 0;
      if (dead) item[0] = nullptr;
    }
  }
}

void bdpLocalCacheClearAll(BdpManager* dd) {
  for (BdpLocalCache* c = dd->localCaches; c != nullptr; c = c->next)
    memset(c->items, 0, sizeof(BdpNode*) * static_cast<size_t>(c->slots) * c->itemSize);
}

// ---------------------------------------------------------------------------
// Exact hash tables

static inline size_t bdp_item_bytes(unsigned keySize) {
  return sizeof(BdpHashItem) + (keySize > 0 ? keySize - 1 : 0) * sizeof(BdpNode*);
}

static inline BdpHashItem* bdp_item_at(BdpHashItem* base, size_t itemSize, size_t k) {
  return reinterpret_cast<BdpHashItem*>(reinterpret_cast<char*>(base) + k * itemSize);
}

// The table chains its items, so unlike the caches it loses nothing on a collision. It isn't
// linked into the manager, and its owner must end it with bdpHashTableQuit.
BdpHashTable* bdpHashTableInit(BdpManager* dd, unsigned keySize, unsigned initSize) {
  BdpHashTable* h = static_cast<BdpHashTable*>(bdpTryAlloc(sizeof(BdpHashTable)));
  if (h == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  // At least two buckets keep the shift at 31 or less, since shifting a 32-bit value by 32 is
  // undefined.
  if (initSize < 2) initSize = 2;
  unsigned logSize = bdpComputeFloorLog2(initSize);
  h->numBuckets = 1u << logSize;
  h->shift = 32 - static_cast<int>(logSize);
  h->keySize = keySize;
  h->itemSize = static_cast<unsigned>(bdp_item_bytes(keySize));
  h->buckets = static_cast<BdpHashItem**>(bdpTryAlloc(sizeof(BdpHashItem*) * h->numBuckets));
  if (h->buckets == nullptr) {
    MMfree(h);
    dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  memset(h->buckets, 0, sizeof(BdpHashItem*) * h->numBuckets);
  h->size = 0;
  h->maxSize = 2 * h->numBuckets;
  h->freeItems = nullptr;
  h->itemBlocks = nullptr;
  h->manager = dd;
  return h;
}

void bdpHashTableQuit(BdpHashTable* h) {
  BdpManager* dd = h->manager;
  // Items whose count was not used up still hold a reference to their value, which is released
  // here. This comes before the blocks are freed, because the items lie inside them.
  for (unsigned i = 0; i < h->numBuckets; i++)
    for (BdpHashItem* it = h->buckets[i]; it != nullptr; it = it->next)
      Bdp_RecursiveDeref(dd, it->value);
  BdpHashItem** block = h->itemBlocks;
  while (block != nullptr) {
    // The first word of a block links to the next block, so it must be read before the block is
    // freed.
    BdpHashItem** next = reinterpret_cast<BdpHashItem**>(block[0]);
    MMfree(block);
    block = next;
  }
  MMfree(h->buckets);
  MMfree(h);
}

// Insertion, lookup and resize must all use this one function, as an item is found only in the
// bucket its hash names.
static unsigned bdp_table_hash(BdpHashTable* h, BdpNode** key) {
  switch (h->keySize) {
    case 1:
      return (lo32(bdp_word(key[0])) * 2084940758u) >> h->shift;
    case 2:
      return ((lo32(bdp_word(key[0])) * BDP_P1 + lo32(bdp_word(key[1]))) * BDP_P2) >> h->shift;
    case 3:
      return (((lo32(bdp_word(key[0])) + lo32(bdp_word(key[1]))) * BDP_P1 +
               lo32(bdp_word(key[2]))) *
              BDP_P2) >>
             h->shift;
    default:
      return bdp_key_hash(key, h->keySize, h->shift);
  }
}

static void bdp_table_resize(BdpHashTable* h) {
  unsigned numBuckets = h->numBuckets << 1;
  BdpHashItem** buckets =
      static_cast<BdpHashItem**>(bdpTryAlloc(sizeof(BdpHashItem*) * numBuckets));
  if (buckets == nullptr) {
    // Without memory the table goes on with longer chains. Doubling the limit postpones the next
    // attempt, for example from more than 16 items to more than 32.
    h->maxSize <<= 1;
    return;
  }
  memset(buckets, 0, sizeof(BdpHashItem*) * numBuckets);
  BdpHashItem** old = h->buckets;
  unsigned oldBuckets = h->numBuckets;
  h->buckets = buckets;
  h->numBuckets = numBuckets;
  // bdp_table_hash reads the shift from the table, so it is lowered before the items are rehashed.
  h->shift--;
  h->maxSize <<= 1;
  for (unsigned i = 0; i < oldBuckets; i++) {
    BdpHashItem* it = old[i];
    while (it != nullptr) {
      BdpHashItem* next = it->next;
      unsigned pos = bdp_table_hash(h, it->key);
      it->next = buckets[pos];
      buckets[pos] = it;
      it = next;
    }
  }
  MMfree(old);
}

// Takes an item from the free list and refills the list a block at a time. Item 0 of each block is
// given up to hold the block link. With 4 items per block, the new list would run 1, 2, 3, null.
static BdpHashItem* bdp_table_alloc_item(BdpHashTable* h) {
  if (h->freeItems == nullptr) {
    size_t itemSize = h->itemSize;
    size_t bytes = itemSize * BDP_NODES_PER_BLOCK;
    BdpHashItem** block = static_cast<BdpHashItem**>(bdpTryAlloc(bytes));
    if (block == nullptr) {
      BdpManager* dd = h->manager;
      // Gives up the reserve and retries once. It also eases memory demand: the cache limits drop
      // below the current size, as after a failed bdpCacheResize, and the subtables accept four
      // times as many keys.
      if (dd->reserve != nullptr) {
        FREE(dd->reserve);
        dd->maxCacheHard = dd->cacheSlots - 1;
        dd->cacheSlack = -static_cast<int>(dd->cacheSlots + 1);
        for (int i = 0; i < dd->size; i++) dd->subtables[i].maxKeys <<= 2;
        dd->gcFraction = 0.2;
        // minDead has to follow gcFraction, a relation that Bdp_CheckKeys tests.
        dd->minDead = static_cast<unsigned>(0.2 * dd->slots);
        block = static_cast<BdpHashItem**>(bdpTryAlloc(bytes));
      }
      if (block == nullptr) {
        MMoutOfMemory(bytes);
        dd->errorCode = BdpMemoryOut;
        return nullptr;
      }
    }
    block[0] = reinterpret_cast<BdpHashItem*>(h->itemBlocks);
    h->itemBlocks = block;
    BdpHashItem* base = reinterpret_cast<BdpHashItem*>(block);
    for (size_t k = 1; k < BDP_NODES_PER_BLOCK; k++) {
      BdpHashItem* it = bdp_item_at(base, itemSize, k);
      it->next = k + 1 < BDP_NODES_PER_BLOCK ? bdp_item_at(base, itemSize, k + 1) : nullptr;
    }
    h->freeItems = bdp_item_at(base, itemSize, 1);
  }
  BdpHashItem* it = h->freeItems;
  h->freeItems = it->next;
  return it;
}

// Stores value for count successful lookups, or returns 0 when no item can be allocated, before
// any reference is taken. Duplicates aren't looked for: a second item with the same key goes to
// the front of the chain and hides the first.
int bdpHashTableInsert(BdpHashTable* h, BdpNode** key, BdpNode* value, intptr_t count) {
  if (h->size > h->maxSize) bdp_table_resize(h);
  BdpHashItem* it = bdp_table_alloc_item(h);
  if (it == nullptr) return 0;
  h->size++;
  it->value = value;
  // The reference keeps the value alive for as long as the item stays in the table.
  Bdp_Ref(value);
  it->count = count;
  for (unsigned i = 0; i < h->keySize; i++) it->key[i] = key[i];
  unsigned pos = bdp_table_hash(h, key);
  it->next = h->buckets[pos];
  h->buckets[pos] = it;
  return 1;
}

BdpNode* bdpHashTableLookup(BdpHashTable* h, BdpNode** key) {
  unsigned pos = bdp_table_hash(h, key);
  BdpHashItem* prev = nullptr;
  for (BdpHashItem* it = h->buckets[pos]; it != nullptr; prev = it, it = it->next) {
    bool same = true;
    for (unsigned i = 0; same && i < h->keySize; i++) same = it->key[i] == key[i];
    if (!same) continue;
    BdpNode* value = it->value;
    // With a count of 2, the first lookup leaves 1 and the second removes the item. A count that
    // starts at 0 goes negative, so that item stays until bdpHashTableQuit.
    if (--it->count == 0) {
      // Drops only the table's own reference and doesn't go on to the children. The returned value
      // may now have a count of 0, so the caller must reference it before anything can collect it.
      Bdp_Deref(value);
      if (prev == nullptr)
        h->buckets[pos] = it->next;
      else
        prev->next = it->next;
      it->next = h->freeItems;
      h->freeItems = it;
      h->size--;
    }
    return value;
  }
  return nullptr;
}

// The key can be the address of a parameter, or a local array in the wrappers below, because
// insertion copies the words. The table must have been created with the matching keySize.
int bdpHashTableInsert1(BdpHashTable* h, BdpNode* f, BdpNode* value, intptr_t count) {
  return bdpHashTableInsert(h, &f, value, count);
}
BdpNode* bdpHashTableLookup1(BdpHashTable* h, BdpNode* f) {
  return bdpHashTableLookup(h, &f);
}
int bdpHashTableInsert2(BdpHashTable* h, BdpNode* f, BdpNode* g, BdpNode* value, intptr_t count) {
  BdpNode* key[2] = {f, g};
  return bdpHashTableInsert(h, key, value, count);
}
BdpNode* bdpHashTableLookup2(BdpHashTable* h, BdpNode* f, BdpNode* g) {
  BdpNode* key[2] = {f, g};
  return bdpHashTableLookup(h, key);
}
int bdpHashTableInsert3(BdpHashTable* h, BdpNode* f, BdpNode* g, BdpNode* k3, BdpNode* value,
                        intptr_t count) {
  BdpNode* key[3] = {f, g, k3};
  return bdpHashTableInsert(h, key, value, count);
}
BdpNode* bdpHashTableLookup3(BdpHashTable* h, BdpNode* f, BdpNode* g, BdpNode* k3) {
  BdpNode* key[3] = {f, g, k3};
  return bdpHashTableLookup(h, key);
}
