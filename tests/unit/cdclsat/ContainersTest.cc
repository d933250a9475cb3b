#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

#include "cdclsat/Heap.h"
#include "cdclsat/Map.h"
#include "cdclsat/Queue.h"
#include "cdclsat/SolverTypes.h"
#include "cdclsat/Sort.h"

using namespace Cdcl;

TEST(CdclVec, GrowsByAQuarterAndAtLeastTwo) {
  vec<int> v;
  v.push(1);
  EXPECT_EQ(v.capacity(), 2);
  v.push(2);
  v.push(3);
  EXPECT_EQ(v.capacity(), 4);
  v.push(4);
  v.push(5);
  EXPECT_EQ(v.capacity(), 8);
  v.clear();
  EXPECT_EQ(v.capacity(), 8) << "clear keeps the buffer";
  v.clear(true);
  EXPECT_EQ(v.capacity(), 0);
}

TEST(CdclVec, VectorsOfVectorsSurviveGrowth) {
  vec<vec<int>> vv;
  for (int i = 0; i < 100; i++) {
    vv.push();
    for (int j = 0; j <= i; j++) vv.last().push(j);
  }
  for (int i = 0; i < 100; i++) {
    ASSERT_EQ(vv[i].size(), i + 1);
    EXPECT_EQ(vv[i].last(), i);
  }
}

TEST(CdclQueue, GrowsFromOneSlotAndKeepsFifoOrder) {
  Queue<int> q;
  EXPECT_EQ(q.bufferSize(), 1);
  std::vector<int> sizes;
  for (int i = 1; i <= 3; i++) {
    q.insert(i * 10);
    sizes.push_back(q.bufferSize());
  }
  EXPECT_EQ(sizes, (std::vector<int>{2, 3, 5}));
  ASSERT_EQ(q.size(), 3);
  for (int i = 1; i <= 3; i++) {
    EXPECT_EQ(q.peek(), i * 10);
    q.pop();
  }
  EXPECT_EQ(q.size(), 0);
}

TEST(CdclQueue, MatchesADequeAcrossWrapAround) {
  Queue<int> q;
  std::deque<int> ref;
  std::mt19937 rng(7);
  for (int step = 0; step < 5000; step++) {
    if (ref.empty() || rng() % 3 != 0) {
      q.insert(step);
      ref.push_back(step);
    } else {
      ASSERT_EQ(q.peek(), ref.front());
      q.pop();
      ref.pop_front();
    }
    ASSERT_EQ(q.size(), int(ref.size()));
    if (!ref.empty()) {
      ASSERT_EQ(q[int(ref.size()) - 1], ref.back());
    }
  }
}

TEST(CdclMap, RehashesOnThe32ndInsertionAndKeepsPairs) {
  Map<uint32_t, int> m;
  for (uint32_t k = 0; k < 31; k++) m.insert(k * 7, int(k));
  EXPECT_EQ(m.bucket_count(), 31);
  m.insert(1000, -1);
  EXPECT_EQ(m.bucket_count(), 73);
  for (uint32_t k = 0; k < 31; k++) EXPECT_EQ(m[k * 7], int(k));
  EXPECT_EQ(m[1000], -1);
  m.remove(14);
  EXPECT_FALSE(m.has(14));
  EXPECT_TRUE(m.has(21));
  EXPECT_EQ(m.elems(), 31);
}

TEST(CdclMap, ReservedRoomTakesAllPairsWithoutRehashing) {
  Map<uint32_t, int> m;
  m.insert(5, 5);
  m.reserve(200);
  EXPECT_EQ(m.bucket_count(), 313) << "the first table size above 199";
  EXPECT_EQ(m[5], 5) << "pairs already stored move along";
  for (uint32_t k = 6; k < 205; k++) m.insert(k, int(k));
  EXPECT_EQ(m.bucket_count(), 313);
  for (uint32_t k = 5; k < 205; k++) EXPECT_EQ(m[k], int(k));
  m.reserve(10);
  EXPECT_EQ(m.bucket_count(), 313) << "reserving less never shrinks";
}

TEST(CdclHeap, RemovesInPriorityOrderAfterUpdates) {
  std::vector<double> prio(200);
  std::mt19937 rng(3);
  for (double& p : prio) p = rng() % 1000;
  struct Lt {
    const std::vector<double>* p;
    bool operator()(int a, int b) const { return (*p)[a] < (*p)[b]; }
  };
  Heap<int, Lt> h(Lt{&prio});
  for (int i = 0; i < 200; i++) h.insert(i);
  for (int i = 0; i < 200; i += 3) {
    prio[i] = rng() % 1000;
    h.update(i);
  }
  double last = -1;
  int count = 0;
  while (!h.empty()) {
    int k = h.removeMin();
    EXPECT_GE(prio[k], last);
    EXPECT_FALSE(h.inHeap(k));
    last = prio[k];
    count++;
  }
  EXPECT_EQ(count, 200);
}

TEST(CdclSort, AgreesWithTheStandardSortOnAllSmallAndLargeSizes) {
  std::mt19937 rng(11);
  for (int n : {0, 1, 2, 15, 16, 17, 100, 1000}) {
    vec<int> v;
    std::vector<int> ref;
    for (int i = 0; i < n; i++) {
      int x = int(rng() % 50);
      v.push(x);
      ref.push_back(x);
    }
    sort(v);
    std::sort(ref.begin(), ref.end());
    for (int i = 0; i < n; i++) ASSERT_EQ(v[i], ref[i]) << "size " << n;
  }
}

TEST(CdclClause, PoppingALearntClauseKeepsItsActivity) {
  ClauseAllocator ca(16);
  vec<Lit> lits;
  for (int i = 0; i < 4; i++) lits.push(mkLit(i, i & 1));
  ClauseRef cr = ca.alloc(lits, true);
  ca[cr].setActivity(2.5f);
  ca[cr].pop();
  EXPECT_EQ(ca[cr].size(), 3);
  EXPECT_FLOAT_EQ(ca[cr].activity(), 2.5f);
  EXPECT_TRUE(ca[cr].learnt());
  EXPECT_EQ(ca[cr][2], mkLit(2, false));
}

TEST(CdclClause, RelocatingTwiceYieldsTheSameReference) {
  ClauseAllocator from(16), to(16);
  vec<Lit> lits;
  lits.push(mkLit(0));
  lits.push(mkLit(5, true));
  ClauseRef filler = from.alloc(lits);
  ClauseRef a = from.alloc(lits);
  ClauseRef b = a;
  from.reloc(a, to);
  from.reloc(b, to);
  EXPECT_EQ(a, b);
  EXPECT_EQ(to[a][1], mkLit(5, true));
  EXPECT_EQ(to.size(), 3u) << "copied once, without the extra word";
  (void)filler;
}

TEST(CdclClause, AbstractionDrivesSubsumption) {
  ClauseAllocator ca(64);
  ca.extra_clause_field = true;
  auto mk = [&](std::vector<int> ls) {
    vec<Lit> v;
    for (int l : ls) v.push(mkLit(std::abs(l), l < 0));
    return ca.alloc(v);
  };
  ClauseRef ab = mk({1, 2}), abc = mk({1, 2, 3}), nabd = mk({-1, 2, 4}), cd = mk({3, 4});
  EXPECT_EQ(ca[ab].subsumes(ca[abc]), lit_Undef);
  EXPECT_EQ(ca[ab].subsumes(ca[nabd]), mkLit(1));
  EXPECT_EQ(ca[ab].subsumes(ca[cd]), lit_Error);
  EXPECT_EQ(ca[abc].subsumes(ca[ab]), lit_Error);
}

TEST(CdclOccLists, DirtyListsDropDeletedEntriesOnLookup) {
  std::vector<char> dead(10, 0);
  struct Deleted {
    const std::vector<char>* d;
    bool operator()(int x) const { return (*d)[x]; }
  };
  OccLists<int, vec<int>, Deleted> occ(Deleted{&dead});
  occ.init(0);
  for (int i = 0; i < 10; i++) occ[0].push(i);
  dead[3] = dead[7] = 1;
  EXPECT_EQ(occ[0].size(), 10);
  occ.smudge(0);
  EXPECT_EQ(occ.lookup(0).size(), 8);
  EXPECT_EQ(occ.lookup(0)[3], 4);
}

TEST(CdclRegion, GrowsAndCountsWaste) {
  RegionAllocator<uint32_t> ra(4);
  uint32_t first = ra.alloc(3);
  uint32_t second = ra.alloc(100);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 3u);
  EXPECT_GE(ra.cap_(), 103u);
  ra.free(3);
  EXPECT_EQ(ra.wasted(), 3u);
}
