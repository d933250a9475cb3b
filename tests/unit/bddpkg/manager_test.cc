/*
 * Checks the decision diagram manager from the inside: reference counts, garbage collection, the
 * unique tables, the computed cache and its helper tables, variable insertion and removal, and the
 * limits that make an allocation fail. Most tests use a fixture that supplies the manager dd,
 * while two build their own with Bdp_Init and quit them. Tests read and sometimes overwrite
 * manager fields to force rare states, then restore any limit before doing more work. Many end
 * with expect_clean, so references taken by hand must be given back before it, while those taken
 * through keep are left to the fixture.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bdp_fixture.h"
#include "order_search.h"

namespace {

TEST_F(BdpTest, FreshManagerHasFourLeavesAndDefaults) {
  EXPECT_EQ(Bdp_ReadSize(dd), 0);
  EXPECT_EQ(dd->constants.slots, 256u);
  EXPECT_EQ(dd->constants.keys, 4u);
  // The single reference is the manager's own, which keeps the leaves alive through every
  // collection.
  for (BdpNode* l : {dd->trueLeaf, dd->falseLeaf, dd->one, dd->zero}) EXPECT_EQ(l->ref, 1u);
  EXPECT_EQ(Bdp_ReadNextReordering(dd), 4004u);
  // Logic false is the complemented pointer to the true leaf; the separate false leaf is a
  // different node, used as the background value and by ADDs.
  EXPECT_EQ(Bdp_ReadLogicFalse(dd), Bdp_Not(Bdp_ReadTrue(dd)));
  EXPECT_EQ(Bdp_ReadLogicZero(dd), Bdp_Not(Bdp_ReadOne(dd)));
  EXPECT_EQ(Bdp_ReadBackground(dd), Bdp_ReadFalse(dd));
  EXPECT_EQ(Bdp_ReadZddTrue(dd, -1), nullptr);
  EXPECT_EQ(Bdp_ReadZddTrue(dd, 3), Bdp_ReadTrue(dd));
  EXPECT_EQ(Bdp_CheckZeroRef(dd), 0);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
}

TEST_F(BdpTest, ProjectionFunctionsReferenceTheTrueLeafTwice) {
  BdpNode* x5 = var(5);
  ASSERT_NE(x5, nullptr);
  EXPECT_EQ(Bdp_ReadSize(dd), 6);
  // Asking for variable 5 creates 0 to 5. Each projection points to the true leaf with both
  // children, the else one complemented, which gives 1 + 2 * 6 = 13.
  EXPECT_EQ(dd->trueLeaf->ref, 1u + 2u * 6u);
  EXPECT_EQ(x5, Bdp_ReadVars(dd, 5));
  EXPECT_EQ(Bdp_ReadVars(dd, 6), nullptr);
  BdpNode* a = keep(Bdp_addIthVar(dd, 2));  // referenced before the next creation
  // The ADD of a variable ends in the false leaf instead of a complemented true leaf, so it cannot
  // share the projection's node.
  EXPECT_NE(a, var(2));
  EXPECT_EQ(Bdp_addIthVar(dd, 2), a);
  EXPECT_EQ(a->thenChild, dd->trueLeaf);
  EXPECT_EQ(a->elseChild, dd->falseLeaf);
  EXPECT_EQ(Bdp_bddIthVar(dd, -1), nullptr);
  expect_clean();
}

TEST_F(BdpTest, LeavesAreIdentifiedByValueIdentity) {
  node_ptr a = pool.make(7);
  // Both values are made from the same number but are separate objects, and leaves compare the
  // pointers, so they get two leaves.
  node_ptr b = pool.make(7);
  BdpNode* la = keep(Bdp_addConst(dd, a));
  EXPECT_EQ(Bdp_addConst(dd, a), la);
  BdpNode* lb = keep(Bdp_addConst(dd, b));
  EXPECT_NE(la, lb);
  EXPECT_EQ(Bdp_addConst(dd, trueV), dd->trueLeaf);
  expect_clean();
}

TEST_F(BdpTest, ReleasedNodeIsRevivedFromTheUniqueTable) {
  BdpNode* f = Bdp_bddAnd(dd, var(0), var(1));
  Bdp_Ref(f);
  BdpNode* g = Bdp_bddOr(dd, f, var(2));
  Bdp_Ref(g);
  // This kills g's own nodes but stops at f, which still has the reference taken above.
  Bdp_RecursiveDeref(dd, g);
  EXPECT_GT(f->ref, 0u);  // still held directly
  unsigned deadBefore = Bdp_ReadDead(dd);
  EXPECT_GT(deadBefore, 0u);
  Bdp_RecursiveDeref(dd, f);
  EXPECT_GT(Bdp_ReadDead(dd), deadBefore);
  double allocated = dd->allocated;
  double reclaimed = dd->reclaimed;
  BdpNode* regularF = bdpRegular(f);
  // The dead node is still in its unique table, so the same index and children find it again:
  // nothing is allocated, and the reclaimed counter rises instead. The table holds regular
  // pointers, hence regularF.
  BdpNode* again = bdpUniqueInter(dd, static_cast<int>(regularF->index), regularF->thenChild,
                                  regularF->elseChild);
  EXPECT_EQ(again, regularF);
  EXPECT_EQ(dd->allocated, allocated);
  EXPECT_GT(dd->reclaimed, reclaimed);
  Bdp_Ref(again);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  Bdp_RecursiveDeref(dd, again);
  expect_clean();
}

int gcCalls = 0;
int count_hook(BdpManager*, const char* text, void*) {
  EXPECT_STREQ(text, "DD");
  gcCalls++;
  return 1;
}

TEST_F(BdpTest, CollectionWithoutDeadNodesRunsBothHookLists) {
  gcCalls = 0;
  ASSERT_EQ(Bdp_AddHook(dd, count_hook, BDP_PRE_GC_HOOK), 1);
  // Adding the same function twice to one list reports 2 and leaves the list as it was, which is
  // why the collection below makes two calls and not three.
  ASSERT_EQ(Bdp_AddHook(dd, count_hook, BDP_PRE_GC_HOOK), 2);
  ASSERT_EQ(Bdp_AddHook(dd, count_hook, BDP_POST_GC_HOOK), 1);
  // Zero nodes are freed, yet the hooks before and after the collection still run.
  EXPECT_EQ(bdpGarbageCollect(dd, 1), 0);
  EXPECT_EQ(gcCalls, 2);
  EXPECT_EQ(Bdp_RemoveHook(dd, count_hook, BDP_PRE_GC_HOOK), 1);
  EXPECT_EQ(Bdp_RemoveHook(dd, count_hook, BDP_PRE_GC_HOOK), 0);
  EXPECT_EQ(Bdp_AddHook(dd, count_hook, static_cast<BdpHookKind>(7)), 0);
}

TEST_F(BdpTest, GarbageCollectionFreesDeadNodesAndCleansTheCache) {
  BdpNode* f = Bdp_bddXor(dd, var(0), Bdp_bddAnd(dd, var(1), var(2)));
  Bdp_Ref(f);
  Bdp_RecursiveDeref(dd, f);
  unsigned dead = Bdp_ReadDead(dd);
  ASSERT_GT(dead, 0u);
  unsigned keys = Bdp_ReadKeys(dd);
  EXPECT_EQ(bdpGarbageCollect(dd, 1), static_cast<int>(dead));
  EXPECT_EQ(Bdp_ReadKeys(dd), keys - dead);
  EXPECT_EQ(Bdp_ReadDead(dd), 0u);
  // An entry whose result was freed would later hand out a recycled record, so the entries that
  // remain must point to live nodes.
  for (unsigned i = 0; i < dd->cacheSlots; i++) {
    BdpCacheEntry* e = &dd->cache[i];
    if (e->data == nullptr) continue;
    EXPECT_GT(bdpRegular(e->data)->ref, 0u);
  }
  // Free records are in address order within the newest block.
  BdpNode* p = dd->freeNodes;
  ASSERT_NE(p, nullptr);
  EXPECT_LT(reinterpret_cast<uintptr_t>(p), reinterpret_cast<uintptr_t>(p->next));
  expect_clean();
}

// Every chain of every level holds exactly the level's nodes, each in the
// bucket of its hash, sorted by then-child and else-child descending.
static void expect_sorted_chains(BdpManager* dd) {
  for (int level = 0; level < dd->size; level++) {
    BdpSubtable* sub = &dd->subtables[level];
    unsigned found = 0;
    for (unsigned j = 0; j < sub->slots; j++) {
      BdpNode* prev = nullptr;
      // A chain ends at the manager's sentinel record, not at null.
      for (BdpNode* n = sub->buckets[j]; n != &dd->sentinel; n = n->next, found++) {
        EXPECT_EQ(bdpHash(n->thenChild, n->elseChild, sub->shift), j);
        auto key = [](BdpNode* m) {
          return std::make_pair(reinterpret_cast<uintptr_t>(m->thenChild),
                                reinterpret_cast<uintptr_t>(m->elseChild));
        };
        // The strict comparison also rules out two nodes with the same children in one bucket,
        // which would break the uniqueness of nodes.
        if (prev != nullptr) {
          EXPECT_GT(key(prev), key(n));
        }
        prev = n;
      }
    }
    EXPECT_EQ(found, sub->keys) << "level " << level;
  }
}

// Table growth splits chains and collection unlinks dead nodes from them,
// both over many long chains at once (8 buckets per level to start with).
TEST_F(BdpTest, GrowthAndCollectionKeepEveryChainSortedAndComplete) {
  constexpr int vars = 12;
  make_manager(vars, 0, 8);
  std::mt19937_64 rng(7);
  std::vector<int> support;
  for (int v = 0; v < vars; v++) support.push_back(v);
  std::vector<BdpNode*> fs;
  for (int i = 0; i < 400; i++) fs.push_back(random_pair_sum(dd, rng, support, 4));
  unsigned grown = 0;
  // Counts the levels that outgrew their 8 buckets; with none, the splitting of chains would go
  // untested.
  for (int level = 0; level < dd->size; level++) grown += dd->subtables[level].slots > 8;
  EXPECT_GT(grown, 0u);
  expect_sorted_chains(dd);
  // Releasing every second function leaves dead nodes between live ones, so the collection has to
  // unlink from the middle of chains.
  for (size_t i = 0; i < fs.size(); i += 2) Bdp_RecursiveDeref(dd, fs[i]);
  ASSERT_GT(Bdp_ReadDead(dd), 0u);
  EXPECT_GT(bdpGarbageCollect(dd, 1), 0);
  expect_sorted_chains(dd);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  for (size_t i = 1; i < fs.size(); i += 2) Bdp_RecursiveDeref(dd, fs[i]);
  expect_clean();
}

TEST_F(BdpTest, DelayedDereferenceKeepsTheNodeUntilTheRowTurns) {
  BdpNode* f = Bdp_bddAnd(dd, var(0), var(1));
  Bdp_Ref(f);
  // Read before the call, since queueing f moves nextDead on to the following slot.
  const int slot = dd->nextDead;
  Bdp_DelayedDerefBdd(dd, f);
  BdpNode* F = bdpRegular(f);
  // The queue still holds the reference the test took, so f stays alive although the caller has
  // given it up.
  EXPECT_EQ(F->ref, 1u);
  EXPECT_EQ(bdpIsInDeathRow(dd, F), slot);
  EXPECT_EQ(bdpTimesInDeathRow(dd, F), 1);
  for (int k = 0; k < dd->deathRowDepth; k++) {
    // Each further release takes the next slot; once the queue comes round to f's slot, f's
    // reference is really dropped.
    BdpNode* g = Bdp_bddAnd(dd, var(2 + k % 5), Bdp_Not(var(8 + k % 7)));
    Bdp_Ref(g);
    Bdp_DelayedDerefBdd(dd, g);
    if (F->ref == 0) break;
  }
  // Distinct BDDs may coincide: the row turns at the latest after its depth.
  bdpClearDeathRow(dd);
  EXPECT_EQ(F->ref, 0u);
  expect_clean();
}

TEST_F(BdpTest, AutodynShrinksTheDeathRowForGood) {
  Bdp_AutodynEnable(dd, BDP_REORDER_SAME);
  EXPECT_EQ(dd->deathRowDepth, 1);
  Bdp_AutodynDisable(dd);
  EXPECT_EQ(dd->deathRowDepth, 1);
  BdpReorderMethod m;
  // BDP_REORDER_SAME leaves the chosen method alone, so the status reports reordering as off with
  // sifting still selected.
  EXPECT_EQ(Bdp_ReorderingStatus(dd, &m), 0);
  EXPECT_EQ(m, BDP_REORDER_SIFT);
}

TEST_F(BdpTest, LiveNodeLimitFailsAllocationWithTooManyNodes) {
  // The variables have to exist before the free list is emptied, since creating them takes nodes
  // too.
  for (int i = 0; i < 12; i++) var(i);
  // Exhaust the free list so the next creation must ask for a block.
  while (dd->freeNodes != nullptr) (void)bdpAllocNode(dd);
  unsigned live = dd->keys - dd->dead;
  // One below the current live count, so the request for a new block is refused at once.
  Bdp_SetMaxLive(dd, live - 1);
  EXPECT_EQ(Bdp_bddXor(dd, var(0), var(1)), nullptr);
  EXPECT_EQ(Bdp_ReadErrorCode(dd), BdpTooManyNodes);
  Bdp_ClearErrorCode(dd);
  EXPECT_EQ(Bdp_ReadErrorCode(dd), BdpNoError);
  Bdp_SetMaxLive(dd, ~0u);
  expect_clean();
}

TEST_F(BdpTest, ComputedCacheKeysOnOperationAndOperands) {
  BdpNode* a = var(0);
  BdpNode* b = var(1);
  BdpNode* c = var(2);
  // The stored result need not be the real conjunction: the cache only matches the operation and
  // operands, so c serves as a recognisable marker.
  bdpCacheInsert2(dd, bdpOp(Bdp_bddAnd), a, b, c);
  EXPECT_EQ(bdpCacheLookup2(dd, bdpOp(Bdp_bddAnd), a, b), c);
  EXPECT_EQ(bdpCacheLookup2(dd, bdpOp(Bdp_bddOr), a, b), nullptr);
  bdpCacheInsert(dd, 0x0e, a, b, c, a);
  EXPECT_EQ(bdpCacheLookup(dd, 0x0e, a, b, c), a);
  // Same operands under another tag must miss, or one operation would return the result of
  // another.
  EXPECT_EQ(bdpCacheLookup(dd, 0x06, a, b, c), nullptr);
  bdpCacheInsert1(dd, bdpOp(Bdp_BddToAdd), a, b);
  EXPECT_EQ(bdpCacheLookup1(dd, bdpOp(Bdp_BddToAdd), a), b);
  bdpCacheFlush(dd);
  EXPECT_EQ(bdpCacheLookup1(dd, bdpOp(Bdp_BddToAdd), a), nullptr);
  // Zero has no logarithm, but the function returns 0 for it.
  EXPECT_EQ(bdpComputeFloorLog2(0), 0u);
  EXPECT_EQ(bdpComputeFloorLog2(1), 0u);
  EXPECT_EQ(bdpComputeFloorLog2(3), 1u);
  EXPECT_EQ(bdpComputeFloorLog2(256), 8u);
}

// The computed cache's memory is never cleared entry by entry: a fresh
// cache and the doubled one must still hold nothing but what was inserted.
TEST_F(BdpTest, FreshAndDoubledCachesHoldOnlyWhatWasInserted) {
  EXPECT_EQ(Bdp_ReadCacheUsedSlots(dd), 0.0);
  EXPECT_EQ(bdpCacheLookup2(dd, bdpOp(Bdp_bddAnd), var(0), var(1)), nullptr);
  bdpCacheInsert2(dd, bdpOp(Bdp_bddAnd), var(0), var(1), var(2));
  const unsigned slots = dd->cacheSlots;
  bdpCacheResize(dd);
  ASSERT_EQ(dd->cacheSlots, 2 * slots);
  // The reading is a fraction of all slots, so multiplying by the slot count gives the number of
  // entries: the one inserted, moved by the resize.
  EXPECT_EQ(Bdp_ReadCacheUsedSlots(dd) * dd->cacheSlots, 1.0);
  EXPECT_EQ(bdpCacheLookup2(dd, bdpOp(Bdp_bddAnd), var(0), var(1)), var(2));
  EXPECT_EQ(bdpCacheLookup2(dd, bdpOp(Bdp_bddOr), var(0), var(1)), nullptr);
}

// Looks at every slot and ignores the block flags, so it also finds entries that a flush skipped.
static unsigned cache_entries(const BdpManager* dd) {
  unsigned n = 0;
  for (unsigned i = 0; i < dd->cacheSlots; i++) n += dd->cache[i].data != nullptr;
  return n;
}

// A flush and a clean visit only the blocks an insertion flagged: every way
// of inserting, and a resize moving entries, must flag the entry's block, or
// a flush leaves stale results behind for a reordered manager.
TEST_F(BdpTest, FlushClearsWhatEveryInsertionAndResizeLeft) {
  make_manager(8);
  // The first round fills the small cache and the resize moves its entries; the second inserts
  // into the larger one. Over both rounds there are 64 + 64 + 128 + 8 = 264 different keys, as
  // only the three-operand ones change with the round. Colliding keys may overwrite each other,
  // hence the lower bound of 200 below.
  for (int round = 0; round < 2; round++) {
    for (int a = 0; a < 8; a++) {
      for (int b = 0; b < 8; b++) {
        bdpCacheInsert2(dd, bdpOp(Bdp_bddAnd), var(a), var(b), var(0));
        bdpCacheInsert2Inline(dd, bdpOp(Bdp_bddOr), var(a), var(b), var(1));
        bdpCacheInsert(dd, 0x0e, var(a), var(b), var(round), var(2));
      }
      bdpCacheInsert1(dd, bdpOp(Bdp_BddToAdd), var(a), var(3));
    }
    if (round == 0) bdpCacheResize(dd);
  }
  const unsigned used = cache_entries(dd);
  ASSERT_GT(used, 200u);  // spread over many blocks of the cache
  const double deletions = dd->cacheDeletions;
  bdpCacheFlush(dd);
  EXPECT_EQ(cache_entries(dd), 0u);
  // Each cleared entry counts as one deletion, so the counter shows that the flush reached all of
  // them.
  EXPECT_EQ(dd->cacheDeletions - deletions, used);
  EXPECT_EQ(bdpCacheLookup2(dd, bdpOp(Bdp_bddAnd), var(5), var(6)), nullptr);
  // Entries inserted after the flush are flagged afresh and cleaned.
  bdpCacheInsert2(dd, bdpOp(Bdp_bddAnd), var(5), var(6), var(7));
  EXPECT_EQ(bdpCacheLookup2(dd, bdpOp(Bdp_bddAnd), var(5), var(6)), var(7));
  bdpCacheFlush(dd);
  EXPECT_EQ(cache_entries(dd), 0u);
  bdpCacheFlush(dd);  // nothing inserted since: nothing to do
  // The one extra deletion is the entry added after the first flush; the flush of an empty cache
  // adds none.
  EXPECT_EQ(dd->cacheDeletions - deletions, used + 1);
}

TEST_F(BdpTest, CacheDoesNotGrowWithNegativeSlack) {
  dd->cacheSlack = -1;
  unsigned slots = dd->cacheSlots;
  // The inflated hit count takes a poor hit rate out of the picture, leaving the negative slack as
  // what stops growth.
  dd->cacheHits = 1e12;
  (void)bdpCacheLookup2(dd, bdpOp(Bdp_bddAnd), var(0), var(1));
  EXPECT_EQ(dd->cacheSlots, slots);
}

TEST_F(BdpTest, HashTableItemLivesForItsCount) {
  BdpHashTable* h = bdpHashTableInit(dd, 1, 2);
  ASSERT_NE(h, nullptr);
  BdpNode* v = Bdp_bddAnd(dd, var(0), var(1));
  // The count of 2 is the number of lookups the item serves. The table holds one reference on v
  // until the second lookup, which removes the item and drops it.
  ASSERT_EQ(bdpHashTableInsert1(h, var(3), v, 2), 1);
  EXPECT_EQ(bdpRegular(v)->ref, 1u);
  EXPECT_EQ(bdpHashTableLookup1(h, var(3)), v);
  EXPECT_EQ(bdpRegular(v)->ref, 1u);
  EXPECT_EQ(bdpHashTableLookup1(h, var(3)), v);
  EXPECT_EQ(bdpRegular(v)->ref, 0u);
  EXPECT_EQ(bdpHashTableLookup1(h, var(3)), nullptr);
  // The last lookup returned v with no reference left, so it is taken again before more work is
  // done in the manager.
  keep(v);
  // Many items force bucket growth and a second item block.
  for (int i = 0; i < 3000; i++) {
    // Made-up addresses, distinct and aligned; this works only because the table does not follow
    // its key pointers.
    BdpNode* key = reinterpret_cast<BdpNode*>(static_cast<uintptr_t>(64 * (i + 1)));
    ASSERT_EQ(bdpHashTableInsert1(h, key, var(i % 4), 1), 1);
  }
  for (int i = 0; i < 3000; i += 7) {
    BdpNode* key = reinterpret_cast<BdpNode*>(static_cast<uintptr_t>(64 * (i + 1)));
    EXPECT_EQ(bdpHashTableLookup1(h, key), var(i % 4));
  }
  // Only every seventh item was looked up and so used up; quitting must release the values of the
  // rest, or expect_clean would find surplus references.
  bdpHashTableQuit(h);
  expect_clean();
}

TEST_F(BdpTest, LocalCacheFindsWhatItStored) {
  BdpLocalCache* c = bdpLocalCacheInit(dd, 2, 64, 1024);
  ASSERT_NE(c, nullptr);
  BdpNode* key[2] = {var(0), var(1)};
  bdpLocalCacheInsert(c, key, var(2));
  EXPECT_EQ(bdpLocalCacheLookup(c, key), var(2));
  // The same two nodes in the other order form a different key.
  BdpNode* other[2] = {var(1), var(0)};
  EXPECT_EQ(bdpLocalCacheLookup(c, other), nullptr);
  // Clearing goes through the manager, which keeps a list of its local caches; quitting the only
  // one must leave that list empty.
  bdpLocalCacheClearAll(dd);
  EXPECT_EQ(bdpLocalCacheLookup(c, key), nullptr);
  bdpLocalCacheQuit(c);
  EXPECT_EQ(dd->localCaches, nullptr);
}

TEST_F(BdpTest, ParametersAndFlags) {
  Bdp_SetMinHit(dd, 30);
  // The percentage is stored as a ratio of hits to misses: 30 percent becomes 30 hits for every 70
  // misses, and reading converts it back.
  EXPECT_DOUBLE_EQ(dd->minHit, 30.0 / 70.0);
  EXPECT_EQ(Bdp_ReadMinHit(dd), 30u);
  EXPECT_EQ(Bdp_ReadPerm(dd, 2147483647), 2147483647);
  var(3);
  // Only variables 0 to 3 exist. For an unknown index this query answers -1, while the bound query
  // answers a plain 0.
  EXPECT_EQ(Bdp_bddIsPiVar(dd, 9), -1);
  EXPECT_EQ(Bdp_bddVarIsBound(dd, 9), 0);
  EXPECT_EQ(Bdp_bddSetVarHardGroup(dd, 1), 1);
  // A later request for ordinary grouping must not weaken the hard grouping already set.
  EXPECT_EQ(Bdp_bddSetVarToBeGrouped(dd, 1), 1);
  EXPECT_EQ(Bdp_bddIsVarHardGroup(dd, 1), 1);
  EXPECT_EQ(Bdp_bddSetNsVar(dd, 2), 1);
  EXPECT_EQ(Bdp_bddIsNsVar(dd, 2), 1);
  EXPECT_EQ(Bdp_bddIsPiVar(dd, 2), 0);
  EXPECT_EQ(Bdp_bddSetVarToBeUngrouped(dd, 0), 1);
  EXPECT_EQ(Bdp_bddIsVarToBeGrouped(dd, 0), 0);
  EXPECT_EQ(Bdp_bddIsVarToBeUngrouped(dd, 0), 1);
  EXPECT_EQ(Bdp_ReadRecursiveCalls(dd), -1.0);
  EXPECT_EQ(Bdp_EnableReorderingReporting(dd), 1);
  EXPECT_EQ(Bdp_ReorderingReporting(dd), 1);
  EXPECT_EQ(Bdp_DisableReorderingReporting(dd), 1);
  // The first call already switched reporting off, so there is nothing left to remove.
  EXPECT_EQ(Bdp_DisableReorderingReporting(dd), 0);
}

TEST_F(BdpTest, InsertingAVariableAtTheTopShiftsTheOthers) {
  for (int i = 0; i < 3; i++) var(i);
  BdpNode* f = keep(Bdp_bddAnd(dd, var(0), Bdp_bddXor(dd, var(1), var(2))));
  uint64_t before = truth(dd, f, 3);
  // The new variable gets the next free index, 3, but level 0. Nodes refer to variables by index,
  // so f keeps its truth table while the levels below shift by one.
  BdpNode* x3 = Bdp_bddNewVarAtLevel(dd, 0);
  ASSERT_EQ(x3, var(3));
  EXPECT_EQ(Bdp_ReadPerm(dd, 3), 0);
  for (int i = 0; i < 3; i++) EXPECT_EQ(Bdp_ReadPerm(dd, i), i + 1);
  EXPECT_EQ(Bdp_ReadInvPerm(dd, 0), 3);
  EXPECT_EQ(truth(dd, f, 3), before);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  // Growing beyond the arrays' capacity.
  for (int k = 0; k < 12; k++) ASSERT_NE(Bdp_bddNewVarAtLevel(dd, 1), nullptr);
  EXPECT_EQ(truth(dd, f, 3), before);
  EXPECT_EQ(Bdp_ReadSize(dd), 16);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  expect_clean();
}

TEST_F(BdpTest, DestroyingAVariableInUseIsRefused) {
  for (int i = 0; i < 4; i++) var(i);
  BdpNode* f = keep(Bdp_bddAnd(dd, var(0), var(3)));
  (void)f;
  // The highest variable, 3, is still used by f, so the call must fail and leave the manager as it
  // was.
  EXPECT_EQ(bdpDestroySubtables(dd, 1), 0);
  EXPECT_EQ(Bdp_ReadSize(dd), 4);
  release_all();
  EXPECT_EQ(bdpDestroySubtables(dd, 1), 1);
  EXPECT_EQ(Bdp_ReadSize(dd), 3);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  EXPECT_EQ(Bdp_CheckKeys(dd), 0);
  expect_clean();
}

TEST_F(BdpTest, SaturatedCountsStayForever) {
  BdpNode* f = Bdp_bddAnd(dd, var(0), var(1));
  BdpNode* F = bdpRegular(f);
  // One short of the maximum: the first reference reaches it and the second must not wrap round to
  // zero.
  F->ref = BDP_MAXREF - 1;
  Bdp_Ref(f);
  Bdp_Ref(f);
  EXPECT_EQ(F->ref, BDP_MAXREF);
  // A saturated count no longer tells how many references there are, so none of the three ways of
  // releasing may lower it.
  Bdp_Deref(f);
  Bdp_RecursiveDeref(dd, f);
  Bdp_DelayedDerefBdd(dd, f);
  bdpClearDeathRow(dd);
  EXPECT_EQ(F->ref, BDP_MAXREF);
  // A node used by a saturated node keeps its own count.
  BdpNode* g = keep(Bdp_bddOr(dd, f, var(2)));
  // Creating g adds a parent to F, which must not push the count past the maximum either. F can no
  // longer be freed, so the test ends with the structural check and not with expect_clean.
  EXPECT_EQ(F->ref, BDP_MAXREF);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  (void)g;
}

}  // namespace

namespace {

// The manager embeds a node record aligned above malloc's guarantee; several
// live managers make a merely lucky alignment unlikely.
TEST(BdpManagerTest, ManagersAreAlignedForTheirNodeRecord) {
  // Only the addresses matter: leaves are told apart by pointer, so four separate objects give
  // four different leaves.
  long values[4];
  auto v = [&](int i) { return reinterpret_cast<node_ptr>(&values[i]); };
  std::vector<BdpManager*> managers;
  for (int i = 0; i < 8; ++i) {
    managers.push_back(Bdp_Init(2, 0, 256, 4096, 0, v(0), v(1), v(2), v(3), nullptr, nullptr,
                                nullptr, nullptr, nullptr));
    ASSERT_NE(managers.back(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(managers.back()) % alignof(BdpManager), 0u) << i;
  }
  // Quitting waits until the end, because a manager freed inside the loop could lend its lucky
  // address to the next one.
  for (BdpManager* dd : managers) Bdp_Quit(dd);
}

TEST(BdpZddTest, UniverseIsBuiltAndCountedAsTheManagersOwn) {
  long values[4];
  auto v = [&](int i) { return reinterpret_cast<node_ptr>(&values[i]); };
  BdpManager* dd = Bdp_Init(2, 3, 256, 4096, 0, v(0), v(1), v(2), v(3), nullptr, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(dd, nullptr);
  EXPECT_EQ(Bdp_ReadZddSize(dd), 3);
  BdpNode* top = Bdp_ReadZddTrue(dd, 0);
  ASSERT_NE(top, nullptr);
  // The universe holds every subset, so having or lacking a variable leads to the same child, down
  // to the true leaf below the last of the three variables.
  EXPECT_EQ(top->thenChild, top->elseChild);
  EXPECT_EQ(Bdp_ReadZddTrue(dd, 2)->thenChild, Bdp_ReadTrue(dd));
  // The universe nodes are referenced by the manager itself and must not be reported as leftovers
  // of a caller.
  EXPECT_EQ(Bdp_CheckZeroRef(dd), 0);
  EXPECT_EQ(Bdp_DebugCheck(dd), 0);
  Bdp_Quit(dd);
}

}  // namespace

namespace {

TEST_F(BdpTest, OperationsNotProvidedStopTheProgram) {
  // The death check runs the call in a child process, so dd here is untouched and still usable for
  // the last line.
  EXPECT_DEATH(Bdp_Cofactor(dd, T(), T()), "Bdp_Cofactor: not provided");
  EXPECT_DEATH(Bdp_addNewVar(dd), "Bdp_addNewVar: not provided");
  EXPECT_EQ(Bdp_bddSqueeze(dd, T(), T()), T());
}

}  // namespace

namespace {

TEST_F(BdpTest, HardMemoryLimitRefusesNewNodeBlocks) {
  BdpNode* f = keep(Bdp_bddAnd(dd, var(0), var(1)));
  // Created while free nodes remain; under the limit below, a new variable could not be made.
  ASSERT_NE(var(2), nullptr);
  while (dd->freeNodes != nullptr) (void)bdpAllocNode(dd);
  // One byte below current use, so any further block is over the limit, and the error code differs
  // from that of the live node limit.
  Bdp_SetMaxMemory(dd, Bdp_ReadMemoryInUse(dd) - 1);
  EXPECT_EQ(Bdp_bddXor(dd, f, var(2)), nullptr);
  EXPECT_EQ(Bdp_ReadErrorCode(dd), BdpMaxMemExceeded);
  Bdp_ClearErrorCode(dd);
  Bdp_SetMaxMemory(dd, ~0ul >> 1);
  ASSERT_NE(var(2), nullptr);
  // The operation that failed now succeeds, showing that the refusal left the manager usable.
  keep(Bdp_bddXor(dd, f, var(2)));
  EXPECT_EQ(Bdp_ReadErrorCode(dd), BdpNoError);
  expect_clean();
}

}  // namespace
