#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "smtsolver/foundation/HashMultiSet.h"
#include "smtsolver/foundation/Heap.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/ObjectPool.h"
#include "smtsolver/foundation/Sort.h"
#include "smtsolver/foundation/Tokenizer.h"

namespace {

using IntSet = brox::hsh::HashSet<int>;
using IntMap = brox::hsh::HashMap<long, std::string>;

std::vector<int> contents(const IntSet& s) {
  std::vector<int> out;
  for (int v : s) out.push_back(v);
  return out;
}

// Priorities with many ties, broken by the key: a strict total order, the
// one the decision heap uses.
struct PriorityThenKey {
  const std::vector<int>* prio;
  bool operator()(int32_t a, int32_t b) const {
    const int x = (*prio)[a];
    const int y = (*prio)[b];
    return x > y || (x == y && a < b);
  }
};

std::vector<int32_t> layout(const brox::Heap<PriorityThenKey>& h) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < h.size(); ++i) out.push_back(h[i]);
  return out;
}

// The two removals run the same random mix of inserts, priority raises,
// removals and pops: every pop gives the key an ordered set says is first,
// and both heaps keep the same array throughout, which is what keeps a
// decision picked at a random heap position the same.
TEST(Heap, TotalOrderRemovalLeavesTheSameHeapAsSinkingFromTheTop) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    const int keys = 1 + static_cast<int>(rng() % 300);
    std::vector<int> prio(keys);
    for (int& p : prio) p = static_cast<int>(rng() % 4);
    const PriorityThenKey lt{&prio};
    brox::Heap<PriorityThenKey> sinking(lt), lifting(lt);
    auto before = [&](int a, int b) { return lt(a, b); };
    std::set<int, decltype(before)> oracle(before);
    for (int step = 0; step < 4000; ++step) {
      const int k = static_cast<int>(rng() % keys);
      switch (rng() % 4) {
        case 0:
          if (!sinking.in_heap(k)) {
            sinking.insert(k);
            lifting.insert(k);
            oracle.insert(k);
          }
          break;
        case 1:
          if (sinking.in_heap(k)) {
            oracle.erase(k);
            ++prio[k];
            sinking.decrease(k);
            lifting.decrease(k);
            oracle.insert(k);
          }
          break;
        case 2:
          if (sinking.in_heap(k)) {
            sinking.remove(k);
            lifting.remove(k);
            oracle.erase(k);
          }
          break;
        default:
          if (!sinking.empty()) {
            const int32_t first = *oracle.begin();
            oracle.erase(oracle.begin());
            ASSERT_EQ(sinking.remove_min(), first) << "seed " << seed << " step " << step;
            ASSERT_EQ(lifting.remove_min_total(), first) << "seed " << seed << " step " << step;
          }
          break;
      }
      ASSERT_EQ(layout(lifting), layout(sinking)) << "seed " << seed << " step " << step;
    }
    while (!oracle.empty()) {
      const int32_t first = *oracle.begin();
      oracle.erase(oracle.begin());
      ASSERT_EQ(sinking.remove_min(), first);
      ASSERT_EQ(lifting.remove_min_total(), first);
      ASSERT_EQ(layout(lifting), layout(sinking));
    }
    EXPECT_TRUE(lifting.empty());
  }
}

TEST(Hashtable, GrowsBeforeTheTwentyThirdInsertionAttempt) {
  IntSet s;
  for (int i = 0; i < 22; ++i) EXPECT_TRUE(s.insert(i).second);
  EXPECT_EQ(s.bucket_count(), 31u);
  EXPECT_FALSE(s.insert(5).second);  // already present, but the load test runs first
  EXPECT_EQ(s.bucket_count(), 73u);
  EXPECT_EQ(s.size(), 22u);
  s.rehash(50);
  EXPECT_EQ(s.bucket_count(), 73u);
  IntSet t;
  t.rehash(100);
  EXPECT_EQ(t.bucket_count(), 151u);
}

TEST(Hashtable, IteratesBucketsInOrderNewestFirst) {
  IntSet s;
  for (int k : {1, 32, 63}) s.insert(k);
  s.insert(0);
  EXPECT_EQ(contents(s), (std::vector<int>{0, 63, 32, 1}));
  // A rehash visits each chain from its head and pushes nodes on the new
  // chains' heads, so keys that stay together come out reversed.
  IntSet r;
  for (int k : {1, 2264}) r.insert(k);  // 1 modulo both 31 and 73
  EXPECT_EQ(contents(r), (std::vector<int>{2264, 1}));
  r.rehash(73);
  EXPECT_EQ(contents(r), (std::vector<int>{1, 2264}));
}

TEST(Hashtable, GrowthRemovalAndCopiesAgainstAReference) {
  std::mt19937 rng(7);
  IntSet s;
  std::vector<bool> ref(5000, false);
  for (int step = 0; step < 20000; ++step) {
    const int k = static_cast<int>(rng() % 5000);
    if (rng() % 3 == 0) {
      EXPECT_EQ(s.erase(k), ref[k]);
      ref[k] = false;
    } else {
      EXPECT_EQ(s.insert(k).second, !ref[k]);
      ref[k] = true;
    }
  }
  const size_t expected = static_cast<size_t>(std::count(ref.begin(), ref.end(), true));
  EXPECT_EQ(s.size(), expected);
  size_t walked = 0;
  for (int v : s) {
    EXPECT_TRUE(ref[v]);
    ++walked;
  }
  EXPECT_EQ(walked, expected);
  IntSet copy(s);
  EXPECT_EQ(contents(copy), contents(s));
  IntSet assigned;
  assigned.insert(-1);
  assigned = s;
  EXPECT_EQ(contents(assigned), contents(s));
  EXPECT_EQ(assigned.bucket_count(), s.bucket_count());
  // Removal while walking.
  for (auto it = s.begin(); it != s.end();) it = (*it % 2 == 0) ? s.erase(it) : ++it;
  for (int v : s) EXPECT_EQ(v % 2, 1);
  const size_t grown = s.bucket_count();
  s.clear(true);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.bucket_count(), grown);
  EXPECT_EQ(s.begin(), s.end());
}

// A large table that is cleared and refilled over and over, sometimes with a
// few keys spread over its buckets, sometimes with churn that empties and
// refills buckets, sometimes with enough keys to fill many buckets: every
// clear must leave it empty, and every refill must walk in the order of a
// fresh table with as many buckets. The values own heap memory, so an entry
// a clear missed also shows as a leak.
TEST(Hashtable, ClearingAGrownTableForgetsEveryEntry) {
  std::mt19937 rng(11);
  IntMap m;
  for (long k = 0; k < 30000; ++k) m[k] = "grown";
  const size_t grown = m.bucket_count();
  auto order = [](const IntMap& t) {
    std::vector<long> out;
    for (const auto& [k, v] : t) out.push_back(k);
    return out;
  };
  std::vector<long> previous;
  for (int round = 0; round < 40; ++round) {
    m.clear(round % 7 == 3);
    ASSERT_TRUE(m.empty());
    ASSERT_EQ(m.begin(), m.end());
    for (long k : previous) ASSERT_EQ(m.find(k), m.end());
    IntMap fresh;
    fresh.rehash(grown);
    ASSERT_EQ(fresh.bucket_count(), grown);
    const int keys = round % 5 == 4 ? 15000 : static_cast<int>(rng() % 200);
    previous.clear();
    for (int i = 0; i < keys; ++i) {
      const long k = static_cast<long>(rng() % 1000000);
      m[k] = std::string(40, 'v');
      fresh[k] = "v";
      previous.push_back(k);
      if (rng() % 4 == 0) {
        const long gone = previous[rng() % previous.size()];
        m.erase(gone);
        fresh.erase(gone);
      }
    }
    ASSERT_EQ(m.bucket_count(), grown);
    ASSERT_EQ(order(m), order(fresh));
    if (round % 6 == 5) {
      IntMap copy(m);
      copy.clear();
      ASSERT_TRUE(copy.empty());
      ASSERT_EQ(copy.begin(), copy.end());
      ASSERT_EQ(order(m), order(fresh));
    }
  }
}

TEST(Hashtable, MapOperatorIndexInsertsDefaults) {
  IntMap m;
  EXPECT_EQ(m.find(3), m.end());
  m[3] += "x";
  m[3] += "y";
  m[-2] = "neg";
  EXPECT_EQ(m.size(), 2u);
  EXPECT_EQ(m.find(3)->second, "xy");
  EXPECT_EQ(m.find(-2)->second, "neg");
}

TEST(HashMultiSet, KeysLeaveWithTheirLastOccurrence) {
  brox::HashMultiSet<int> s;
  EXPECT_TRUE(s.add(4));
  EXPECT_FALSE(s.add(4));
  EXPECT_TRUE(s.add(-1));
  EXPECT_EQ(s.size(), 2u);
  EXPECT_EQ(s.count(4), 2u);
  EXPECT_FALSE(s.erase(7));
  EXPECT_EQ(s.size(), 2u);
  EXPECT_TRUE(s.erase(4));
  EXPECT_TRUE(s.contains(4));
  EXPECT_TRUE(s.erase(4));
  EXPECT_FALSE(s.contains(4));
  EXPECT_EQ(s.count(4), 0u);
  EXPECT_FALSE(s.erase(4));
  std::vector<int> keys;
  for (const auto& [k, n] : s) keys.push_back(k);
  EXPECT_EQ(keys, std::vector<int>{-1});
}

TEST(Hashtable, KeyHashes) {
  EXPECT_EQ(brox::hsh::hash<std::string>()("ab"), 97u * 5 + 98);
  EXPECT_EQ(brox::hsh::hash<const char*>()("\xff"), static_cast<uint64_t>(-1));
  EXPECT_EQ(brox::hsh::hash<std::string>()(std::string("a\0b", 3)), 97u);
  EXPECT_EQ(brox::hsh::hash<int>()(-1), ~uint64_t(0));
  EXPECT_EQ(brox::hsh::hash<unsigned>()(4000000000u), 4000000000u);
}

TEST(ObjectPool, RecyclesCellsAndRunsDestructors) {
  struct Counted {
    explicit Counted(int* c) : count(c) { ++*count; }
    ~Counted() { --*count; }
    int* count;
  };
  int live = 0;
  brox::ObjectPool<Counted> pool(2, 2.0f, 4);
  std::vector<Counted*> objs;
  for (int i = 0; i < 20; ++i) objs.push_back(pool.alloc(&live));
  EXPECT_EQ(live, 20);
  Counted* last = objs.back();
  pool.free(last);
  EXPECT_EQ(live, 19);
  objs.pop_back();
  EXPECT_EQ(pool.alloc(&live), last);  // the freed cell is reused first
  objs.push_back(last);
  for (Counted* c : objs) pool.free(c);
  EXPECT_EQ(live, 0);
  brox::MemoryPool<24> raw(4);
  void* a = raw.allocate();
  void* b = raw.allocate();
  EXPECT_NE(a, b);
  raw.free(a);
  EXPECT_EQ(raw.allocate(), a);
}

// Cells given back come out first, the last one first; then the chunk's
// untouched cells in address order, and a new chunk only when both are spent.
TEST(ObjectPool, HandsOutRecycledCellsFirstThenFreshOnesInAddressOrder) {
  brox::MemoryPool<24> pool(4, 1.0f);
  char* a = static_cast<char*>(pool.allocate());
  char* b = static_cast<char*>(pool.allocate());
  const ptrdiff_t cell = b - a;  // 24 rounded up to the cells' alignment
  ASSERT_GE(cell, 24);
  pool.free(a);
  pool.free(b);
  EXPECT_EQ(pool.allocate(), b);
  EXPECT_EQ(pool.allocate(), a);
  char* c = static_cast<char*>(pool.allocate());
  EXPECT_EQ(c, b + cell);
  pool.free(a);
  EXPECT_EQ(pool.allocate(), a);
  char* d = static_cast<char*>(pool.allocate());
  EXPECT_EQ(d, c + cell);
  char* e = static_cast<char*>(pool.allocate());  // the first chunk is spent
  EXPECT_TRUE(e < a || e > d);
  EXPECT_EQ(pool.allocate(), e + cell);
}

struct CountingLess {
  int* calls;
  bool operator()(int a, int b) const {
    ++*calls;
    return a < b;
  }
};

TEST(Sort, SortsEverySizeAndShape) {
  std::mt19937 rng(11);
  for (size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 100u, 10000u}) {
    for (int shape = 0; shape < 4; ++shape) {
      std::vector<int> v(n);
      for (size_t i = 0; i < n; ++i) {
        switch (shape) {
          case 0:
            v[i] = static_cast<int>(rng() % 1000000);
            break;
          case 1:
            v[i] = static_cast<int>(i);
            break;
          case 2:
            v[i] = static_cast<int>(n - i);
            break;
          default:
            v[i] = static_cast<int>(rng() % 3);
            break;
        }
      }
      std::vector<int> expected = v;
      std::sort(expected.begin(), expected.end());
      int calls = 0;
      brox::sortimpl::sort(v.data(), v.size(), CountingLess{&calls});
      EXPECT_EQ(v, expected) << "n=" << n << " shape=" << shape;
    }
  }
}

TEST(Sort, HeapsortFallbackSortsItsRange) {
  std::mt19937 rng(3);
  std::vector<int> v(500);
  for (int& x : v) x = static_cast<int>(rng() % 50);
  std::vector<int> expected = v;
  std::sort(expected.begin(), expected.end());
  std::less<int> less;
  std::vector<int> w = v;
  brox::sortimpl::heap_sort(v.data(), v.size(), less);
  EXPECT_EQ(v, expected);
  // An exhausted depth budget hands the whole range to the heapsort.
  brox::sortimpl::do_sort(w.data(), w.size(), less, 0);
  EXPECT_EQ(w, expected);
}

TEST(Sort, SmallArraysUseSelectionSort) {
  // Selection sort of 15 elements compares exactly 14+13+...+1 times.
  std::vector<int> v = {5, 3, 9, 1, 1, 8, 2, 7, 6, 4, 0, 3, 9, 2, 5};
  int calls = 0;
  brox::sortimpl::sort(v.data(), v.size(), CountingLess{&calls});
  EXPECT_EQ(calls, 105);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

std::vector<std::string> tokens(brox::str::Tokenizer tok) {
  std::vector<std::string> out;
  for (auto it = tok.begin(); it != tok.end(); ++it) out.push_back(*it);
  return out;
}

TEST(Tokenizer, EveryDelimiterEndsAToken) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text;
    size_t max;
    V expected;
  };
  const Case cases[] = {
      {"a,,b", 0, {"a", "", "b"}}, {",a", 0, {"", "a"}},
      {"a,", 0, {"a", ""}},        {"", 0, {""}},
      {"a,b,c", 1, {"a", "b,c"}},  {"a,b,c", 2, {"a", "b", "c"}},
      {"abc", 0, {"abc"}},         {"a,b;c", 0, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tokens(brox::str::get_tokenizer(c.text, ",;", c.max)), c.expected) << c.text;
  }
  const std::string spaced = "x  y\tz";
  EXPECT_EQ(tokens(brox::str::get_space_tokenizer(spaced)), (V{"x", "", "y", "z"}));
}

TEST(Tokenizer, Strip) {
  auto space = [](int c) { return std::isspace(c) != 0; };
  EXPECT_EQ(brox::str::strip("  x y  ", space), "x y");
  EXPECT_EQ(brox::str::strip("    ", space), "");
  EXPECT_EQ(brox::str::strip("", space), "");
}

}  // namespace
